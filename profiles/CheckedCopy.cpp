/*
 * Copies a file by reading the source whole, running the caller's validator on its bytes, checking
 * that the target's folder exists and then handing the bytes to WriteFileAtomically. Each step
 * that fails returns at once with its own CopyResult, so later steps never run. Report logs every
 * outcome except Copied when debug output is on, using the phrase CopyResultText gives.
 */
#include "profiles/CheckedCopy.h"

#include <filesystem>
#include <system_error>

#include "platform/DebugOutput.h"
#include "profiles/JsonFile.h"

namespace koru {

namespace {

// Hands the result back unchanged, so each failing return can log and return in one expression.
CopyResult Report(CopyResult result, const std::string& source, const std::string& target) {
  if (result != CopyResult::Copied && DebugOutputEnabled())
    DebugOutput(std::string("copy ") + source + " -> " + target + ": " + CopyResultText(result));
  return result;
}

}  // namespace

CopyResult CopyCheckedFile(const std::string& source, const std::string& target, const CopyValidator& validate,
                           FileSync sync) {
  std::string bytes;
  // ReadFileBytes keeps NUL bytes, so the validator and the copy see the whole file; Missing is
  // told apart and every other non-Ok state becomes SourceUnreadable.
  switch (JsonFile::ReadFileBytes(source, bytes)) {
    case JsonFileState::Ok:
      break;
    case JsonFileState::Missing:
      return Report(CopyResult::SourceMissing, source, target);
    default:
      return Report(CopyResult::SourceUnreadable, source, target);
  }
  // An empty std::function converts to false, so a default validator lets any bytes through.
  if (validate && !validate(bytes)) return Report(CopyResult::SourceRejected, source, target);

  // Told apart from other write failures: the caller creates the folder, it
  // does not retry or warn about the disk.
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  std::error_code error;
  // A bare file name has an empty parent path and skips this check; an is_directory error also
  // reads as a missing folder.
  if (!folder.empty() && !std::filesystem::is_directory(folder, error))
    return Report(CopyResult::TargetFolderMissing, source, target);
  if (!WriteFileAtomically(target, bytes, sync)) return Report(CopyResult::TargetNotWritten, source, target);
  return CopyResult::Copied;
}

const char* CopyResultText(CopyResult result) {
  switch (result) {
    case CopyResult::Copied:
      return "copied";
    case CopyResult::SourceMissing:
      return "source missing";
    case CopyResult::SourceUnreadable:
      return "source unreadable";
    case CopyResult::SourceRejected:
      return "source rejected";
    case CopyResult::TargetFolderMissing:
      return "target folder missing";
    case CopyResult::TargetNotWritten:
      return "target not written";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown";
}

}  // namespace koru
