/*
 * Opens one HID interface through the koru::hid backend, keeps its parsed report tables, and runs
 * reads and writes that Close can interrupt. Open records the flags and path; Reopen builds the
 * tables with FillDeviceInfo and only then publishes the connection under stateMutex_. Each I/O
 * call copies the connection in BeginIo, marks reading_ or writing_, runs outside the lock and
 * clears the mark in EndIo. ReleaseOpenState cancels and waits on ioDone_ until neither mark is
 * set before freeing anything. DecodeReport fills the entries built here from one raw report.
 */
#include "transport/CHidDevice.h"

#include <algorithm>
#include <cctype>

using koru::hid::IoStatus;

namespace {

// Hex digits after a marker found anywhere in the path, ignoring case; 0 when absent.
uint16_t ParseHexAfterMarker(std::string_view path, std::string_view marker) {
  // The cast through unsigned char keeps std::tolower defined for bytes above 0x7F.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  // Case-insensitive match, so "VID_1A2B" is found by the marker "vid_".
  auto it = std::search(path.begin(), path.end(), marker.begin(), marker.end(),
                        [&](char a, char b) { return lower(a) == lower(b); });
  if (it == path.end()) return 0;
  uint32_t value = 0;
  // Digits are read until the first non-hex character: "pid_00FF&mi_02" gives 0x00FF, stopping at
  // '&'.
  for (it += static_cast<std::ptrdiff_t>(marker.size()); it != path.end(); ++it) {
    const char c = lower(*it);
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  // Only the low 16 bits survive: five digits "12345" give 0x2345.
  return static_cast<uint16_t>(value);
}

size_t TypeIndex(HidReportType type) { return static_cast<size_t>(type); }

}  // namespace

uint16_t ParseVendorId(std::string_view path) { return ParseHexAfterMarker(path, "vid_"); }
uint16_t ParseProductId(std::string_view path) { return ParseHexAfterMarker(path, "pid_"); }
// "&mi_02" gives 2; a path without the marker gives 0.
uint16_t ParseInterfaceNumber(std::string_view path) { return ParseHexAfterMarker(path, "&mi_"); }
// "&col01" gives 1.
uint16_t ParseCollectionNumber(std::string_view path) { return ParseHexAfterMarker(path, "&col"); }

CHidDevice::CHidDevice() = default;

CHidDevice::~CHidDevice() {
  // Close first, so pending I/O is cancelled and waited for before members are destroyed.
  Close();
  FreePathList();
}

bool CHidDevice::Enumerate() {
  FreePathList();
  std::vector<koru::hid::InterfaceInfo> interfaces;
  if (!koru::hid::EnumerateAll(interfaces)) return false;
  paths_.reserve(interfaces.size());
  for (auto& info : interfaces) paths_.push_back(std::move(info.path));
  return true;
}

const char* CHidDevice::NextPath() {
  if (cursor_ >= paths_.size()) return nullptr;
  // The pointer stays valid until the list is enumerated again or freed.
  return paths_[cursor_++].c_str();
}

void CHidDevice::FreePathList() {
  paths_.clear();
  paths_.shrink_to_fit();
  cursor_ = 0;
}

bool CHidDevice::Open(std::string_view path, bool read, bool write, bool overlapped, bool exclusive) {
  Close();
  openRead_ = read;
  openWrite_ = write;
  overlapped_ = overlapped;
  exclusive_ = exclusive;
  // At most 259 characters are kept.
  devicePath_.assign(path.substr(0, kMaxDevicePath - 1));
  return Reopen();
}

bool CHidDevice::Reopen() {
  // Any earlier connection is cancelled, waited for and dropped before the new open.
  ReleaseOpenState();
  koru::hid::OpenMode mode{openRead_, openWrite_, exclusive_};
  koru::hid::OpenError error = koru::hid::OpenError::None;
  std::shared_ptr<koru::hid::Connection> connection = koru::hid::OpenPath(devicePath_, mode, &error);
  // A success stores None, so the error always describes the latest attempt.
  lastOpenError_.store(connection ? koru::hid::OpenError::None : error, std::memory_order_relaxed);
  if (!connection) return false;
  // The tables are filled before the connection is published: a reader thread
  // (a notification reader going on across a reopen) starts a read only once
  // it finds the connection, and then finds the tables complete.
  if (!FillDeviceInfo(connection)) {
    // Clears the half-filled tables; the unpublished connection is not kept.
    ReleaseOpenState();
    return false;
  }
  // Publishing under the mutex is what BeginIo checks, so no I/O can start before the tables
  // exist.
  std::lock_guard lock(stateMutex_);
  connection_ = std::move(connection);
  return true;
}

bool CHidDevice::FillDeviceInfo(const std::shared_ptr<koru::hid::Connection>& connection) {
  if (!connection) return false;
  const auto& info = connection->Info();
  std::vector<koru::hid::TopLevelCollection> collections;
  if (!koru::hid::ParseReportDescriptor(info.reportDescriptor, collections) || collections.empty()) {
    return false;
  }
  // The backend's collection number counts from 1; 0 is taken as the first collection, and 2
  // selects index 1.
  const size_t index = info.collectionNumber > 0 ? static_cast<size_t>(info.collectionNumber - 1) : 0;
  if (index >= collections.size()) return false;
  preparsed_ = collections[index].preparsed;
  caps_ = preparsed_->GetCaps();
  attributes_ = {info.vendorId, info.productId, info.versionNumber};

  const uint16_t reportLengths[3] = {caps_.inputReportByteLength, caps_.outputReportByteLength,
                                     caps_.featureReportByteLength};
  for (HidReportType type : {HidReportType::Input, HidReportType::Output, HidReportType::Feature}) {
    ReportTables& t = tables_[TypeIndex(type)];
    t.reportBuffer.assign(reportLengths[TypeIndex(type)], 0);
    t.buttonCaps = preparsed_->GetSpecificButtonCaps(type);
    t.valueCaps = preparsed_->GetSpecificValueCaps(type);

    // One entry per button capability and one per value usage. An inverted
    // range yields no entries, so it must not be counted either.
    uint16_t valueUsages = 0;
    // A range 0x30..0x32 counts three usages; a single usage counts one.
    for (const auto& v : t.valueCaps) {
      if (!v.isRange) {
        valueUsages = static_cast<uint16_t>(valueUsages + 1);
      } else if (v.usageMin <= v.usageMax) {
        valueUsages = static_cast<uint16_t>(valueUsages + (v.usageMax - v.usageMin + 1));
      }
    }
    const size_t capacity = t.buttonCaps.size() + valueUsages;
    t.entries.clear();
    t.entries.reserve(capacity);
    for (const auto& b : t.buttonCaps) {
      HidDataEntry e;
      e.isButton = 1;
      e.usagePage = b.usagePage;
      e.reportId = b.reportId;
      e.usageMin = b.usageMin;
      // A non-range button capability covers only its usageMin.
      e.usageMax = b.isRange ? b.usageMax : b.usageMin;
      e.maxUsageListLength = preparsed_->MaxUsageListLength(type, b.usagePage);
      e.usageList.assign(e.maxUsageListLength, 0);
      t.entries.push_back(std::move(e));
    }
    for (const auto& v : t.valueCaps) {
      const uint32_t first = v.usageMin;
      const uint32_t last = v.isRange ? v.usageMax : v.usageMin;
      // The 32-bit counter ends a range reaching 0xFFFF instead of wrapping; an inverted range
      // runs zero times, and the capacity check keeps the reserved size.
      for (uint32_t usage = first; usage <= last && t.entries.size() < capacity; ++usage) {
        HidDataEntry e;
        e.usagePage = v.usagePage;
        e.reportId = v.reportId;
        e.usage = static_cast<uint16_t>(usage);
        t.entries.push_back(std::move(e));
      }
    }
  }
  // Both numbers come from the path text, not from the connection's info.
  interfaceNumber_ = ParseInterfaceNumber(devicePath_);
  collectionNumber_ = ParseCollectionNumber(devicePath_);
  return true;
}

void CHidDevice::ReleaseOpenState() {
  std::shared_ptr<koru::hid::Connection> released;
  {
    std::unique_lock lock(stateMutex_);
    // Cancel only when I/O is in flight; wait releases stateMutex_ so EndIo can take it and
    // notify.
    if (connection_ && (reading_ || writing_)) {
      connection_->Cancel();
      ioDone_.wait(lock, [&] { return !reading_ && !writing_; });
    }
    // Moved out so the last reference held here is dropped after the lock is released, at the end
    // of the function.
    released = std::move(connection_);
    connection_.reset();
    preparsed_.reset();
    for (auto& t : tables_) t = ReportTables{};
    caps_ = HidCaps{};
    attributes_ = HidAttributes{};
    interfaceNumber_ = 0;
    collectionNumber_ = 0;
  }
}

void CHidDevice::Close() { ReleaseOpenState(); }

bool CHidDevice::IsOpen() const {
  std::lock_guard lock(stateMutex_);
  return connection_ != nullptr;
}

bool CHidDevice::BeginIo(std::atomic<bool>& flag, std::shared_ptr<koru::hid::Connection>& connection) {
  std::lock_guard lock(stateMutex_);
  if (!connection_) return false;
  // The copy lets the I/O run outside the lock; ReleaseOpenState cannot free the tables while the
  // mark is set.
  connection = connection_;
  flag = true;
  return true;
}

void CHidDevice::EndIo(std::atomic<bool>& flag) {
  std::lock_guard lock(stateMutex_);
  flag = false;
  // Wakes a ReleaseOpenState waiting for this I/O to leave.
  ioDone_.notify_all();
}

bool CHidDevice::Read(uint8_t* buffer, uint32_t length, uint32_t* transferred, uint32_t timeoutMs) {
  // Zeroed first, so every failure reports 0 bytes.
  if (transferred) *transferred = 0;
  if (!buffer || length == 0) return false;
  std::shared_ptr<koru::hid::Connection> connection;
  if (!BeginIo(reading_, connection)) return false;
  const auto result = connection->Read({buffer, length}, timeoutMs);
  EndIo(reading_);
  // A time-out, a cancel and an error all end as false.
  if (result.status != IoStatus::Done) return false;
  if (transferred) *transferred = static_cast<uint32_t>(result.transferred);
  return true;
}

std::optional<uint32_t> CHidDevice::ReadFirstInputValue(uint32_t timeoutMs) {
  std::shared_ptr<koru::hid::Connection> connection;
  if (!BeginIo(reading_, connection)) return std::nullopt;
  // Close waits for reading_, so the tables and the descriptor stay while they are used.
  std::vector<uint8_t> report(std::max<size_t>(caps_.inputReportByteLength, 2), 0);
  std::optional<uint32_t> value;
  const auto result = connection->Read({report.data(), report.size()}, timeoutMs);
  if (result.status == IoStatus::Done && result.transferred > 0) {
    // Entry table 0 is the one GetInputDataEntries hands out as the input table.
    ReportTables& table = tables_[0];
    // Decoded at the interface's full input length, zero-filled as Windows
    // hands reports over: a collection with reports of several lengths (the
    // headset's) delivers its short ones short, and the parser refuses those.
    const auto length = static_cast<uint16_t>(std::min<size_t>(report.size(), UINT16_MAX));
    if (DecodeReport(report.data(), length, HidReportType::Input, table.entries.data(),
                     static_cast<uint32_t>(table.entries.size()), preparsed_.get())) {
      for (const HidDataEntry& e : table.entries)
        if (!e.isButton && e.dataSet && e.reportId == report[0] && e.status == HidStatus::Success) {
          value = e.rawValue;
          break;
        }
    }
  }
  // Cleared only after decoding, so Close also waits for the tables to be read.
  EndIo(reading_);
  return value;
}

bool CHidDevice::Write(const uint8_t* buffer, uint32_t length, uint32_t* transferred, uint32_t timeoutMs) {
  if (transferred) *transferred = 0;
  if (!buffer || length == 0) return false;
  std::shared_ptr<koru::hid::Connection> connection;
  if (!BeginIo(writing_, connection)) return false;
  const auto result = connection->Write({buffer, length}, timeoutMs);
  EndIo(writing_);
  if (result.status != IoStatus::Done) return false;
  if (transferred) *transferred = static_cast<uint32_t>(result.transferred);
  return true;
}

bool CHidDevice::SetOutputReport(const uint8_t* buffer, uint32_t length) {
  if (!buffer || length == 0) return false;
  std::shared_ptr<koru::hid::Connection> connection;
  if (!BeginIo(writing_, connection)) return false;
  // Marked as a write, so Close cancels and waits for it like any other I/O.
  const bool ok = connection->SetOutputReport({buffer, length});
  EndIo(writing_);
  return ok;
}

bool DecodeReport(const uint8_t* report, uint16_t length, HidReportType type, HidDataEntry* entries,
                  uint32_t entryCount, const HidPreparsedData* preparsed) {
  // Null entries are accepted only when there are none to fill.
  if (!report || length == 0 || !preparsed || (!entries && entryCount > 0)) return false;
  const std::span<const uint8_t> bytes(report, length);
  // Entries of other report IDs are skipped and keep their previous data and dataSet.
  const uint32_t reportId = report[0];
  for (uint32_t i = 0; i < entryCount; ++i) {
    HidDataEntry& e = entries[i];
    if (e.reportId != reportId) continue;
    if (e.isButton) {
      const uint32_t capacity = static_cast<uint32_t>(e.usageList.size());
      uint32_t count = capacity;
      // count goes in as the list capacity and comes back as the number of usages found.
      e.status = preparsed->GetUsages(type, e.usagePage, 0, e.usageList.data(), &count, bytes);
      // BufferTooSmall keeps the usages that fit; any other failure keeps none.
      if (e.status != HidStatus::Success && e.status != HidStatus::BufferTooSmall) count = 0;
      count = std::min(count, capacity);
      uint32_t kept = 0;
      for (uint32_t k = 0; k < count; ++k) {
        const uint16_t usage = e.usageList[k];
        // Keeps only usages inside the entry's range: with range 1..8, the list {3, 12} becomes
        // {3}.
        if (usage >= e.usageMin && usage <= e.usageMax) e.usageList[kept++] = usage;
      }
      // A 0 marks the end of the kept usages when the list has room.
      if (kept < capacity) e.usageList[kept] = 0;
    } else {
      e.status = preparsed->GetUsageValue(type, e.usagePage, 0, e.usage, &e.rawValue, bytes);
      // A failed value stops decoding at this entry; earlier entries keep their new data, later
      // ones stay untouched.
      if (e.status != HidStatus::Success) return false;
      // The scaled call's status replaces the raw one and is not checked; dataSet is still set.
      e.status = preparsed->GetScaledUsageValue(type, e.usagePage, 0, e.usage, &e.scaledValue, bytes);
    }
    e.dataSet = true;
  }
  return true;
}
