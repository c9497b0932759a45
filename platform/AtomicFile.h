#pragma once
// The one way the program writes a file: the bytes go to a temporary file
// beside the target ("<target>.tmp-XXXXXX", six letters or digits), which is
// renamed over the target, so a crash leaves either the old or the new file.
//
// A new file gets the mode the user's umask (and the folder's default ACL)
// gives it; a file that exists keeps its mode, so a user's chmod 600 survives
// every save. The owner is not carried over: the saved file is ours. A
// symbolic link is written through, so the link stays and its file changes.
//
// A save that was killed leaves its temporary file behind;
// RemoveStaleTemporaryFiles clears those at the next start.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace koru {

// Whether a write waits until the data is on the disk before the rename. Files
// that can be rebuilt from others skip the wait, which costs milliseconds on a
// real disk.
enum class FileSync { ToDisk, NoWait };

// False when the file could not be written; the previous file is then left as
// it was and no temporary file remains.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, FileSync sync = FileSync::ToDisk);

// Whether a file name is one our writer gives its temporary files.
bool IsTemporaryFileName(std::string_view name);

// How old a temporary file must be before it counts as left by a killed save.
// A save takes milliseconds; a minute leaves room for a stalled disk.
inline constexpr std::time_t kStaleTemporaryFileSeconds = 60;

// Removes from the folder, and from its subfolders down to `depth` levels,
// the regular files named by IsTemporaryFileName that belong to this user and
// were last changed at least kStaleTemporaryFileSeconds before `now`. Symbolic
// links, other users' files and every other name are left alone. Returns how
// many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder, int depth, std::time_t now = std::time(nullptr));

}  // namespace koru
