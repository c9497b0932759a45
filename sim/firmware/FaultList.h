#pragma once
// Faults as a line of text, for whoever switches them on from outside a test
// (koructl --fault). A list is a comma-separated list of items:
//   NAME[:COMMAND[:TIMES[:SKIP]]]   one rule; COMMAND in hex or "any" (the
//                                   default), TIMES a count or "all" (default 1),
//                                   SKIP the matching frames let through first
//   random:PERCENT[:SEED]           that share of all frames meets one of the
//                                   link faults (seed 1 by default)
// NAME is one of the names FaultActionName gives, e.g. corrupt-answer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/firmware/FaultPlan.h"

namespace koru::sim {

struct FaultList {
  std::vector<FaultRule> rules;
  std::optional<RandomFaults> random;
};

const char* FaultActionName(FaultAction action);
// The names, comma-separated, for help texts and error messages.
std::string FaultActionNames();
// False, with a message naming the item, when the text is not such a list.
bool ParseFaultList(std::string_view text, FaultList* list, std::string* error);

}  // namespace koru::sim
