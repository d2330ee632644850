/*
 * Turns one information element of a Q.931 frame into readable text. The constructor cuts the
 * element out of the frame at a 1-based position and keeps its identifier and data octets; Decode
 * then picks the method for that identifier. Those methods mask bits out of the octets GetData
 * returns and look the result up in the tables below. Data that is too short or inconsistent still
 * yields a string, in many cases with a report to the log given at construction.
 */
#include "protocols/q931/ie.h"

#include <utility>

#include "core/conversions.h"
#include "core/debug_log.h"
#include "core/line_end.h"
#include "protocols/q931/q931_message.h"
#include "protocols/q931/qsig_decoder.h"

namespace sorvane {

namespace {

struct CodeText {
  int64_t code;
  std::string_view text;
};

// Searches from the top and returns the first row with this code, or `other` when there is none.
// The result is a view, so `other` must outlive its use; the callers pass literals.
template <size_t N>
std::string_view Lookup(const CodeText (&table)[N], int64_t code, std::string_view other) {
  for (const CodeText& row : table)
    if (row.code == code)
      return row.text;
  return other;
}

// Names for IeType. Both 0x0C and 0x4C read "Connected Number", but Decode spells out the contents
// of 0x4C only.
static constexpr CodeText kIeNames[] = {
    {0x00, "Segmented Message"},
    {0x01, "Change Status"},
    {0x03, "1TR6 Time/Date"},
    {0x04, "Bearer Capability"},
    {0x07, "Calling Party Status"},
    {0x08, "Cause"},
    {0x0C, "Connected Number"},
    {0x10, "Call Identity"},
    {0x14, "Call State"},
    {0x18, "Channel ID"},
    {0x1C, "Facility"},
    {0x1E, "Progress Indicator"},
    {0x20, "Network Specific Facility"},
    {0x27, "Notification Indicator"},
    {0x28, "Display"},
    {0x29, "Date/Time"},
    {0x2C, "Keypad Facility"},
    {0x32, "Info Request"},
    {0x34, "Signal"},
    {0x36, "Switchhook"},
    {0x38, "Feature Activate"},
    {0x39, "Feature Indicate"},
    {0x3A, "SPID Information"},
    {0x3B, "ENDPOINT IDent"},
    {0x40, "Information Rate"},
    {0x42, "End to End Delay"},
    {0x43, "Delay Sel + Ind"},
    {0x44, "Packet Layer Binary Params"},
    {0x45, "Packet Layer Window Size"},
    {0x46, "Packet Size"},
    {0x4C, "Connected Number"},
    {0x6C, "Calling Party Number"},
    {0x6D, "Calling Party Subaddress"},
    {0x70, "Called Party Number"},
    {0x71, "Called Party Subaddress"},
    {0x73, "Original Called Number"},
    {0x74, "Redirecting Number"},
    {0x78, "Transit Network Selection"},
    {0x79, "Restart Indicator"},
    {0x7C, "Low Layer Compatibility"},
    {0x7D, "High Layer Compatibility"},
    {0x7E, "User-User"},
};

// The codes of this table and the next three include bit 8, because the masks applied before the
// lookup keep it. An octet with bit 8 clear therefore matches no row.
static constexpr CodeText kBcCoding[] = {
    {0x80, "ITU-T standard"},
    {0xA0, "ISO/IEC standard"},
    {0xC0, "National standard"},
    {0xE0, "Network defined standard"},
};

// clang-format off
static constexpr CodeText kBcInfoTransferCap[] = {
    {0x80, "Speech"},
    {0x88, "UDI"},
    {0x89, "RDI"},
    {0x90, "3.1kHz audio"},
    {0x91, "UDI-TA"},
    {0x98, "Video"},
};
// clang-format on

static constexpr CodeText kBcTransferMode[] = {
    {0x80, "Circuit mode"},
    {0xC0, "Packet mode"},
};

static constexpr CodeText kBcTransferRate[] = {
    {0x80, "Packet mode rate"},
    {0x90, "64k"},
    {0x91, "2x64k"},
    {0x93, "384k"},
    {0x95, "1536k"},
    {0x97, "1920k"},
    {0x98, "Multirate"},
};

// Unlike the tables above, these codes lack bits 7 and 8, which BcUserL1Protocol masks off: octet
// 0xA2 becomes 0x22.
static constexpr CodeText kBcUserL1Protocol[] = {
    {0x21, "V.110"},
    {0x22, "\xC2\xB5-law"},
    {0x23, "A-law"},
    {0x24, "G.721 32k ADPCM"},
    {0x25, "H.221/H.242"},
    {0x26, "H.223/H.245"},
    {0x27, "Non-ITU-T protocol"},
    {0x28, "V.120"},
    {0x29, "X.31"},
};

// clang-format off
static constexpr CodeText kNumType[] = {
    {0x00, "Type: Unknown"},
    {0x10, "Type: International"},
    {0x20, "Type: National"},
    {0x30, "Type: Network specific"},
    {0x40, "Type: Subscriber"},
    {0x60, "Type: Abbreviated"},
};
// clang-format on

// clang-format off
static constexpr CodeText kNumPlan[] = {
    {0, "Plan: Unknown"},
    {1, "Plan: ISDN"},
    {3, "Plan: Data"},
    {4, "Plan: Telex"},
    {8, "Plan: National"},
    {9, "Plan: Private"},
};
// clang-format on

static constexpr CodeText kPresentation[] = {
    {0x80, "Presentation Allowed"},
    {0xA0, "Presentation Restricted"},
    {0xC0, "Presentation Number not available due to interworking"},
};

// The fourth value, 0x83, has no row: it gets its text from the fallback in DecodeScreening.
static constexpr CodeText kScreening[] = {
    {0x80, "User-provided, not screened"},
    {0x81, "User-provided, verified and passed"},
    {0x82, "User-provided, verified and failed"},
};

// Tells how DecodeCause reads the octet after the cause value: not at all, as an element
// identifier, or as a message type.
enum class Diagnostic { kNone, kIE, kMsg };

struct CauseRow {
  int64_t code;
  std::string_view text;
  Diagnostic diagnostic;
};

// Codes are the octets as they stand in the frame, with bit 8 set: cause 16, normal clearing, is
// 0x90. Each code may appear once only, since DecodeCause keeps the last match while Lookup would
// keep the first.
static constexpr CauseRow kCauses[] = {
    {0x81, "Unallocated/unassigned number ", Diagnostic::kNone},
    {0x82, "No route to specified network ", Diagnostic::kNone},
    {0x83, "No route to destination ", Diagnostic::kNone},
    {0x84, "Vacant code or prefix digit not dialed ", Diagnostic::kNone},
    {0x86, "Channel unacceptable ", Diagnostic::kNone},
    {0x87, "Call awarded and delivered in established channel ", Diagnostic::kNone},
    {0x88, "Preemption or Call is proceeding or prefix 0 dialed in error ", Diagnostic::kNone},
    {0x89, "Preemption - Circuit Reserved for Reuse or Prefix 1 dialed in error ",
     Diagnostic::kNone},
    {0x8A, "Prefix 1 not dialed ", Diagnostic::kNone},
    {0x8B, "Excessive digits received, call is proceeding ", Diagnostic::kNone},
    {0x8D, "Service denied ", Diagnostic::kNone},
    {0x90, "Normal call clearing ", Diagnostic::kNone},
    {0x91, "User busy ", Diagnostic::kNone},
    {0x92, "No user responding ", Diagnostic::kNone},
    {0x93, "No answer from user ", Diagnostic::kNone},
    {0x94, "Subscriber absent ", Diagnostic::kNone},
    {0x95, "Call rejected ", Diagnostic::kNone},
    {0x96, "Number changed ", Diagnostic::kNone},
    {0x9A, "Non-selected user clearing ", Diagnostic::kNone},
    {0x9B, "Destination out of order ", Diagnostic::kNone},
    {0x9C, "Invalid number format or Special Intercept ", Diagnostic::kNone},
    {0x9D, "Facility rejected or Special intercept, code undefined ", Diagnostic::kNone},
    {0x9E, "Response to STATUS ENQUIRY or number unassigned ", Diagnostic::kNone},
    {0x9F, "Normal, unspecified or Special intercept, call blocked group restriction",
     Diagnostic::kNone},
    {0xA2, "No channel available ", Diagnostic::kNone},
    {0xA6, "Network out of order ", Diagnostic::kNone},
    {0xA9, "Temporary failure ", Diagnostic::kNone},
    {0xAA, "Switching equipment congestion ", Diagnostic::kNone},
    {0xAB, "Access information discarded ", Diagnostic::kNone},
    {0xAC, "Requested channel not available ", Diagnostic::kNone},
    {0xAE, "Precedence Call Blocked ", Diagnostic::kNone},
    {0xAF, "Resources unavailable, unspecified ", Diagnostic::kNone},
    {0xB1, "Quality of service unavailable ", Diagnostic::kNone},
    {0xB2, "Requested facility not subscribed ", Diagnostic::kNone},
    {0xB3, "Bearer capability incompatible with service request ", Diagnostic::kNone},
    {0xB5, "Service operation violated ", Diagnostic::kNone},
    {0xB6, "Incoming calls are barred ", Diagnostic::kNone},
    {0xB9, "Bearer capability not authorized ", Diagnostic::kNone},
    {0xBA, "Bearer capability not presently available ", Diagnostic::kNone},
    {0xBF, "Service/option not available, unspecified ", Diagnostic::kNone},
    {0xC1, "Bearer capability not implemented ", Diagnostic::kNone},
    {0xC2, "Channel type not implemented ", Diagnostic::kNone},
    {0xC5, "Requested facility not implemented ", Diagnostic::kNone},
    {0xC6, "Only restricted digital info bearer capability available ", Diagnostic::kNone},
    {0xCF, "Service/option not implemented, unspecified ", Diagnostic::kNone},
    {0xD1, "Invalid call reference value ", Diagnostic::kNone},
    {0xD2, "Channel does not exist ", Diagnostic::kNone},
    {0xD3, "Suspended call exists, but call id does not ", Diagnostic::kNone},
    {0xD4, "Call id in use ", Diagnostic::kNone},
    {0xD5, "No call suspended ", Diagnostic::kNone},
    {0xD6, "Call with requested call id has been cleared ", Diagnostic::kNone},
    {0xD8, "Incompatible destination ", Diagnostic::kNone},
    {0xDA, "Segmentation error ", Diagnostic::kNone},
    {0xDB, "Invalid transit network selection or Reassembly error ", Diagnostic::kNone},
    {0xDF, "Invalid message, unspecified ", Diagnostic::kNone},
    {0xE0, "Mandatory IE missing ", Diagnostic::kIE},
    {0xE1, "Message type not implemented ", Diagnostic::kMsg},
    {0xE2, "Message not compatible with call state or not implemented ", Diagnostic::kMsg},
    {0xE3, "IE Not implemented", Diagnostic::kIE},
    {0xE4, "Invalid IE contents ", Diagnostic::kIE},
    {0xE5, "Message not compatible with call state or protocol error threshold exceeded ",
     Diagnostic::kMsg},
    {0xE6, "Recovery on timer expiry ", Diagnostic::kNone},
    {0xEF, "Protocol error, unspecified ", Diagnostic::kNone},
    {0xFF, "Interworking, unspecified ", Diagnostic::kNone},
};

// Codes are compared after DecodeCallState has masked off the two top bits.
static constexpr CodeText kCallStates[] = {
    {0, "Null"},
    {1, "Call Initiated"},
    {2, "Overlap sending"},
    {3, "Outgoing call proceeding"},
    {4, "Call delivered"},
    {6, "Call present"},
    {7, "Call received"},
    {8, "Connect request"},
    {9, "Incoming call proceeding"},
    {10, "Active"},
    {11, "Disconnect request"},
    {12, "Disconnect indication"},
    {15, "Suspend request"},
    {17, "Resume request"},
    {19, "Release request"},
    {22, "Call abort - network side"},
    {25, "Overlap receiving"},
};

// Each text brings its own " - ", because DecodeProgress appends it straight to the hex digits.
static constexpr CodeText kProgress[] = {
    {0x81, " - Call not end-to-end ISDN, may have in-band info "},
    {0x82, " - Destination address is non-ISDN "},
    {0x83, " - Origination address is non-ISDN "},
    {0x84, " - Call has returned to the ISDN "},
    {0x85, " - Interworking has occurred and has resulted in a telecommunication service change "},
    {0x88, " - In-band info or appropriate now available "},
    {0x8A, " - Delay in response at called interface "},
};

static constexpr CodeText kNotifications[] = {
    {0, "User Suspended"},
    {1, "User Resumed"},
    {2, "Bearer Service Change"},
};

static constexpr CodeText kFacilityProfiles[] = {
    {0x9F, "Network Extensions (0x9F)"},
    {0x91, "ROSE (0x91)"},
    {0x92, "ACSE, see X.217/X.227 (0x92)"},
    {0x93, "CMIP, see X.711/Q.941 (0x93)"},
};

// Writes exactly two digits, so 0x0A becomes "0A" and octets can be run together without losing
// their borders. Bits above the low eight are ignored.
void AppendHex(std::string& out, int64_t octet) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back(kDigits[(octet >> 4) & 0xF]);
  out.push_back(kDigits[octet & 0xF]);
}

} // namespace

IE::IE(std::span<const uint8_t> frame, int64_t pos, bool twoOctetUserUserLength, DebugLog* log)
    : log_(log) {
  const auto n = static_cast<int64_t>(frame.size());
  // Positions count from 1, and anything outside the frame reads as 0, so a bad `pos` cannot read
  // past the span.
  auto octet = [&](int64_t i) -> int64_t { return i >= 1 && i <= n ? frame[i - 1] : 0; };
  const int64_t first = octet(pos);
  // Bit 8 set marks an element of a single octet, which has no length octet and no data after it.
  if (first & 0x80) {
    singleByte_ = true;
    // Octets 0xA0 to 0xAF have no value part, so the whole octet is the identifier; Decode tells
    // 0xA0 from 0xA1 this way. Other octets split in two: 0x95 gives identifier 0x90 and one data
    // octet 5.
    if ((first & 0xF0) == 0xA0) {
      identifier_ = first;
    } else {
      identifier_ = first & 0xF0;
      data_.push_back(static_cast<uint8_t>(first & 0x0F));
    }
    return;
  }
  identifier_ = first;
  // An identifier in the frame's last octet has no length to read, so the data stays empty.
  if (pos >= n)
    return;
  int64_t length = octet(pos + 1);
  int64_t lastLengthOctet = pos + 1;
  // User-User can have a 16-bit length, high octet first: 0x01 0x04 means 260. The last condition
  // makes sure that the second length octet lies within the frame.
  if (identifier_ == 0x7E && twoOctetUserUserLength && pos + 1 < n) {
    length = length * 256 + octet(pos + 2);
    lastLengthOctet = pos + 2;
    twoOctetLength_ = true;
  }
  // A length running past the frame is cut to what is there. With 10 octets, the length ending at
  // octet 4 and a claimed 9, six remain. The result cannot be negative, as the last length octet
  // is itself inside the frame.
  if (lastLengthOctet + length > n) {
    length = n - lastLengthOctet;
    DebugMsgBox(log_, "IE Length Field Exceeds IE Data in IE Constructor");
  }
  // The 1-based position of the last length octet equals the 0-based index of the first data
  // octet, so no 1 is added.
  if (length > 0)
    data_.assign(frame.begin() + lastLengthOctet, frame.begin() + lastLengthOctet + length);
}

// Index 1 is the first data octet, the one Q.931 calls octet 3. An index out of range gives 0,
// which lets decoders look ahead without a check, but they must test the size where 0 would pass
// for real data.
int64_t IE::GetData(int64_t i) const {
  return i >= 1 && i <= GetIEDataSize() ? data_[static_cast<size_t>(i - 1)] : 0;
}

// Octets the element takes up in the frame: one, or identifier and length octets plus data. The
// data is counted as kept, so a length cut short by the constructor does not lead beyond the
// frame.
int64_t IE::GetSize() const {
  if (singleByte_)
    return 1;
  return (twoOctetLength_ ? 3 : 2) + GetIEDataSize();
}

// Index of the cause value for GetData, shared by GetCause and DecodeCause. Data 80 90 gives 2;
// data 00 80 90 gives 3. With just two octets the answer is 2 whatever bit 8 says.
int64_t IE::CauseOctetIndex() const {
  // Bit 8 clear on octet 3: octet 3a (recommendation) comes before the value.
  return (GetData(1) & 0x80) == 0 && GetIEDataSize() >= 3 ? 3 : 2;
}

// The value keeps bit 8, so normal call clearing is 0x90, not 16. An element other than Cause, or
// one too short, gives 0.
int64_t IE::GetCause() const {
  if (identifier_ != 0x08 || GetIEDataSize() < 2)
    return 0;
  return GetData(CauseOctetIndex());
}

std::string IE::IeType(int64_t identifier) {
  // No row has an empty text, so an empty result means the identifier is not in the table.
  const std::string_view name = Lookup(kIeNames, identifier, {});
  if (!name.empty())
    return std::string(name);
  std::string out = "UNRECOGNIZED IE TYPE (0x";
  out.append(FormatHex(identifier)).push_back(')');
  return out;
}

// Shows data octets first to last, both included and counted from 1. Neighbouring octets of a kind
// share one item: 80 35 35 reads "0x80, '55'" with asText and "0x803535" without it. An empty
// range gives an empty string, without "0x".
std::string IE::ShowData(int64_t first, int64_t last, bool asText) const {
  if (last > GetIEDataSize()) {
    DebugMsgBox(log_, "lastChar too big passed to showData");
    last = GetIEDataSize();
  }
  if (first < 1)
    first = 1;
  std::string out;
  // Three characters per octet are only an estimate; data that switches often between text and hex
  // needs more and makes the string grow.
  if (last >= first)
    out.reserve(static_cast<size_t>(3 * (last - first + 1) + 2));
  bool firstItem = true;
  bool inText = false;
  for (int64_t i = first; i <= last; ++i) {
    const int64_t v = GetData(i);
    // Printable ASCII only; other octets, such as control characters, go out as hex so that they
    // cannot disturb the line.
    if (asText && v >= 32 && v <= 126) {
      if (!inText) {
        if (firstItem) {
          firstItem = false;
        } else {
          out.append(", ");
        }
        out.push_back('\'');
        inText = true;
      }
      out.push_back(static_cast<char>(v));
    } else {
      // Hex after text closes the quote and opens a new "0x" item. Hex after hex adds its digits
      // to the item already open.
      if (inText) {
        out.append("', 0x");
        inText = false;
      } else if (firstItem) {
        out.append("0x");
        firstItem = false;
      }
      AppendHex(out, v);
    }
  }
  // Text that reaches the end of the range has not met a hex octet to close its quote.
  if (inText)
    out.push_back('\'');
  return out;
}

// All data octets in one hex number. Unlike ShowData it writes "0x" even when there is no data.
std::string IE::HexRun() const {
  std::string out = "0x";
  for (uint8_t v : data_)
    AppendHex(out, v);
  return out;
}

// --- bearer capability ---

std::string_view IE::BcCoding(int64_t octet) {
  // Bits 6 and 7 hold the coding standard, and the mask keeps bit 8 with them. The same octet also
  // carries the transfer capability in its low five bits: 0x90 reads as "ITU-T standard" here and
  // "3.1kHz audio" below.
  return Lookup(kBcCoding, octet & 0xE0, "");
}
std::string_view IE::BcInfoTransferCap(int64_t octet) {
  return Lookup(kBcInfoTransferCap, octet & 0x9F, "Reserved capability");
}
std::string_view IE::BcTransferMode(int64_t octet) {
  // Mode and rate likewise share one octet: 0x90 is 0x80, "Circuit mode", under this mask and
  // "64k" under the mask for the rate.
  return Lookup(kBcTransferMode, octet & 0xE0, "Reserved mode");
}
std::string_view IE::BcTransferRate(int64_t octet) {
  return Lookup(kBcTransferRate, octet & 0x9F, "Reserved rate");
}
std::string_view IE::BcUserL1Protocol(int64_t octet) {
  return Lookup(kBcUserL1Protocol, octet & 0x3F, "Reserved protocol");
}

// Each octet adds its own texts: 80 90 A2 gives "0x8090A2", ITU-T standard, Speech, Circuit mode,
// 64k and the text for 0x22. An empty element gives just "0x".
std::string IE::DecodeBearerCap() const {
  std::string out = HexRun();
  const int64_t size = GetIEDataSize();
  // Only the plain layout of up to three octets is spelled out. Longer data shows its hex digits
  // and no guess at their meaning.
  if (size > 3) {
    out.append(", Unknown Bearer Capability");
    return out;
  }
  if (size >= 1) {
    out.append(", ").append(BcCoding(GetData(1)));
    out.append(", ").append(BcInfoTransferCap(GetData(1)));
  }
  if (size >= 2) {
    out.append(", ").append(BcTransferMode(GetData(2)));
    out.append(", ").append(BcTransferRate(GetData(2)));
  }
  if (size == 3)
    out.append(", ").append(BcUserL1Protocol(GetData(3)));
  return out;
}

// --- party numbers ---

std::string_view IE::DecodeNumType(int64_t octet) {
  // Number type and plan come from one octet: 0x21 and 0xA1 both read as National and ISDN, since
  // neither mask includes bit 8.
  return Lookup(kNumType, octet & 0x70, "Type: Reserved");
}
std::string_view IE::DecodeNumPlan(int64_t octet) {
  return Lookup(kNumPlan, octet & 0x0F, "Plan: Reserved");
}
std::string_view IE::DecodePresentation(int64_t octet) {
  return Lookup(kPresentation, octet & 0xE0, "Presentation Reserved");
}
std::string_view IE::DecodeScreening(int64_t octet) {
  // The mask takes bit 8 and the two screening bits, leaving out the presentation bits that
  // DecodePresentation reads from the same octet.
  return Lookup(kScreening, octet & 0x83, "Network provided");
}

// Writes the digits first, then type and plan, then presentation and screening if asked for and
// present. Data 21 81 35 35 gives "'55' - Type: National, Plan: ISDN, Presentation Allowed,
// User-provided, verified and passed". Callers make sure that there is at least one octet.
std::string IE::NumberWithPlan(bool withPresentation) const {
  const int64_t size = GetIEDataSize();
  const int64_t octet3 = GetData(1);
  int64_t digitsStart = 2;
  std::string extra;
  // Bit 8 clear in the first octet means another octet stands before the digits. Skipping it here
  // keeps it from being shown as part of the number.
  if (withPresentation && (octet3 & 0x80) == 0 && size >= 2) {
    extra.append(", ").append(DecodePresentation(GetData(2)));
    extra.append(", ").append(DecodeScreening(GetData(2)));
    digitsStart = 3;
  }
  std::string out;
  // Without digits the " - " is left out too, so the text starts with the type.
  if (size >= digitsStart)
    out.append(ShowData(digitsStart, size, true)).append(" - ");
  out.append(DecodeNumType(octet3)).append(", ").append(DecodeNumPlan(octet3));
  out.append(extra);
  return out;
}

std::string IE::DecodeCalledPartyNumber() const {
  // GetData would give 0 for the absent octet, which would read as "Type: Unknown, Plan: Unknown",
  // as if the frame had said so. The other number methods check for the same reason.
  if (data_.empty()) {
    DebugMsgBox(log_, "Error: IEDataSize < 1 in decodeCalledPartyNumber");
    return {};
  }
  return NumberWithPlan(false);
}

std::string IE::DecodeRedirectingNumber() const {
  if (data_.empty()) {
    DebugMsgBox(log_, "Error: IEDataSize < 1 in redirectingNumberString");
    return {};
  }
  return NumberWithPlan(false);
}

std::string IE::DecodeCallingPartyNumber() const {
  if (data_.empty()) {
    DebugMsgBox(log_, "Error: IEDataSize < 1 in decodeCallingPartyNumber");
    return {};
  }
  // Data A1 35 has bit 8 set in its first octet, so the digits start at once and no presentation
  // text appears.
  return NumberWithPlan(true);
}

std::string IE::DecodeConnectedNumber() const {
  if (data_.empty()) {
    DebugMsgBox(log_, "Error: IEDataSize < 1 in decodeConnectedNumber");
    return {};
  }
  return NumberWithPlan(true);
}

// --- cause ---

std::string IE::DecodeCause() const {
  // The first octet describes coding and location, so at least one more is needed to hold a cause
  // value.
  if (GetIEDataSize() < 2) {
    DebugMsgBox(log_, "No IE Data for Cause");
    return "No IE Data for Cause";
  }
  const int64_t index = CauseOctetIndex();
  const int64_t value = GetData(index);
  std::string out = HexRun();
  out.append(" - ");
  const CauseRow* row = nullptr;
  for (const CauseRow& r : kCauses)
    if (r.code == value)
      row = &r;
  if (!row) {
    out.append("Unknown Cause value ");
    return out;
  }
  out.append(row->text);
  // The diagnostic octet is optional, so it is read only when data goes on after the cause value.
  // Data 80 E4 18 ends in "(IE = Channel ID)".
  if (row->diagnostic != Diagnostic::kNone && GetIEDataSize() > index) {
    const int64_t d = GetData(index + 1);
    if (row->diagnostic == Diagnostic::kIE) {
      out.append(" (IE = ").append(IeType(d)).push_back(')');
    } else {
      out.append(" (MSG = ").append(Q931Message::GetMessageTypeText(0x08, d)).push_back(')');
    }
  }
  return out;
}

// --- channel identification ---

std::string IE::DecodeChannel() const {
  const int64_t size = GetIEDataSize();
  if (size == 0)
    return " - ERROR: Channel IE Contains 0 bytes";
  // Bit 0x40 announces interface identifier octets, 0x20 tells PRI from BRI and 0x08 exclusive
  // from preferred. Data A9 83 81 gives "0xA98381 - PRI interface, Exclusive channel 1".
  const int64_t octet3 = GetData(1);
  std::string interfaceId;
  // Without an interface identifier the channel type octet comes right after the first one;
  // otherwise the branch below moves the index on.
  int64_t index = 2; // octet 3.2
  if (octet3 & 0x40) {
    if (size == 1) {
      DebugMsgBox(log_, "Interface Identifier Present, but no Data in decodeChannel()");
    } else {
      interfaceId = ", Interface Identifier = ";
      interfaceId.append(std::to_string(GetData(2) & 0x7F));
      int64_t i = 2;
      // An identifier octet with bit 8 clear is followed by another one. The size test ends the
      // loop when the data stops before an octet with bit 8 set.
      while ((GetData(i) & 0x80) == 0 && i < size) {
        interfaceId.append(", ").append(std::to_string(GetData(i + 1) & 0x7F));
        ++i;
      }
      // The loop stops on the last identifier octet, so the channel type is one further. In E9 81
      // 83 84 the identifier is 1, the index becomes 3 and the channel is 4.
      index = i + 1;
    }
  }
  const std::string_view type = (octet3 & 0x20) ? "PRI interface" : "BRI interface";
  const std::string_view exclusive = (octet3 & 0x08) ? "Exclusive" : "Preferred";
  int64_t channel = 0;
  bool notDecoded = false;
  if (index <= size) {
    const int64_t m = GetData(index);
    // Only channel type 3 is decoded; for other types the octets that follow are not read as a
    // channel number.
    if ((m & 0x0F) != 3) {
      notDecoded = true;
    } else {
      if (index + 1 <= size) {
        channel = GetData(index + 1) & 0x7F;
      } else {
        DebugMsgBox(log_, "No more bytes trying to find Channel Number in decodeChannel()");
      }
      // This bit says that a slot map follows instead of a channel number, so the value just read
      // is not shown.
      if (m & 0x10)
        notDecoded = true;
    }
  }
  std::string out = ShowData(1, size, false);
  // Leaving here keeps the interface and channel texts out of a line whose channel was not
  // understood; the hex digits remain.
  if (notDecoded) {
    out.append(" - UnsupportedDecode");
    return out;
  }
  out.append(" - ").append(type).append(interfaceId).append(", ").append(exclusive);
  out.append(" channel ").append(std::to_string(channel));
  return out;
}

// --- call state, change status, progress, notification ---

std::string IE::DecodeCallState() const {
  std::string out = ShowData(1, GetIEDataSize(), false);
  out.append(" - ");
  // The 0 that GetData gives for missing data would otherwise be shown as the state "Null".
  if (data_.empty()) {
    DebugMsgBox(log_, "CallState IE Has No Data");
    return out;
  }
  // The mask drops the two coding bits: 0x8A becomes 10, "Active".
  out.append(Lookup(kCallStates, GetData(1) & 0x3F, "Reserved"));
  return out;
}

std::string IE::DecodeChangeStatus() const {
  std::string out = ShowData(1, GetIEDataSize(), false);
  out.append(" - ");
  if (data_.empty()) {
    DebugMsgBox(log_, "ChangeStatus IE Has No Data");
    out.append("Invalid Change Status Message");
    return out;
  }
  const int64_t v = GetData(1);
  std::string_view status = "Unsupported Change Status Message";
  // Both top bits must be set before the low three are looked at: 0xC0 is in service and 0xC2 out
  // of service, while 0x80 stays unsupported.
  if ((v & 0xC0) == 0xC0) {
    if ((v & 7) == 0)
      status = "In Service";
    if ((v & 7) == 2)
      status = "Out of Service";
  }
  out.append(status);
  return out;
}

std::string IE::DecodeProgress() const {
  std::string out = ShowData(1, GetIEDataSize(), false);
  // The description is in the second octet, so data 82 88 names in-band info. Any other size shows
  // its hex digits alone.
  if (GetIEDataSize() == 2)
    out.append(Lookup(kProgress, GetData(2), " - Reserved value "));
  return out;
}

std::string IE::DecodeNotificationInd() const {
  std::string out = ShowData(1, GetIEDataSize(), false);
  out.append(" - ");
  // Code 0 means "User Suspended", so empty data must be caught before GetData turns it into 0.
  out.append(data_.empty() ? std::string_view("Unknown")
                           : Lookup(kNotifications, GetData(1) & 0x7F, "Reserved"));
  return out;
}

// --- facility ---

std::string IE::DecodeFacility(QsigDecoder* qsig) const {
  std::string out;
  if (data_.empty()) {
    out.append("No IE Data (Size is 0)").append(kLineEnd);
    return out;
  }
  const int64_t profile = GetData(1);
  out.append(kLineEnd).append(9, ' ').append("Protocol Profile = ");
  out.append(Lookup(kFacilityProfiles, profile, "Unrecognized")).append(kLineEnd);
  // Only these two profiles are handed to the QSIG decoder; the rest end with their profile name.
  if (profile == 0x9F || profile == 0x91) {
    std::string hexLine;
    hexLine.reserve(4 + 2 * data_.size());
    // The decoder is given the element as it stood in the frame, so identifier and length, which
    // data_ does not hold, are put back in front.
    hexLine.append(FormatHex(identifier_)).append(FormatHex(GetIEDataSize()));
    for (uint8_t v : data_)
      AppendHex(hexLine, v);
    out.append(kLineEnd);
    if (qsig)
      out.append(qsig->RunQsigtoolDecode(hexLine));
  }
  return out;
}

// --- single-octet elements and the element line ---

std::string IE::DecodeShift(int64_t value) {
  std::string out = (value & 8) ? "Non-locking " : "Locking ";
  out.append("shift to codeset ").append(std::to_string(value & 7));
  return out;
}

std::string_view IE::DecodeCongestion(int64_t value) {
  if (value == 0)
    return "Receiver Ready";
  if (value == 15)
    return "Receiver Not Ready";
  return "Reserved Value";
}

// Gives the text for one element. Single-octet elements are dealt with first, since their
// identifiers have names only in this switch. Longer ones start with the name from IeType and
// continue with a decoder's text or with plain hex.
std::string IE::Decode(QsigDecoder* qsig) const {
  if (singleByte_) {
    switch (identifier_) {
    case 0xA0:
      return "More Data";
    case 0xA1:
      return "Sending Complete";
    case 0x80:
      return "Reserved 1-byte IE";
    case 0x90:
      return DecodeShift(GetData(1));
    case 0xB0:
      return "Congestion Level = " + std::string(DecodeCongestion(GetData(1)));
    case 0xD0:
      // The data here is just the low half of the octet, so 0xD1 shows as 0x01.
      return "Repeat Indicator = " + ShowData(1, GetIEDataSize(), false);
    // Reached by identifiers 0xC0, 0xE0 and 0xF0, and by 0xA2 to 0xAF, which the constructor keeps
    // whole.
    default:
      return "Unknown 1-byte IE";
    }
  }
  std::string out = IeType(identifier_);
  switch (identifier_) {
  case 0x7E:
    out.append(", i = ").append(ShowData(1, GetIEDataSize(), false));
    return out;
  // These identifiers have a decoder in the second switch. A new decoder needs its identifier in
  // both places: left out here, the element takes the default branch and returns before the second
  // switch.
  case 0x01:
  case 0x04:
  case 0x08:
  case 0x14:
  case 0x18:
  case 0x1C:
  case 0x1E:
  case 0x27:
  case 0x28:
  case 0x4C:
  case 0x6C:
  case 0x70:
  case 0x74:
    break;
  default:
    // Elements without a decoder state their size, so that a reader can check the hex digits
    // against it.
    out.append(", data size = ").append(std::to_string(GetIEDataSize())).append(", i = ");
    out.append(ShowData(1, GetIEDataSize(), false));
    return out;
  }
  out.append(" i = ");
  switch (identifier_) {
  case 0x01:
    out.append(DecodeChangeStatus());
    break;
  case 0x04:
    out.append(DecodeBearerCap());
    break;
  case 0x08:
    out.append(DecodeCause());
    break;
  case 0x14:
    out.append(DecodeCallState());
    break;
  case 0x18:
    out.append(DecodeChannel());
    break;
  case 0x1C:
    out.append(DecodeFacility(qsig));
    break;
  case 0x1E:
    out.append(DecodeProgress());
    break;
  case 0x27:
    out.append(DecodeNotificationInd());
    break;
  case 0x28:
    // Display data is meant to be read, so printable characters appear in quotes.
    out.append(ShowData(1, GetIEDataSize(), true));
    break;
  case 0x4C:
    out.append(DecodeConnectedNumber());
    break;
  case 0x6C:
    out.append(DecodeCallingPartyNumber());
    break;
  case 0x70:
    out.append(DecodeCalledPartyNumber());
    break;
  case 0x74:
    out.append(DecodeRedirectingNumber());
    break;
  default:
    break;
  }
  return out;
}

} // namespace sorvane
