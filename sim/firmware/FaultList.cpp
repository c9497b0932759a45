/*
 * Turns the fault text into a FaultList. Split cuts the text into items at commas and each item
 * into fields at colons; the first field picks either the random mix or a named rule from
 * kActions. Every item goes into a local list, and *list is replaced only after all items parse,
 * so a bad text leaves it as it was and sets *error instead. kActions also backs FaultActionName
 * and FaultActionNames, so the names accepted and the names shown come from one table.
 */
#include "sim/firmware/FaultList.h"

#include <charconv>
#include <cstdint>

namespace koru::sim {
namespace {

struct NamedAction {
  FaultAction action;
  const char* name;
};
// Each FaultAction with its text name. Parsing and naming both scan it from the start.
constexpr NamedAction kActions[] = {
    {FaultAction::LoseAnswer, "lose-answer"},
    {FaultAction::LateAnswer, "late-answer"},
    {FaultAction::CorruptAnswer, "corrupt-answer"},
    {FaultAction::DropRequest, "drop-request"},
    {FaultAction::CorruptRequest, "corrupt-request"},
    {FaultAction::StaleAnswer, "stale-answer"},
    {FaultAction::StatusFailed, "status-failed"},
    {FaultAction::StatusBusy, "status-busy"},
    {FaultAction::LinkDown, "link-down"},
    {FaultAction::Unplug, "unplug"},
};

// Always returns at least one part. An empty text gives one empty part, and neighbouring
// separators give empty parts, e.g. "a,,b" gives "a", "", "b", so callers may read fields[0]
// without a check.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    // For the last part end is npos, and substr with npos takes the rest of the text.
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Accepts a text only when from_chars reads all of it in `base` and the value is at most `max`.
// from_chars takes no leading spaces or '+'. *out is written only on success.
template <typename T>
bool ParseNumber(std::string_view text, int base, T max, T* out) {
  if (text.empty()) return false;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Trailing characters, a value too large for T (result_out_of_range) and a value above max are
  // all refused.
  if (error != std::errc() || end != text.data() + text.size() || value > max) return false;
  *out = value;
  return true;
}

// The fields are "random", PERCENT (0 to 100) and an optional SEED. The percent is stored in
// thousandths, e.g. 25 becomes perMille 250. Without a seed the RandomFaults default stays.
// actions is left empty here; FaultPlan::SetRandom turns an empty list into the link faults.
bool ParseRandom(const std::vector<std::string_view>& fields, RandomFaults* random) {
  unsigned percent = 0;
  if (fields.size() < 2 || fields.size() > 3 || !ParseNumber(fields[1], 10, 100u, &percent)) return false;
  random->perMille = percent * 10;
  return fields.size() < 3 || ParseNumber(fields[2], 10, UINT32_MAX, &random->seed);
}

// The fields are NAME, COMMAND, TIMES and SKIP, and more than four are refused. A field that is
// not given keeps its FaultRule default: any command, one hit, no skip.
bool ParseRule(const std::vector<std::string_view>& fields, FaultRule* rule) {
  if (fields.size() > 4) return false;
  const NamedAction* named = nullptr;
  for (const auto& a : kActions)
    if (fields[0] == a.name) named = &a;
  if (!named) return false;
  rule->action = named->action;
  if (fields.size() > 1 && fields[1] != "any") {
    std::string_view code = fields[1];
    // The hex code may carry a 0x or 0X prefix. "any" or a missing field leaves command at -1.
    if (code.starts_with("0x") || code.starts_with("0X")) code.remove_prefix(2);
    if (!ParseNumber(code, 16, 0xFF, &rule->command)) return false;
  }
  if (fields.size() > 2) {
    // "all" stores -1, which FaultPlan::Take never counts down. An explicit 0 is refused.
    if (fields[2] == "all") rule->times = -1;
    else if (!ParseNumber(fields[2], 10, 1'000'000, &rule->times) || rule->times == 0) return false;
  }
  return fields.size() < 4 || ParseNumber(fields[3], 10, 1'000'000, &rule->skip);
}

}  // namespace

// Gives "?" for a value that has no row in kActions.
const char* FaultActionName(FaultAction action) {
  for (const auto& a : kActions)
    if (a.action == action) return a.name;
  return "?";
}

std::string FaultActionNames() {
  std::string names;
  for (const auto& a : kActions) {
    if (!names.empty()) names += ", ";
    names += a.name;
  }
  return names;
}

// An empty text is one empty item whose name matches no action, so it is refused.
bool ParseFaultList(std::string_view text, FaultList* list, std::string* error) {
  FaultList parsed;
  for (std::string_view item : Split(text, ',')) {
    const std::vector<std::string_view> fields = Split(item, ':');
    bool ok;
    if (fields[0] == "random") {
      RandomFaults random;
      // A second random item is refused because parsed.random is already set.
      ok = !parsed.random && ParseRandom(fields, &random);
      if (ok) parsed.random = random;
    } else {
      FaultRule rule;
      ok = ParseRule(fields, &rule);
      if (ok) parsed.rules.push_back(rule);
    }
    if (!ok) {
      *error = "bad fault \"" + std::string(item) +
               "\": expected NAME[:COMMAND[:TIMES[:SKIP]]] or random:PERCENT[:SEED] (once), NAME one of " +
               FaultActionNames();
      return false;
    }
  }
  *list = std::move(parsed);
  return true;
}

}  // namespace koru::sim
