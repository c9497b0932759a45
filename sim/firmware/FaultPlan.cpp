/*
 * Decides which fault, if any, meets each frame. Take walks the rules in the order they were
 * added, counting skips and remaining hits, and turns to the random mix only when no rule hit. One
 * mutex guards the rules, the mix and the generator. The single mt19937 gives both the random
 * draws and the drawn bits, so reseeding it in SetRandom replays the same sequence for the same
 * frames.
 */
#include "sim/firmware/FaultPlan.h"

#include <iterator>

namespace koru::sim {

namespace {
constexpr FaultAction kLinkFaults[] = {FaultAction::LoseAnswer, FaultAction::LateAnswer, FaultAction::CorruptAnswer,
                                       FaultAction::DropRequest, FaultAction::CorruptRequest};
// A frame has 63 bytes after the report ID, which is 504 bits.
constexpr uint32_t kBitsAfterReportId = 63 * 8;
}  // namespace

// The bit is reduced modulo 504, then split into byte and bit. E.g. bit 9 flips bit 1 of byte 2,
// and bit 504 wraps to bit 0 of byte 1. Byte 0 is never touched.
void FlipFrameBit(uint8_t* frame, uint32_t bit) {
  const uint32_t index = bit % kBitsAfterReportId;
  frame[1 + index / 8] ^= static_cast<uint8_t>(1u << (index % 8));
}

void FaultPlan::Add(const FaultRule& rule) {
  std::lock_guard lock(mutex_);
  rules_.push_back(rule);
}

void FaultPlan::SetRandom(const RandomFaults& random) {
  std::lock_guard lock(mutex_);
  random_ = random;
  // The plan stores its own copy, so only that copy gets the default link faults, and the random
  // pick later always has at least one action to choose from.
  if (random_->actions.empty()) random_->actions.assign(std::begin(kLinkFaults), std::end(kLinkFaults));
  generator_.seed(random.seed);
}

void FaultPlan::Clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
  random_.reset();
}

bool FaultPlan::Empty() const {
  std::lock_guard lock(mutex_);
  return rules_.empty() && !random_;
}

// Called only from Take, under its lock.
uint32_t FaultPlan::DrawBit() { return std::uniform_int_distribution<uint32_t>(0, kBitsAfterReportId - 1)(generator_); }

std::optional<FaultHit> FaultPlan::Take(uint8_t command) {
  std::lock_guard lock(mutex_);
  std::optional<FaultHit> hit;
  for (auto it = rules_.begin(); it != rules_.end();) {
    if (it->command >= 0 && it->command != command) {
      ++it;
      continue;
    }
    // Every matching rule counts the frame, so skips mean "the n-th such frame".
    if (it->skip > 0) {
      --it->skip;
      ++it;
      continue;
    }
    if (!hit) {
      hit = FaultHit{it->action, it->bit >= 0 ? static_cast<uint32_t>(it->bit) : DrawBit()};
      // E.g. times 2: the first hit leaves 1, and the second hit reaches 0 and erases the rule. A
      // times of -1 never reaches this countdown.
      if (it->times > 0 && --it->times == 0) {
        it = rules_.erase(it);
        continue;
      }
    }
    ++it;
  }
  if (hit || !random_) return hit;
  // E.g. perMille 250: draws 0 to 249 of 0 to 999 hit, which is a quarter of the frames.
  if (std::uniform_int_distribution<unsigned>(0, 999)(generator_) >= random_->perMille) return hit;
  const size_t pick = std::uniform_int_distribution<size_t>(0, random_->actions.size() - 1)(generator_);
  return FaultHit{random_->actions[pick], DrawBit()};
}

}  // namespace koru::sim
