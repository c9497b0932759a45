#pragma once
// One umockdev test bed for a test: the emulated sysfs, udev database and /dev
// nodes that the process sees while it lives (the process runs under umockdev's
// preload library, see UmockdevMain.cpp).
#include <functional>
#include <string>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace koru::test {

inline constexpr char kPreloadLibrary[] = "libumockdev-preload.so.0";

class UmockdevTestbed {
 public:
  // Whether this process has umockdev's preload library; without it no test bed redirects anything.
  static bool Available();

  UmockdevTestbed();
  ~UmockdevTestbed();
  UmockdevTestbed(const UmockdevTestbed&) = delete;
  UmockdevTestbed& operator=(const UmockdevTestbed&) = delete;

  // Adds the devices of a record under tests/platform_umockdev/records. Our records
  // carry '#' comment lines, which umockdev's parser does not take; they are
  // dropped here. False with `error` set when the file or a device is refused.
  bool AddRecord(const std::string& fileName, std::string* error);
  // The one device of such a record whose "P:" line names `devpath` ("/devices/..."),
  // in umockdev's format; "" with `error` set when there is none.
  static std::string RecordDevice(const std::string& fileName, const std::string& devpath, std::string* error);
  // A hidraw node's device (as RecordDevice gives it) under another node number,
  // as when the kernel numbers it anew on replugging: umockdev cannot bring a
  // removed node back under its old name (its link stays behind).
  static std::string RenumberedNode(std::string device, int from, int to);
  // Adds devices given in umockdev's format (no comments); their parents must be there.
  bool AddDevices(const std::string& text, std::string* error);
  // Answers the ioctls made on an emulated node from a recording in umockdev's
  // text format (`@DEV` line, then one ioctl a line), as the evdev nodes need.
  bool LoadIoctls(const std::string& devnode, const std::string& recordFile, std::string* error);
  // Removes a device and everything below it ("/sys/devices/..." or "/devices/...").
  void RemoveDevice(const std::string& syspath);
  // Sends a uevent ("add", "remove", "change") for a device to the udev monitors of this process.
  void Uevent(const std::string& syspath, const std::string& action);
  // The device side of an emulated node ("/dev/hidraw1"): what the program writes
  // to the node is read here, and what is written here the program reads. -1 when
  // the node is not emulated. The test bed owns the descriptor.
  int DeviceSide(const std::string& devnode);
  // umockdev makes a node without a script a pseudo-terminal, whose line
  // discipline holds reads back until a line ends and rewrites some bytes.
  // This switches it to raw bytes. The node stays a byte stream: reports written
  // back to back may reach the program as one read (see UnreadBytes).
  bool PassBytesUnaltered(const std::string& devnode);
  // Takes every permission off an emulated node, as when no udev rule grants it.
  bool DenyAccess(const std::string& devnode);
  // The bytes written by the device side that the program has not read yet; -1 on error.
  int UnreadBytes(const std::string& devnode);

 private:
  static bool ReadRecord(const std::string& fileName, std::string* text, std::string* error);

  UMockdevTestbed* testbed_;
};

// Runs `body` on a thread of its own without root's override of file
// permissions, so that a node's mode counts as it does for a user; false when
// the override could not be dropped. (Capabilities belong to a thread: the
// rest of the process keeps them.)
bool RunWithoutPermissionOverride(const std::function<void()>& body);
// The same for the calling thread, and for a program it executes as root when
// the override is also gone from the bounding set.
bool DropPermissionOverride();

// A record's text with comment lines and leading blank lines dropped, as umockdev parses it.
std::string StripRecordComments(const std::string& text);

}  // namespace koru::test
