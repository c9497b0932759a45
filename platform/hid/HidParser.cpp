// Capability queries and report extraction over a parsed top-level collection.
// Reports come from devices: lengths are checked against the collection's
// report length before any field is read, and every bit read is bounds-checked
// again on its own.
#include "platform/hid/HidParser.h"

#include <algorithm>

#include "platform/hid/HidParserLayout.h"

namespace koru::hid {

// Names each Status for logs; a value matching no case falls through to "Unknown".
const char* StatusName(Status s) {
  switch (s) {
    case Status::Success:
      return "Success";
    case Status::InvalidReportType:
      return "InvalidReportType";
    case Status::InvalidReportLength:
      return "InvalidReportLength";
    case Status::IncompatibleReportId:
      return "IncompatibleReportId";
    case Status::UsageNotFound:
      return "UsageNotFound";
    case Status::BufferTooSmall:
      return "BufferTooSmall";
    case Status::BadLogPhyValues:
      return "BadLogPhyValues";
    case Status::ValueOutOfRange:
      return "ValueOutOfRange";
    case Status::NullValue:
      return "NullValue";
    case Status::NotValueArray:
      return "NotValueArray";
    case Status::InvalidArgument:
      return "InvalidArgument";
  }
  return "Unknown";
}

namespace {

// Little-endian bit field of up to 32 bits; bits beyond the data read as 0.
uint32_t ReadBits(std::span<const uint8_t> data, uint32_t bitOffset, uint32_t bitCount) {
  // Gathers the bytes under the field, shifts off the leading bits and masks; offset 12, count 8
  // gives firstByte 1, shift 4, byteCount 2. At most 5 bytes are gathered (shift 7 plus 32 bits),
  // which fits the 64-bit accumulator.
  const size_t firstByte = bitOffset / 8;
  const uint32_t shift = bitOffset % 8;
  const size_t byteCount = (shift + bitCount + 7) / 8;
  uint64_t gathered = 0;
  // Bytes past the span are never ORed in, so a field that runs off the end reads those bits as 0.
  for (size_t i = 0; i < byteCount && firstByte + i < data.size(); ++i)
    gathered |= uint64_t{data[firstByte + i]} << (8 * i);
  gathered >>= shift;
  // At 32 bits no mask is needed, because the cast below drops everything above bit 31.
  if (bitCount < 32) gathered &= (uint64_t{1} << bitCount) - 1;
  return static_cast<uint32_t>(gathered);
}

int64_t SignExtend(uint32_t raw, uint32_t bitCount) {
  // Widths of 0 and of 32 or more are read as plain 32-bit two's complement.
  if (bitCount == 0 || bitCount >= 32) return static_cast<int32_t>(raw);
  const uint32_t signBit = 1u << (bitCount - 1);
  // XOR, then subtract, moves the sign into place: for 4 bits, raw 0xF gives 7-8 = -1 and raw 0x7
  // gives 15-8 = 7.
  return static_cast<int64_t>(raw ^ signBit) - signBit;
}

// A 0 in a query means "any" and matches every actual value.
bool Matches(uint16_t wanted, uint16_t actual) { return wanted == 0 || wanted == actual; }

// Guards every tables[] index against type values at or above kReportTypeCount.
bool ValidType(ReportType type) { return static_cast<size_t>(type) < kReportTypeCount; }

// The usage an array selector stands for, or 0 ("no usage") when it points
// outside the logical range or the usage list.
UsageSpan SelectedUsage(const ArrayField& field, uint32_t raw) {
  // Selectors count as signed only when the logical minimum is negative.
  const int64_t selector = field.logicalMin < 0 ? SignExtend(raw, field.reportSize) : int64_t{raw};
  if (selector < field.logicalMin || selector > field.logicalMax) return {};
  // For logical 1..3 over spans [0x04..0x05] and [0x10..0x10], raw 3 gives index 2, which skips
  // the first span's two usages and yields 0x10.
  uint64_t index = static_cast<uint64_t>(selector - field.logicalMin);
  for (const UsageSpan& span : field.usages) {
    if (index < span.Count()) {
      const uint16_t usage = static_cast<uint16_t>(span.min + index);
      return {span.page, usage, usage};
    }
    index -= span.Count();
  }
  return {};
}

template <typename CapsT>
std::vector<CapsT> FilterCaps(const std::vector<CapsT>& all, uint16_t usagePage, uint16_t linkCollection,
                              uint16_t usage) {
  // usage filters by range inclusion, so a ranged cap covering the usage matches even when its
  // usageMin differs.
  std::vector<CapsT> result;
  for (const CapsT& caps : all) {
    if (Matches(usagePage, caps.usagePage) && Matches(linkCollection, caps.linkCollection) &&
        (usage == 0 || (usage >= caps.usageMin && usage <= caps.usageMax)))
      result.push_back(caps);
  }
  return result;
}

// Where a usage lookup landed: found in this report, found only in reports
// with another ID, or not at all.
Status LookupStatus(bool seen, bool seenInThisReport) {
  if (seenInThisReport) return Status::Success;
  return seen ? Status::IncompatibleReportId : Status::UsageNotFound;
}

}  // namespace

PreparsedData::PreparsedData(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PreparsedData::~PreparsedData() = default;

const Caps& PreparsedData::GetCaps() const { return impl_->caps; }

const std::vector<uint8_t>& PreparsedData::ReportIds() const { return impl_->reportIds; }

bool PreparsedData::UsesReportId(uint8_t id) const {
  // binary_search requires reportIds to be in ascending order.
  return std::binary_search(impl_->reportIds.begin(), impl_->reportIds.end(), id);
}

std::vector<ButtonCaps> PreparsedData::GetSpecificButtonCaps(ReportType type, uint16_t usagePage,
                                                             uint16_t linkCollection, uint16_t usage) const {
  // An invalid type gives an empty list instead of indexing past tables.
  if (!ValidType(type)) return {};
  return FilterCaps(impl_->tables[static_cast<size_t>(type)].buttonCaps, usagePage, linkCollection, usage);
}

std::vector<ValueCaps> PreparsedData::GetSpecificValueCaps(ReportType type, uint16_t usagePage, uint16_t linkCollection,
                                                           uint16_t usage) const {
  if (!ValidType(type)) return {};
  return FilterCaps(impl_->tables[static_cast<size_t>(type)].valueCaps, usagePage, linkCollection, usage);
}

// Per report ID: every bitfield usage of the page, plus one per selector of
// each array that can select the page. GetUsages never returns more for one report.
uint32_t PreparsedData::MaxUsageListLength(ReportType type, uint16_t usagePage) const {
  if (!ValidType(type)) return 0;
  const ReportTypeTables& tables = impl_->tables[static_cast<size_t>(type)];
  // One counter per possible report ID, so the result is the largest total within one report, not
  // a sum across reports.
  std::array<uint32_t, 256> perReport{};
  for (size_t i = 0; i < tables.buttonCaps.size(); ++i) {
    const ButtonCaps& caps = tables.buttonCaps[i];
    // Caps that belong to an array are counted through tables.arrays below, once per array rather
    // than once per listed range.
    if (tables.buttonCapArray[i] >= 0 || !Matches(usagePage, caps.usagePage)) continue;
    // A bitfield adds at most one usage per field and at most one per usage of its range;
    // reportCount 8 over usages 1..5 adds 5, since the surplus fields repeat usage 5.
    perReport[caps.reportId] += std::min<uint32_t>(caps.reportCount, uint32_t{caps.usageMax} - caps.usageMin + 1);
  }
  for (const ArrayField& field : tables.arrays) {
    const bool selectsPage = std::any_of(field.usages.begin(), field.usages.end(),
                                         [&](const UsageSpan& span) { return Matches(usagePage, span.page); });
    // Each selector names at most one usage, so reportCount bounds what the array can add.
    if (selectsPage) perReport[field.reportId] += field.reportCount;
  }
  // perReport always has 256 entries, so max_element is valid; the result is 0 when nothing
  // matches.
  return *std::max_element(perReport.begin(), perReport.end());
}

Status PreparsedData::GetUsages(ReportType type, uint16_t usagePage, uint16_t linkCollection, uint16_t* usageList,
                                uint32_t* length, std::span<const uint8_t> report) const {
  if (length == nullptr) return Status::InvalidArgument;
  // A null list means capacity 0: any usage that is on counts as overflow, and length stays 0.
  const uint32_t capacity = usageList != nullptr ? *length : 0;
  *length = 0;
  if (!ValidType(type)) return Status::InvalidReportType;
  const ReportTypeTables& tables = impl_->tables[static_cast<size_t>(type)];
  // A type with no reports in this collection has byte length 0, so any usage is simply absent.
  if (tables.byteLength == 0) return Status::UsageNotFound;
  if (report.size() < tables.byteLength) return Status::InvalidReportLength;
  // Byte 0 holds the report ID; field bit offsets count from the byte after it.
  const uint8_t reportId = report[0];
  const std::span<const uint8_t> data = report.subspan(1);

  bool seen = false;
  bool seenInThisReport = false;
  // This pass only classifies the lookup; buttons of the page found only in report 2, while
  // report[0] is 1, give IncompatibleReportId.
  for (const ButtonCaps& caps : tables.buttonCaps) {
    if (!Matches(usagePage, caps.usagePage) || !Matches(linkCollection, caps.linkCollection)) continue;
    seen = true;
    seenInThisReport = seenInThisReport || caps.reportId == reportId;
  }
  const Status found = LookupStatus(seen, seenInThisReport);
  if (found != Status::Success) return found;

  uint32_t written = 0;
  bool overflow = false;
  auto emit = [&](uint16_t usage) {
    if (written < capacity) usageList[written++] = usage;
    else overflow = true;
  };
  // Only the last array walked is remembered, so skipping repeats needs one array's spans to sit
  // next to each other in buttonCaps.
  int32_t lastArray = -1;
  for (size_t i = 0; i < tables.buttonCaps.size(); ++i) {
    const ButtonCaps& caps = tables.buttonCaps[i];
    if (caps.reportId != reportId || !Matches(linkCollection, caps.linkCollection)) continue;
    const int32_t arrayIndex = tables.buttonCapArray[i];
    if (arrayIndex >= 0) {
      // An array is listed once per usage span; walk its selectors once.
      if (arrayIndex == lastArray) continue;
      lastArray = arrayIndex;
      const ArrayField& field = tables.arrays[static_cast<size_t>(arrayIndex)];
      for (uint32_t s = 0; s < field.reportCount; ++s) {
        // Selector s lies reportSize bits after the one before it; bitOffset 16 with reportSize 8
        // puts selectors at bits 16, 24, 32.
        const uint32_t raw = ReadBits(data, field.bitOffset + s * field.reportSize, field.reportSize);
        const UsageSpan selected = SelectedUsage(field, raw);
        // The page filter applies to the selected usage, because one array can select usages of
        // several pages.
        if (selected.min != 0 && Matches(usagePage, selected.page)) emit(selected.min);
      }
      continue;
    }
    if (!Matches(usagePage, caps.usagePage)) continue;
    // Fields past the end of the range repeat its last usage; report it once.
    const uint32_t rangeCount = uint32_t{caps.usageMax} - caps.usageMin + 1;
    bool lastUsageEmitted = false;
    for (uint32_t f = 0; f < caps.reportCount; ++f) {
      // Each field is one bit at bitOffset+f; a cleared bit means that button is off.
      if (ReadBits(data, caps.bitOffset + f, 1) == 0) continue;
      // Usages 1..3 with reportCount 5: fields 0 and 1 give 1 and 2, and fields 2..4 all map to 3,
      // which is emitted at most once.
      const uint32_t index = std::min(f, rangeCount - 1);
      if (index == rangeCount - 1) {
        if (lastUsageEmitted) continue;
        lastUsageEmitted = true;
      }
      emit(static_cast<uint16_t>(caps.usageMin + index));
    }
  }
  *length = written;
  // Overflow does not stop the walk; usages beyond capacity are only counted as overflow.
  return overflow ? Status::BufferTooSmall : Status::Success;
}

namespace {

// Finds the value capability of a usage in the report at hand, checking type and length first.
Status FindValue(const PreparsedData::Impl& impl, ReportType type, uint16_t usagePage, uint16_t linkCollection,
                 uint16_t usage, std::span<const uint8_t> report, const ValueCaps** found) {
  if (!ValidType(type)) return Status::InvalidReportType;
  const ReportTypeTables& tables = impl.tables[static_cast<size_t>(type)];
  if (tables.byteLength == 0) return Status::UsageNotFound;
  if (report.size() < tables.byteLength) return Status::InvalidReportLength;
  bool seen = false;
  // The first cap matching page, link collection, usage and this report's ID wins; matches in
  // other reports only mark the usage as seen.
  for (const ValueCaps& caps : tables.valueCaps) {
    if (!Matches(usagePage, caps.usagePage) || !Matches(linkCollection, caps.linkCollection) || usage < caps.usageMin ||
        usage > caps.usageMax)
      continue;
    seen = true;
    if (caps.reportId == report[0]) {
      *found = &caps;
      return Status::Success;
    }
  }
  // Reached only without a match in this report, hence false for the second argument.
  return LookupStatus(seen, false);
}

// A value wider than 32 bits does not fit the result.
Status ReadValue(const ValueCaps& caps, uint16_t usage, std::span<const uint8_t> report, uint32_t* raw) {
  if (caps.bitSize > 32) return Status::BufferTooSmall;
  // A single usage over several fields (a value array) reads its first field.
  const uint32_t index = caps.isRange ? uint32_t{usage} - caps.usageMin : 0;
  *raw = ReadBits(report.subspan(1), caps.bitOffset + index * caps.bitSize, caps.bitSize);
  return Status::Success;
}

}  // namespace

Status PreparsedData::GetUsageValue(ReportType type, uint16_t usagePage, uint16_t linkCollection, uint16_t usage,
                                    uint32_t* value, std::span<const uint8_t> report) const {
  if (value == nullptr) return Status::InvalidArgument;
  const ValueCaps* caps = nullptr;
  const Status status = FindValue(*impl_, type, usagePage, linkCollection, usage, report, &caps);
  if (status != Status::Success) return status;
  return ReadValue(*caps, usage, report, value);
}

// Without a physical range the logical value is the answer; with one, the
// logical range maps linearly onto it.
Status PreparsedData::GetScaledUsageValue(ReportType type, uint16_t usagePage, uint16_t linkCollection, uint16_t usage,
                                          int32_t* value, std::span<const uint8_t> report) const {
  if (value == nullptr) return Status::InvalidArgument;
  const ValueCaps* caps = nullptr;
  Status status = FindValue(*impl_, type, usagePage, linkCollection, usage, report, &caps);
  if (status != Status::Success) return status;
  uint32_t raw = 0;
  status = ReadValue(*caps, usage, report, &raw);
  if (status != Status::Success) return status;

  const int64_t logicalMin = caps->logicalMin;
  const int64_t logicalMax = caps->logicalMax;
  // Checked before the value, so an inverted logical range is reported as such and not as out of
  // range.
  if (logicalMin > logicalMax) return Status::BadLogPhyValues;
  // An 8-bit field with logical -127..127 turns raw 0xFF into -1; with a non-negative minimum the
  // bits are read as unsigned.
  const int64_t logical = logicalMin < 0 ? SignExtend(raw, caps->bitSize) : int64_t{raw};
  // A value outside the logical range counts as the null state when the field declares one.
  if (logical < logicalMin || logical > logicalMax) return caps->hasNull ? Status::NullValue : Status::ValueOutOfRange;
  const int64_t physicalMin = caps->physicalMin;
  const int64_t physicalMax = caps->physicalMax;
  // Physical 0..0 means no physical range was given, so the logical value is returned.
  if (physicalMin == 0 && physicalMax == 0) {
    *value = static_cast<int32_t>(logical);
    return Status::Success;
  }
  // A zero-width logical range would divide by zero, and a zero-width physical range has nothing
  // to scale onto.
  if (logicalMin == logicalMax || physicalMin == physicalMax) return Status::BadLogPhyValues;
  // Both spans reach 2^32, so the product needs more than 64 bits.
  __extension__ using Wide = __int128;
  // Logical 0..255 onto physical 0..1000 maps logical 128 to 128*1000/255 = 501, truncated toward
  // zero.
  const Wide scaled = Wide{logical - logicalMin} * (physicalMax - physicalMin) / (logicalMax - logicalMin);
  *value = static_cast<int32_t>(physicalMin + static_cast<int64_t>(scaled));
  return Status::Success;
}

}  // namespace koru::hid
