#pragma once
// koructl worktool: takes the bus name of the "WorkTool" window, asks the
// running program for its reply (the query message, docs/ipc.md) and prints the
// program's version and device models from the copy data it sends back.
#include <iosfwd>
#include <string>
#include <vector>

#include "catalogue/WorkToolReply.h"

namespace koru::tool {

// How long the program has to answer.
inline constexpr int kWorkToolWaitMs = 5000;

// Prints the reply and returns the process exit code.
int RunWorkToolCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

// "KORU7315 2.3.0.2: 4 device models", then "vvvv:pppp  kind K  name" a line.
std::string FormatWorkToolReply(const WorkToolReply& reply);

}  // namespace koru::tool
