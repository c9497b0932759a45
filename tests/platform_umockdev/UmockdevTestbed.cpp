/*
 * Wraps a umockdev test bed and the files and nodes around it. Records are read from the source
 * tree, stripped of '#' lines and handed to umockdev as text. RecordDevice and RenumberedNode cut
 * one device out of a record and renumber it, so that a removed hidraw node can come back under a
 * new number. The node helpers open the emulated /dev path, which the preload library redirects,
 * to set raw mode, count unread bytes or clear the mode of the pseudo-terminal behind the node.
 * The capability helpers let one thread lose root's override of file permissions.
 */
#include "tests/platform_umockdev/UmockdevTestbed.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/SourceDir.h"

namespace koru::test {

// umockdev_in_mock_environment() answers only once a test bed exists, and keeps
// its first answer; whether the library is in the process is the plain question.
bool UmockdevTestbed::Available() {
  // RTLD_NOLOAD returns a handle only when the library is already in the process, and never loads
  // it. dlclose gives back the reference that handle took.
  void* preload = dlopen(kPreloadLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (!preload) return false;
  dlclose(preload);
  return true;
}

// The test bed lives from construction to destruction. The fixture builds it only after Available
// has returned true.
UmockdevTestbed::UmockdevTestbed() : testbed_(umockdev_testbed_new()) {}

UmockdevTestbed::~UmockdevTestbed() { g_object_unref(testbed_); }

// Drops '#' lines anywhere, but blank lines only before the first kept line, since later blank
// lines separate devices: "# c\n\nP: /a\n\nP: /b" gives "P: /a\n\nP: /b\n". A last line without a
// newline gains one.
std::string StripRecordComments(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    if (out.empty() && line.empty()) continue;
    out += line;
    out += '\n';
  }
  return out;
}

bool UmockdevTestbed::ReadRecord(const std::string& fileName, std::string* text, std::string* error) {
  const std::string path = SourceDir() + "/tests/platform_umockdev/records/" + fileName;
  std::ifstream file(path);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  std::stringstream content;
  content << file.rdbuf();
  *text = StripRecordComments(content.str());
  return true;
}

bool UmockdevTestbed::AddDevices(const std::string& text, std::string* error) {
  GError* failure = nullptr;
  if (umockdev_testbed_add_from_string(testbed_, text.c_str(), &failure)) return true;
  *error = failure ? failure->message : "umockdev refused the devices";
  // The message has already been copied into error before the GError is freed.
  if (failure) g_error_free(failure);
  return false;
}

bool UmockdevTestbed::LoadIoctls(const std::string& devnode, const std::string& recordFile, std::string* error) {
  GError* failure = nullptr;
  if (umockdev_testbed_load_ioctl(testbed_, devnode.c_str(), recordFile.c_str(), &failure)) return true;
  *error = failure ? failure->message : "umockdev refused the ioctl recording";
  if (failure) g_error_free(failure);
  return false;
}

bool UmockdevTestbed::AddRecord(const std::string& fileName, std::string* error) {
  std::string text;
  if (!ReadRecord(fileName, &text, error)) return false;
  // Only umockdev's refusal gets the file name as a prefix; ReadRecord's error already names the
  // full path.
  if (AddDevices(text, error)) return true;
  *error = fileName + ": " + *error;
  return false;
}

std::string UmockdevTestbed::RecordDevice(const std::string& fileName, const std::string& devpath, std::string* error) {
  std::string text;
  if (!ReadRecord(fileName, &text, error)) return "";
  // Devices are separated by blank lines and start with their "P:" line.
  const size_t start = text.find("P: " + devpath + "\n");
  // The match must start a line; if the first match does not, the lookup fails.
  if (start == std::string::npos || (start > 0 && text[start - 1] != '\n')) {
    *error = fileName + " has no device " + devpath;
    return "";
  }
  // The device ends at the first blank line and keeps its own last newline. For "P: /a\nE:
  // X=1\n\nP: /b\n", end is 12 and 13 characters come back. With no blank line after the device,
  // the rest of the text is taken.
  const size_t end = text.find("\n\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
}

std::string UmockdevTestbed::RenumberedNode(std::string device, int from, int to) {
  const std::string a = std::to_string(from), b = std::to_string(to);
  for (auto [old, renamed] :
       {std::pair{"hidraw" + a, "hidraw" + b}, {"MINOR=" + a, "MINOR=" + b}, {":" + a + "\n", ":" + b + "\n"}}) {
    // The search resumes after the inserted text, so a replacement is never matched again. The
    // three pairs run in turn: the node name, the MINOR value, and a line ending in ':' followed
    // by the number.
    for (size_t at = device.find(old); at != std::string::npos; at = device.find(old, at + renamed.size())) {
      device.replace(at, old.size(), renamed);
    }
  }
  return device;
}

void UmockdevTestbed::RemoveDevice(const std::string& syspath) {
  umockdev_testbed_remove_device(testbed_, syspath.c_str());
}

void UmockdevTestbed::Uevent(const std::string& syspath, const std::string& action) {
  umockdev_testbed_uevent(testbed_, syspath.c_str(), action.c_str());
}

int UmockdevTestbed::DeviceSide(const std::string& devnode) {
  // The descriptor stays the test bed's, and callers do not close it.
  return umockdev_testbed_get_dev_fd(testbed_, devnode.c_str());
}

}  // namespace koru::test

namespace koru::test {

bool UmockdevTestbed::PassBytesUnaltered(const std::string& devnode) {
  // The path is redirected to the pseudo-terminal. O_NOCTTY keeps it from becoming this process's
  // controlling terminal.
  const int fd = open(devnode.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  termios settings{};
  bool ok = tcgetattr(fd, &settings) == 0;
  if (ok) {
    // Raw mode turns off line buffering and byte rewriting. The settings stay with the terminal
    // after this descriptor closes.
    cfmakeraw(&settings);
    ok = tcsetattr(fd, TCSANOW, &settings) == 0;
  }
  close(fd);
  return ok;
}

bool UmockdevTestbed::DenyAccess(const std::string& devnode) {
  // The node stands for a pseudo-terminal of this process's own; its mode is the one that counts.
  char target[256];
  // One byte is kept for the terminator. A failed or empty read means the node is not a link, and
  // nothing is changed.
  const ssize_t n = readlink(devnode.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return chmod(target, 0) == 0;
}

int UmockdevTestbed::UnreadBytes(const std::string& devnode) {
  // O_NONBLOCK keeps the open from waiting. The count is of bytes queued for readers of the node,
  // which is the program's side.
  const int fd = open(devnode.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // Straight to the kernel: umockdev's preload answers ioctls on its nodes itself
  // (ENOTTY for this one), while the pseudo-terminal behind the node knows it.
  int pending = 0;
  // Any ioctl failure reports -1, which SendUp treats like nothing pending.
  if (syscall(SYS_ioctl, fd, FIONREAD, &pending) != 0) pending = -1;
  close(fd);
  return pending;
}

}  // namespace koru::test

namespace koru::test {

bool DropPermissionOverride() {
  // The raw calls: they change the calling thread alone, and are safe between fork and exec.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  // Both capability numbers lie below 32, so the first data word holds them. Permitted keeps them;
  // only effective and inheritable lose them.
  constexpr uint32_t kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  data[0].effective &= ~kOverride;
  data[0].inheritable &= ~kOverride;
  return syscall(SYS_capset, &header, data) == 0;
}

// The drop goes with the thread when it ends. dropped is read only after join, which orders the
// read after the thread's write. body never runs when the drop fails.
bool RunWithoutPermissionOverride(const std::function<void()>& body) {
  bool dropped = false;
  std::thread plain([&] {
    dropped = DropPermissionOverride();
    if (dropped) body();
  });
  plain.join();
  return dropped;
}

}  // namespace koru::test
