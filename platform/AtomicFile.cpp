/*
 * Saves a file by writing the bytes into a new sibling with a random suffix, optionally flushing
 * it, giving it the old file's mode and renaming it over the target. A symbolic link at the
 * requested path is resolved first, so the temporary file sits beside the real file and the rename
 * stays within one folder. The cleanup walks folders through descriptors and removes this user's
 * temporary files of the same naming once they are old enough.
 */
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/DebugOutput.h"

namespace koru {
namespace {

// IsTemporaryFileName checks names against these same constants, so changing them also changes
// which files the cleanup deletes.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

void Trace(const std::string& what, const std::string& path) {
  if (DebugOutputEnabled()) DebugOutput("file: " + what + ": " + path);
}

// A write may take fewer bytes than given: the view moves past them and the rest is retried, EINTR
// included, until all are written or another error leaves errno set.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string RandomSuffix() {
  unsigned char random[kSuffixLength] = {};
  std::size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  std::string suffix;
  // Each byte picks a letter by remainder: byte 200 gives 200 % 62 = 14, the letter 'O'.
  for (unsigned char byte : random) suffix += kSuffixLetters[byte % kSuffixLetters.size()];
  return suffix;
}

// Creates "<path>.tmp-XXXXXX" with O_EXCL, so the kernel applies the umask
// and the folder's default ACL to `mode`, as for any new file of the user.
int CreateTemporary(const std::string& path, mode_t mode, std::string& temp) {
  // Only a name that already exists leads to another try; with O_NOFOLLOW, a link sitting at the
  // chosen name fails the open instead of being followed.
  for (int attempt = 0; attempt < 64; ++attempt) {
    temp = path + std::string(kTemporaryMark) + RandomSuffix();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Takes ownership of folderFd: closedir closes it, or it is closed here when fdopendir fails.
// Entries are checked with AT_SYMLINK_NOFOLLOW and subfolders opened with O_NOFOLLOW, so no link
// is followed.
int RemoveStaleIn(int folderFd, int depth, std::time_t now, uid_t user) {
  DIR* folder = ::fdopendir(folderFd);
  if (folder == nullptr) {
    ::close(folderFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != user) continue;
    if (S_ISDIR(info.st_mode)) {
      if (depth <= 0) continue;
      const int sub = ::openat(folderFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) removed += RemoveStaleIn(sub, depth - 1, now, user);
      continue;
    }
    if (!S_ISREG(info.st_mode) || !IsTemporaryFileName(name)) continue;
    // With now = 1000, a file changed at 950 is kept and one changed at 940 is removed.
    if (info.st_mtime > now - kStaleTemporaryFileSeconds) continue;  // a save may still be writing it
    if (::unlinkat(folderFd, entry->d_name, 0) == 0) {
      ++removed;
      Trace("removed a temporary file left by an interrupted save", std::string(name));
    }
  }
  ::closedir(folder);
  return removed;
}

// A link is written through: the file it names is replaced, and the link
// (a user's dotfiles, say) stays. A dangling link is replaced by the file.
std::string ResolvedTarget(const std::string& path) {
  struct stat info {};
  // When realpath fails, as for a dangling link, the link's own path is used and the rename
  // replaces the link.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string target(real);
  std::free(real);
  return target;
}

}  // namespace

bool WriteFileAtomically(const std::string& requested, std::string_view bytes, FileSync sync) {
  const std::string path = ResolvedTarget(requested);
  // An existing file keeps its mode: the temporary file starts private and
  // takes that mode once written, so the data are never more readable than before.
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  std::string temp;
  const int fd = CreateTemporary(path, exists ? 0600 : 0666, temp);
  if (fd < 0) {
    Trace(std::string("cannot create temporary file: ") + std::strerror(errno), path);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && (sync == FileSync::NoWait || ::fdatasync(fd) == 0);
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
  if (ok && exists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  // close runs even after a failure, and its own failure fails the save.
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    Trace(std::string("write failed: ") + std::strerror(errno), path);
    ::unlink(temp.c_str());
  }
  return ok;
}

bool IsTemporaryFileName(std::string_view name) {
  // At least one character must come before the mark. For "a.txt.tmp-AB12cd" (16 characters) the
  // mark is looked for at 16 - 6 - 5 = 5.
  if (name.size() <= kTemporaryMark.size() + kSuffixLength) return false;
  const std::size_t mark = name.size() - kSuffixLength - kTemporaryMark.size();
  if (name.substr(mark, kTemporaryMark.size()) != kTemporaryMark) return false;
  for (char c : name.substr(mark + kTemporaryMark.size())) {
    if (kSuffixLetters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder, int depth, std::time_t now) {
  if (folder.empty()) return 0;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened gives 0, like an empty name.
  return fd < 0 ? 0 : RemoveStaleIn(fd, depth, now, ::geteuid());
}

}  // namespace koru
