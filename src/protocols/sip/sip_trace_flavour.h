// A SIP trace flavour: one wrapper format that a log puts around SIP text.
// A flavour tells whether a text carries its wrapper and unwraps it: it sets
// direction, addresses, time and node id on the message and says where the
// SIP lines start. The flavours live with the readers that own their format;
// a SipFlavourTable lists them in the order they are tried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/interned_text.h"
#include "core/line_end.h"
#include "core/needle_set.h"
#include "core/trace_time_context.h"

namespace sorvane {

class DebugLog;
class SIPMessage;
struct IosTraceBufferElement;
struct PcapHeaderData;

// The text being unwrapped, what the reader passed with it, and what the
// flavour found for the header scan and address completion that follow.
struct SipFlavourInput {
  // The line list's storage is the thread's, taken back and forth: one
  // allocation for many messages.
  explicit SipFlavourInput(DebugLog& debugLog);
  ~SipFlavourInput();
  SipFlavourInput(const SipFlavourInput&) = delete;
  SipFlavourInput& operator=(const SipFlavourInput&) = delete;

  // --- from the reader ---
  DebugLog& log;
  TraceTimeContext time;
  const IosTraceBufferElement* iosElement = nullptr; // may be null
  const PcapHeaderData* pcapHeader = nullptr;        // may be null

  // --- the text ---
  // Normalised, lines ended by LF. Once split, never changed in place: the
  // digest trusts the split's count of its line ends (see `split`).
  std::string text;
  std::vector<std::string_view> lines; // views into `text`, after Split
  size_t lineCount = 0;
  size_t startIndex = 0;
  std::string deviceIp; // the tracing device's own address, when known

  // --- what the flavour found ---
  // Line of the SIP start line when the text has more than two lines (a
  // second line opening with "[" always moves it to 2).
  size_t headerLine = 1;
  bool endpointFlavour = false; // addresses follow the device side
  bool peerAddressSet = false;  // the wrapper named the far end
  bool vcsFlavour = false;      // node id from `wrapperNodeIp`, else the headers
  bool tahoeFlavour = false;    // addresses from the headers when the wrapper had none
  bool cuspTraceFlavour = false;
  // The wrapper's entry line was cut down to the SIP start line: a text of
  // one or two lines is still read from it.
  bool startLineFirst = false;
  InternedText wrapperNodeIp;

  // The text as the last Split, or SplitTrimmed that trimmed nothing, left
  // it: where it stood, its size and the lines made, one more than its line
  // ends. Lines that still run from the text's start to its end, one line
  // end apart, hold no line end of their own.
  struct SplitStamp {
    const char* text = nullptr;
    size_t size = 0;
    size_t lines = 0;
  };
  SplitStamp split;

  void Split();
  // Trims every line; whether that changed any.
  bool Trim();
  // Split then Trim in one pass; whether that changed any line.
  bool SplitTrimmed();

private:
  void Stamp(bool linesAsTheyStand);
};

struct SipTraceFlavour {
  std::string_view name;
  // Does `text` (the normalised text) carry this wrapper?
  bool (*matches)(std::string_view text, const SipFlavourInput& in);
  // Splits `in.text` into lines and reads the wrapper onto `message`.
  void (*apply)(SIPMessage& message, SipFlavourInput& in);
  // For a flavour told by its text alone: `matches` is true exactly when the
  // text contains one of these (ContainsAnyNeedle). A table then finds the
  // needles of all such rows in one pass over the text.
  std::span<const Needle> needles = {};
};

// Whether `text` contains any of `needles`, each searched on its own.
bool ContainsAnyNeedle(std::string_view text, std::span<const Needle> needles);

// Flavours in the order they are tried; the first that matches wins.
class SipFlavourTable {
public:
  explicit SipFlavourTable(std::span<const SipTraceFlavour> rows);
  // The first row that matches; null when none does. The needle rows are
  // decided from one pass over the text, with the same result as asking
  // every row's `matches` in turn (FindRowByRow).
  const SipTraceFlavour* Find(std::string_view text, const SipFlavourInput& in) const;
  const SipTraceFlavour* FindRowByRow(std::string_view text, const SipFlavourInput& in) const;
  std::span<const SipTraceFlavour> Rows() const { return rows_; }

private:
  std::span<const SipTraceFlavour> rows_;
  NeedleSet needles_;              // of all needle rows
  std::vector<uint64_t> rowMasks_; // per row: its needles' bits in `needles_`
};

// Unwraps nothing: a plain SIP text, split and trimmed, start line first.
void ApplyPlainSip(SIPMessage& message, SipFlavourInput& in);

// A line without its trailing "^M" (a carriage return printed by a phone log).
std::string_view StripCaretM(std::string_view line);

// The direction an endpoint log's entry line names: "In" after `inMarker`,
// "Out" after `outMarker`. Gives the 1-based position of the marker found,
// 0 when the line holds neither.
int64_t TakeEntryDirection(SIPMessage& message, std::string_view entryLine,
                           std::string_view inMarker, std::string_view outMarker);
// The message text rebuilt from `first` and the lines 1 .. end-1 of `s`,
// each passed through `clean`. Those lines of `s.lines` then stand in the
// message's text.
void RebuildFromLines(SIPMessage& message, SipFlavourInput& s, std::string_view first, size_t end,
                      std::string_view (*clean)(std::string_view));

} // namespace sorvane
