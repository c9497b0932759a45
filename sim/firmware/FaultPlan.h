#pragma once
// Faults a simulated device shows on purpose, set at run time by tests and by
// whoever drives the simulator: single rules, and a seeded random mix that
// disturbs a share of all frames the way a poor link does.
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace koru::sim {

enum class FaultAction {
  LoseAnswer,      // the frame is taken but never answered
  StaleAnswer,     // an answer to an earlier command arrives before the right one
  StatusFailed,    // answered with status 0xFF, nothing done
  StatusBusy,      // answered with status 0xFE, nothing done
  LinkDown,        // the receiver answers 0xAA in the command byte, nothing done
  Unplug,          // the device's appearance is unplugged instead of answering
  CorruptAnswer,   // carried out; one bit of the answer is flipped on the way back
  LateAnswer,      // carried out; the answer comes only after the host's next request,
                   // in front of that request's own answer
  DropRequest,     // the request never reaches the device: nothing done, nothing answered
  CorruptRequest,  // one bit of the request is flipped on the way: the device sees a bad
                   // checksum, does nothing and answers status 0xFF
};

struct FaultRule {
  FaultAction action = FaultAction::LoseAnswer;
  int command = -1;  // the command code it applies to; -1 for any
  int skip = 0;      // matching frames let through first
  int times = 1;     // matching frames hit after that; -1 for every one
  int bit = -1;      // corruptions: the bit to flip (see FaultHit); -1 draws one
};

// A share of all frames, each hit by one of `actions` drawn at random.
struct RandomFaults {
  unsigned perMille = 100;  // frames hit in a thousand
  uint32_t seed = 1;
  std::vector<FaultAction> actions;  // empty: the link faults (lost, late and corrupted
                                     // answers, dropped and corrupted requests)
};

struct FaultHit {
  FaultAction action;
  // Corruptions flip bit (bit % 8) of byte 1 + (bit / 8) % 63: never the
  // report ID, which decides who receives the report at all.
  uint32_t bit = 0;
};

// Flips the bit a corrupting fault names in a 64-byte frame.
void FlipFrameBit(uint8_t* frame, uint32_t bit);

// Rules are matched in the order they were added; the first one that hits wins.
// The random mix applies to frames that no rule hits. All draws come from one
// seeded generator, so the same frames in the same order meet the same faults.
class FaultPlan {
 public:
  void Add(const FaultRule& rule);
  void SetRandom(const RandomFaults& random);
  void Clear();
  // The fault for the next frame carrying `command`, if any; counts the frame.
  std::optional<FaultHit> Take(uint8_t command);
  bool Empty() const;

 private:
  uint32_t DrawBit();

  mutable std::mutex mutex_;
  std::vector<FaultRule> rules_;
  std::optional<RandomFaults> random_;
  std::mt19937 generator_{1};
};

}  // namespace koru::sim
