#include "profiles/JsonFile.h"

#include "platform/DebugOutput.h"
#include "profiles/TimeStampId.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void Trace(const std::string& what, const std::string& path) {
  if (koru::DebugOutputEnabled()) koru::DebugOutput("JsonFile: " + what + ": " + path);
}

// unique_ptr deleter that closes the descriptor on every return from ReadBytes; it holds a pointer
// to the local fd.
struct FdCloser {
  void operator()(const int* fd) const {
    if (fd && *fd >= 0) ::close(*fd);
  }
};

// Text readers stop at the first NUL; copies take the file whole.
JsonFileState ReadBytes(const std::string& path, std::string& out, bool stopAtNul = true) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // ENOTDIR (a folder part of the path is a file) counts as missing too; every other open error is
  // Unreadable.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? JsonFileState::Missing : JsonFileState::Unreadable;
  std::unique_ptr<const int, FdCloser> guard(&fd);
  struct stat info {};
  // Folders, devices and pipes are refused, because their stat size says nothing about what read
  // returns.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return JsonFileState::Unreadable;
  // The buffer is sized from fstat; a file that shrinks meanwhile makes read return 0 early, which
  // counts as failure below.
  out.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    // An interrupted read is simply retried.
    if (n < 0 && errno == EINTR) continue;
    // End of file before the expected size is a failure too, and out is emptied so callers never
    // see part of a file.
    if (n <= 0) {
      out.clear();
      return JsonFileState::Unreadable;
    }
    done += static_cast<size_t>(n);
  }
  if (!stopAtNul) return JsonFileState::Ok;
  // "ab\0cd" becomes "ab".
  if (const auto nul = out.find('\0'); nul != std::string::npos) out.resize(nul);
  return JsonFileState::Ok;
}

// Encodes a code point the caller has checked to be at least 0x80: below 0x800 two bytes, below
// 0x10000 three, else four. 0xE9 gives 0xC3 0xA9 (0xC0 | 0xE9 >> 6 = 0xC3, 0x80 | 0x29 = 0xA9).
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  }
  // The final continuation byte, holding the low six bits, is shared by every length.
  out += static_cast<char>(0x80 | (code & 0x3F));
}

// Exactly four hex digits of either case starting at at; false when the text ends first or a
// character is not hex. "00e9" gives 0xE9.
bool ReadHex4(std::string_view text, size_t at, uint32_t& code) {
  if (at + 4 > text.size()) return false;
  code = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    code = code << 4 | static_cast<uint32_t>(digit);
  }
  return true;
}

// The styled writer escapes every non-ASCII character; our files hold plain
// UTF-8 text, so those escapes are turned back into the characters. Escapes of
// control characters and lone surrogates stay as they are.
std::string WithPlainUtf8(const std::string& styled) {
  std::string out;
  out.reserve(styled.size());
  for (size_t i = 0; i < styled.size(); ++i) {
    // A backslash with nothing after it is copied as it is.
    if (styled[i] != '\\' || i + 1 >= styled.size()) {
      out += styled[i];
      continue;
    }
    uint32_t code = 0;
    // Escapes below 0x80 (control characters) are left as escapes for the parser.
    if (styled[i + 1] == 'u' && ReadHex4(styled, i + 2, code) && code >= 0x80) {
      uint32_t low = 0;
      if (code >= 0xD800 && code < 0xDC00 && styled.compare(i + 6, 2, "\\u") == 0 && ReadHex4(styled, i + 8, low) &&
          low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
        // Skips the twelve characters of both escapes; the loop's ++i takes the last.
        i += 11;
        continue;
      }
      // A lone surrogate has no UTF-8 form, so its escape is kept.
      if (code < 0xD800 || code >= 0xE000) {
        AppendUtf8(out, code);
        i += 5;
        continue;
      }
    }
    // Any other escape passes through as its two characters; this also consumes an escaped
    // backslash, so the "u" after "\\\\" is never read as an escape.
    out += styled[i];
    out += styled[i + 1];
    ++i;
  }
  return out;
}

}  // namespace

std::string JsonFile::ReadText(const std::string& path) {
  std::string text;
  // The state is dropped; any failed read gives empty text.
  ReadBytes(path, text);
  return text;
}

// false keeps NUL bytes, so copies are byte for byte.
JsonFileState JsonFile::ReadFileBytes(const std::string& path, std::string& out) { return ReadBytes(path, out, false); }

bool JsonFile::ParseJson(std::string_view text, Json::Value& out) {
  out = Json::Value();
  // Empty text is not JSON, so an empty file reads as Malformed.
  if (text.empty()) return false;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  // Caps nesting at 256 levels; deeper input throws and is caught below.
  builder["stackLimit"] = 256;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (reader->parse(text.data(), text.data() + text.size(), &out, &errors)) return true;
  } catch (const std::exception&) {
    // The parser throws on nesting beyond the stack limit; that is just bad input.
  }
  // A failed parse may have filled out partly; resetting keeps the promise of a null value.
  out = Json::Value();
  return false;
}

JsonFileState JsonFile::ReadJson(const std::string& path, Json::Value& out) {
  out = Json::Value();
  std::string text;
  const JsonFileState state = ReadBytes(path, text);
  if (state != JsonFileState::Ok) {
    // Only Missing and Unreadable reach this point.
    Trace(state == JsonFileState::Missing ? "missing" : "unreadable", path);
    return state;
  }
  if (!ParseJson(text, out)) {
    Trace("not JSON", path);
    return JsonFileState::Malformed;
  }
  return JsonFileState::Ok;
}

Json::Value JsonFile::ReadJson(const std::string& path) {
  Json::Value value;
  ReadJson(path, value);
  return value;
}

std::string JsonFile::StyledText(const Json::Value& value) {
  Json::StyledWriter writer;
  return WithPlainUtf8(writer.write(value)) + "\n";
}

bool JsonFile::WriteJson(const std::string& path, const Json::Value& value, Sync sync) {
  return WriteFileAtomically(path, StyledText(value), sync);
}

bool JsonFile::WriteFileAtomically(const std::string& path, std::string_view bytes, Sync sync) {
  return koru::WriteFileAtomically(path, bytes, sync);
}

std::string JsonFile::KeepAside(const std::string& path) {
  // The MakeTimeStampId suffix keeps the damaged file beside the original under a new name.
  const std::string aside = path + ".damaged-" + MakeTimeStampId();
  // On failure the file stays where it was and the empty result tells the caller not to overwrite
  // it.
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    Trace(std::string("cannot keep damaged file aside: ") + std::strerror(errno), path);
    return {};
  }
  Trace("damaged file kept as " + aside, path);
  return aside;
}

std::string JsonFile::FileTitle(const std::string& path) {
  // Both slash kinds split folders, so "C:\\x\\Gaming.json" also gives "Gaming".
  const auto slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // Only the last extension goes ("a.b.json" gives "a.b"), and a name that starts with its only
  // dot, such as ".config", is kept whole.
  if (dot != std::string::npos && dot != 0) name.resize(dot);
  return name;
}
