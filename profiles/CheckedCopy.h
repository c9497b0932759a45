#pragma once
// The one way the program copies a file it did not write itself: a factory
// template into the user's folder, a profile imported or exported. The source
// is read whole and checked before anything is written, and the target is
// written through a temporary file and a rename, so a failed copy leaves the
// old target exactly as it was.
#include <functional>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"

namespace koru {

enum class CopyResult {
  Copied,
  SourceMissing,        // no such file
  SourceUnreadable,     // exists, but is no regular file or cannot be read
  SourceRejected,       // read, but the validator refused the bytes
  TargetFolderMissing,  // the folder the target would go into does not exist
  TargetNotWritten,     // the write or the rename failed (full disk, no permission)
};

// Says whether the source's bytes are what the caller expects (a JSON
// document of the right kind, say). An empty validator accepts any bytes.
using CopyValidator = std::function<bool(std::string_view bytes)>;

CopyResult CopyCheckedFile(const std::string& source, const std::string& target, const CopyValidator& validate = {},
                           FileSync sync = FileSync::ToDisk);

// A short English phrase for logs.
const char* CopyResultText(CopyResult result);

}  // namespace koru
