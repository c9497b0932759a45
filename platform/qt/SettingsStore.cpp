/*
 * Keeps named string values in sections of one INI-style file. Every lookup reads the whole file
 * and every change rewrites it whole. Write loads the file, changes one value and saves through an
 * atomic file replacement, all under the store's lock, so values others wrote to the file before
 * the load survive. Values are escaped onto one line when saved and unescaped when loaded, and
 * numbers are stored as decimal text.
 */
#include "platform/qt/SettingsStore.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

#ifndef KORU_VERSION
#define KORU_VERSION "0.0.0"
#endif

namespace koru {
namespace {

// Larger files are not ours; reading stops there rather than eating memory.
constexpr std::streamsize kMaxFileBytes = 1 << 20;

// Strips whitespace, as isspace sees it, from both ends: "  a b " becomes "a b".
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A section or value name must be non-empty, have no surrounding whitespace, contain no brackets,
// '=' or line breaks, and not start with a comment sign, so that it reads back as the same name.
bool UsableName(std::string_view name) {
  return !name.empty() && Trim(name) == name && name.find_first_of("[]=\r\n") == std::string_view::npos &&
         name.front() != ';' && name.front() != '#';
}

// Values are kept on one line and read back exactly as written: backslash and
// control characters are escaped, and so are spaces at either end, which the
// reader would otherwise trim away.
std::string Escape(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    // A space is escaped only as the first or last byte: " a b " is written as \x20a b\x20, while
    // the inner space stays.
    const bool atEnd = i == 0 || i + 1 == value.size();
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F || (c == ' ' && atEnd)) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 0xF];
    else out += static_cast<char>(c);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses Escape: \n, \r, \t and \x with two hex digits of either case give their byte, and any
// other escaped character stands for itself, so \q gives q and \xZZ gives xZZ. A backslash that
// ends the value is kept.
std::string Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    if (next == 'x' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(value[i + 1]) << 4 | HexDigit(value[i + 2]));
      i += 2;
      continue;
    }
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
  }
  return out;
}

void Trace(const std::string& line) {
  if (DebugOutputEnabled()) DebugOutput(line);
}

}  // namespace

// Compares the ASCII lowercase forms, so "Main" and "main" are equivalent names.
bool SettingsStore::NameLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

SettingsStore::SettingsStore(std::string filePath) : filePath_(std::move(filePath)) {}

// The path is empty when the user config folder is unknown, and Write then refuses every change.
std::string SettingsStore::DefaultFilePath() {
  const std::string folder = UserConfigFolder();
  return folder.empty() ? std::string() : folder + "/KORU7315.ini";
}

SettingsStore::Document SettingsStore::Load() const {
  Document document;
  std::ifstream file(filePath_, std::ios::binary);
  // A missing or unopenable file reads as an empty document.
  if (!file) return document;
  // Read in chunks: the file is small, and a buffer of the limit's size costs
  // a megabyte on every read.
  std::string text;
  char chunk[4096];
  // At most kMaxFileBytes are read; anything after that is ignored, and a line cut at the limit is
  // parsed as it stands.
  while (file && text.size() < static_cast<std::size_t>(kMaxFileBytes)) {
    file.read(chunk, std::min<std::streamsize>(sizeof chunk, kMaxFileBytes - std::streamsize(text.size())));
    text.append(chunk, static_cast<std::size_t>(file.gcount()));
  }

  Section* current = nullptr;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string_view content = Trim(line);
    if (content.empty() || content.front() == ';' || content.front() == '#') continue;
    // A header with an unusable name, such as "[]" or "[a=b]", sets current to null, so every
    // value line until the next usable header is skipped and traced.
    if (content.front() == '[' && content.back() == ']') {
      const std::string_view name = Trim(content.substr(1, content.size() - 2));
      current = UsableName(name) ? &document[std::string(name)] : nullptr;
      continue;
    }
    const std::size_t equals = content.find('=');
    const std::string_view name =
        equals == std::string_view::npos ? std::string_view() : Trim(content.substr(0, equals));
    // Lines without '=', lines with an unusable name and lines before any header are skipped; a
    // name seen twice keeps its last value.
    if (!current || !UsableName(name)) {
      Trace(filePath_ + ":" + std::to_string(number) + ": unreadable settings line skipped");
      continue;
    }
    (*current)[std::string(name)] = Unescape(Trim(content.substr(equals + 1)));
  }
  return document;
}

// Written in the document's order with no comments or blank lines, so the old file's comments and
// skipped lines are lost on every write.
bool SettingsStore::Save(const Document& document) const {
  std::string text;
  for (const auto& [section, values] : document) {
    text += "[" + section + "]\n";
    for (const auto& [name, value] : values) text += name + "=" + Escape(value) + "\n";
  }
  return WriteFileAtomically(filePath_, text);
}

std::optional<std::string> SettingsStore::ReadString(std::string_view section, std::string_view name) const {
  std::lock_guard guard(lock_);
  // Every lookup reads and parses the whole file under the lock.
  const Document document = Load();
  const auto values = document.find(std::string(section));
  if (values == document.end()) return std::nullopt;
  const auto value = values->second.find(std::string(name));
  if (value == values->second.end()) return std::nullopt;
  return value->second;
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view name,
                                      std::string_view fallback) const {
  return ReadString(section, name).value_or(std::string(fallback));
}

std::optional<std::uint32_t> SettingsStore::ReadDword(std::string_view section, std::string_view name) const {
  const std::optional<std::string> text = ReadString(section, name);
  // Only plain decimal digits that fit 32 bits are accepted: "42" gives 42, while "-1", "0x10" and
  // "4294967296" are traced and give nullopt, as does an empty value.
  if (!text || text->empty()) return std::nullopt;
  std::uint32_t value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || stop != end) {
    Trace(filePath_ + ": " + std::string(name) + " is not a 32-bit number");
    return std::nullopt;
  }
  return value;
}

std::uint32_t SettingsStore::ReadDword(std::string_view section, std::string_view name, std::uint32_t fallback) const {
  return ReadDword(section, name).value_or(fallback);
}

bool SettingsStore::Write(std::string_view section, std::string_view name, std::string value) {
  // Names are checked before locking; a bad name or an empty file path fails without touching the
  // file.
  if (filePath_.empty() || !UsableName(section) || !UsableName(name)) return false;
  std::lock_guard guard(lock_);
  Document document = Load();
  document[std::string(section)][std::string(name)] = std::move(value);
  const bool saved = Save(document);
  if (!saved) Trace("cannot write " + filePath_);
  return saved;
}

bool SettingsStore::WriteDword(std::string_view section, std::string_view name, std::uint32_t value) {
  return Write(section, name, std::to_string(value));
}

bool SettingsStore::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  return Write(section, name, std::string(value));
}

std::string InstalledDisplayVersion(const SettingsStore& store) {
  // Falls back to the built-in version string when the value is absent.
  return store.ReadString(kUninstallSection, kDisplayVersionValue, KORU_VERSION);
}

}  // namespace koru
