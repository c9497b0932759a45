/*
 * Holds the frame as a heap array of atomic packed words, so that each light is read and written
 * whole. Every access is checked against count_ and uses relaxed ordering, because each entry
 * stands alone and no ordering between entries is needed.
 */
#include "devices/core/LightFrame.h"

void CLightFrame::Resize(int count) {
  // A negative count becomes zero, which leaves no array at all.
  count_ = count > 0 ? count : 0;
  entries_ = count_ > 0 ? std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(count_)) : nullptr;
  // Each entry is stored as 0, the packed form of a dark entry.
  for (int i = 0; i < count_; ++i) entries_[i].store(0, std::memory_order_relaxed);
}

void CLightFrame::Set(int index, LightFrameEntry entry) { SetPacked(index, entry.Packed()); }

void CLightFrame::SetPacked(int index, uint32_t packed) {
  // An index outside 0..count_-1 is dropped without error.
  if (index < 0 || index >= count_) return;
  entries_[index].store(packed, std::memory_order_relaxed);
}

LightFrameEntry CLightFrame::Get(int index) const { return LightFrameEntry::FromPacked(GetPacked(index)); }

uint32_t CLightFrame::GetPacked(int index) const {
  if (index < 0 || index >= count_) return 0;
  return entries_[index].load(std::memory_order_relaxed);
}

void CLightFrame::Fill(LightFrameEntry entry) {
  const uint32_t packed = entry.Packed();
  for (int i = 0; i < count_; ++i) entries_[i].store(packed, std::memory_order_relaxed);
}
