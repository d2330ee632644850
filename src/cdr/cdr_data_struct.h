// The per-call record of the whole system: one call detail record laid out
// as the columns of a Unified CM CDR, the display texts and millisecond counts
// of its call times, and the trace time of the line that carried it.
//
// Column properties are views into texts the record owns (its raw CDR text,
// or a copy made for a value that had to be rewritten), so a record is never
// copied or moved: records are held by CdrPtr. A view of a column set with
// SetText holds only until that column is set again.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cdr/cdr_fields.h"
#include "cdr/cdr_time.h"
#include "core/instance_census.h"
#include "core/message_arena.h"
#include "core/same_bytes.h"
#include "core/text.h"
#include "core/time_model.h"
#include "core/trace_time_context.h"

namespace sorvane {

class DebugLog;
class CdrDataStruct;

using CdrPtr = std::shared_ptr<CdrDataStruct>;

class CdrDataStruct : public CountedInstance<CdrDataStruct> {
public:
  static constexpr std::string_view kCensusName = "CdrDataStruct";
  // An empty record; a CDR file line fills it through ProcessRawCdrData.
  // `times` writes the display texts of its call times (none: the fixed form).
  CdrDataStruct() = default;
  explicit CdrDataStruct(DebugLog* log, const CdrTimeFormatter* times = nullptr)
      : log_(log), times_(times) {}
  // A record from a Unified CM trace line that carries "CDR data ": the
  // trace time of the line (SDI: its leading date and time; SDL: the line's
  // second "|" field on the context's date) and the CDR's columns, with the
  // call times moved from UTC into the trace's local time. Only the
  // context's date and SDL flag are read; the version is not used. What is
  // odd about the line goes to `log` when one is given.
  CdrDataStruct(std::string_view line, const TraceTimeContext& time, std::string_view version,
                DebugLog* log = nullptr);
  // The same, or none when the line yields no CDR text; made in `arena`
  // when one is given, its call times written by `times` (none: the fixed form).
  static CdrPtr FromTraceLine(std::string_view line, const TraceTimeContext& time,
                              std::string_view version, DebugLog* log = nullptr,
                              const std::shared_ptr<MessageArena>& arena = nullptr,
                              const CdrTimeFormatter* times = nullptr);
  ~CdrDataStruct();
  CdrDataStruct(const CdrDataStruct&) = delete;
  CdrDataStruct& operator=(const CdrDataStruct&) = delete;

  // Column of a key "kCdr_" + column name (exact case), or 999999. Every
  // record reads the one table of cdr_fields.h.
  static int64_t GetCdrField(std::string_view key);

  int64_t GetEpochTimestamp() const { return epochMsecTimestamp; }
  std::string_view GetTimestamp() const { return timeStamp; }
  std::string_view GetRawString() const { return rawString; }
  // Whether the carrying line's date and time were read.
  bool HasTraceTime() const { return traceTimeKnown_; }

  // Fills the record from a trace line; false (and nothing stored) when the
  // line yields no CDR text.
  bool ProcessCdrData(std::string_view line, const TraceTimeContext& time);
  // Fills the record from one line of a Unified CM CDR file.
  void ProcessRawCdrData(std::string_view line);
  // Trace time of an SDI line, from the date and time before its first "C"
  // or "|"; a line without "|" has none.
  void SetTimestamp(std::string_view line);
  // Trace time of an SDL line: its second "|" field on the given MM/DD/YYYY date.
  void SetSdlTimestamp(std::string_view line, std::string_view date);
  // Marks the trace time text as "TDB"; the count is kept.
  void SetRawTimestamp();

  // For the records other readers fill themselves: a copy of `value`
  // becomes the text of `field`. The column keeps its bytes for the next
  // text that fits them; setting the text it holds changes nothing.
  void SetText(CdrField field, std::string_view value) {
    Text* text = Find(field);
    if (text && SameBytes(text->View(), value))
      return;
    Replace(text, field, value);
  }
  // The origination of such a record from a message time (ms from 1904).
  void SetOriginationFromMsec(int64_t msec1904);

  // One double quote off each end of a value, where there is one.
  static std::string_view StripQuotes(std::string_view value);
  // Offset in seconds (a multiple of 900) from UTC to the trace's clock, from
  // a CDR time (Unix seconds, text) and the trace time of its line (ms from
  // 1904, trace clock).
  static int64_t FindTimeOffset(std::string_view utcSeconds, int64_t traceMsec);

  // Time conversions of CDR times given as text. A text without a number
  // counts as 0; a time outside the years 1904 to 9999 counts as no time
  // (none, 0 or the empty text). No time-zone or daylight-saving shift.
  static std::optional<CivilTime> ConvertUtcDateTimeToSysDate(std::string_view unixSeconds);
  static int64_t ConvertUtcDateTimeToSysMsec(std::string_view unixSeconds);
  static int64_t ConvertUtcDateTimeToRbMsec(std::string_view unixSeconds) {
    return ConvertUtcDateTimeToSysMsec(unixSeconds);
  }
  static std::string
  ConvertUtcDateTimeToString(std::string_view unixSeconds,
                             const CdrTimeFormatter& form = DefaultCdrTimeFormatter());
  static std::string
  Convert1904UtcDateTimeToString(std::string_view seconds1904,
                                 const CdrTimeFormatter& form = DefaultCdrTimeFormatter());

  // Decoders of coded columns; the text goes into the result unchanged.
  static int64_t CodeOf(std::string_view text);
  static std::string DecodeCauseCode(std::string_view text);
  static std::string DecodeDtmfMethod(std::string_view text);
  static std::string DecodeIPAddress(std::string_view text);
  static std::string DecodeOnBehalfOf(std::string_view text);
  static std::string DecodePayloadType(std::string_view text);
  static std::string DecodePrecedenceLevel(std::string_view text);
  static std::string DecodeProtocol(std::string_view text);
  static std::string DecodeRedirectReason(std::string_view text);
  static std::string DecodeRSVPStat(std::string_view text);
  static std::string DecodeVideoResolution(std::string_view text);

  // Bytes the record holds: itself and the texts it owns.
  size_t OwnedBytes() const;

  // A column's text; empty for a column the record does not hold (columns
  // 103 to 113 are never held).
  std::string_view Field(CdrField field) const {
    const Text* text = Find(field);
    return text ? text->View() : std::string_view();
  }
  // Each column by its name, e.g. callingPartyNumber().
#define SORVANE_CDR_ACCESSOR(name)                                                                 \
  std::string_view name() const {                                                                  \
    return Field(CdrField::name);                                                                  \
  }
  SORVANE_CDR_COLUMNS(SORVANE_CDR_ACCESSOR)
#undef SORVANE_CDR_ACCESSOR

  std::string_view dateTimeOriginationFormatted;
  std::string_view dateTimeConnectFormatted;
  std::string_view dateTimeDisconnectFormatted;
  // Milliseconds from 1904-01-01 00:00:00; 0 for no time.
  int64_t dateTimeOriginationMsec = 0;
  int64_t dateTimeDisconnectMsec = 0;

  // The CDR text as read, without line ends.
  std::string_view rawString;
  // Trace time of the carrying line: as written, and in ms from 1904 on the
  // trace's clock (0 when not read).
  std::string_view timeStamp;
  int64_t epochMsecTimestamp = 0;
  // Seconds added to the CDR's UTC times to give the trace's local time.
  int64_t gmtOffsetSecs = 0;

private:
  // A column's text. The top bit of `bits` marks bytes the column alone
  // owns: a room whose size (uint32_t) stands just before `data`.
  struct Text {
    static constexpr size_t kOwnsRoom = size_t(1) << 63;
    const char* data = nullptr;
    size_t bits = 0;
    size_t Size() const { return bits & ~kOwnsRoom; }
    bool OwnsRoom() const { return (bits & kOwnsRoom) != 0; }
    std::string_view View() const { return {data, Size()}; }
  };
  // A block of the record's texts; its bytes follow it.
  struct Block {
    Block* next;
    char* free;
    char* end;
  };

  // The held columns, in the order they were first given a text, follow
  // the texts in the one allocation: room for capacity_ of them and no
  // fewer than kColumnBytes, the bytes past the held ones zero.
  static constexpr uint8_t kColumnBytes = 8;
  const uint8_t* Columns() const {
    return reinterpret_cast<const uint8_t*>(texts_ + capacity_);
  }
  const Text* Find(CdrField field) const {
    if (count_ == 0)
      return nullptr;
    const uint8_t* columns = Columns();
    const auto column = static_cast<uint8_t>(field);
    if constexpr (std::endian::native == std::endian::little) {
      // Up to eight held columns are read at once: the room for them has
      // at least kColumnBytes, zero past the held ones.
      if (count_ <= kColumnBytes) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        uint64_t word = 0;
        std::memcpy(&word, columns, sizeof word);
        word ^= kOnes * column;
        // The lowest byte marked is the first that is zero.
        uint64_t zero = (word - kOnes) & ~word & (kOnes << 7);
        if (column == 0) // the zero bytes past the held columns do not count
          zero &= ~uint64_t{0} >> (64 - 8 * count_);
        return zero ? texts_ + std::countr_zero(zero) / 8 : nullptr;
      }
    }
    const void* at = std::memchr(columns, column, count_);
    return at ? texts_ + (static_cast<const uint8_t*>(at) - columns) : nullptr;
  }
  Text* Find(CdrField field) {
    return const_cast<Text*>(static_cast<const CdrDataStruct*>(this)->Find(field));
  }
  // Room for `n` held columns in all.
  void ReserveTexts(size_t n);
  // The first room for held columns of a record with no texts yet, at the
  // start of its first block.
  void ReserveFirstTexts();
  Text& AddText(CdrField field);
  // `n` bytes that stay where they are while the record lives.
  char* Allocate(size_t n);
  // A block with `n` free bytes, made to that size when one is needed.
  void Reserve(size_t n);
  std::string_view Own(std::string_view text);
  // A copy of `value` in a new room of at least `room` bytes.
  Text NewRoom(std::string_view value, size_t room);
  // SetText for a column whose text (none: not held) is not `value`.
  void Replace(Text* text, CdrField field, std::string_view value);
  // Makes `value` (a view the record keeps valid) the text of `field`.
  void Put(CdrField field, std::string_view value);
  void FillColumns(std::string_view text, bool fromTrace);
  void ReadTraceTime(std::string_view date, std::string_view time);
  const CdrTimeFormatter& TimeForm() const {
    return times_ ? *times_ : DefaultCdrTimeFormatter();
  }

  Text* texts_ = nullptr;
  Block* blocks_ = nullptr; // the newest first
  DebugLog* log_ = nullptr;
  const CdrTimeFormatter* times_ = nullptr;
  uint8_t count_ = 0;
  uint8_t capacity_ = 0;
  bool traceTimeKnown_ = false;
  bool textsInBlock_ = false; // texts_ lies in a block, freed with it
};

// A text of a record for a table of what to show: one of its columns, or
// one of its other texts (a time's display text, the raw text); none when
// made from nothing.
class CdrText {
public:
  constexpr CdrText() = default;
  constexpr CdrText(CdrField column) : column_(column), isColumn_(true) {}
  constexpr CdrText(std::string_view CdrDataStruct::*member) : member_(member) {}
  explicit constexpr operator bool() const { return isColumn_ || member_ != nullptr; }
  std::string_view Of(const CdrDataStruct& record) const {
    return member_ ? record.*member_ : isColumn_ ? record.Field(column_) : std::string_view();
  }

private:
  std::string_view CdrDataStruct::*member_ = nullptr;
  CdrField column_ = CdrField::cdrRecordType;
  bool isColumn_ = false;
};

// Per-call records keyed by Cisco GUID text.
using IosGuidList = std::unordered_map<std::string, CdrPtr, NoCaseHash, NoCaseEqual>;

} // namespace sorvane
