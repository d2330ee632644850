// One Q.931 information element cut out of a frame: identifier, content
// octets and the one-line text of the decode report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class DebugLog;
class QsigDecoder;

class IE {
public:
  // `frame` holds the frame's octets (octet 1 at frame[0]); the element's
  // identifier is octet `pos` (1-based). The user-user element (0x7E) reads a
  // two-octet length only when `twoOctetUserUserLength` is set (H.225 frames).
  // Lengths running past the frame are cut to the octets that exist.
  // Faults found while cutting or decoding are reported to `log` when given.
  IE(std::span<const uint8_t> frame, int64_t pos, bool twoOctetUserUserLength,
     DebugLog* log = nullptr);

  // The element's line of the decode report (no line end). `qsig` answers the
  // Facility decode; without one, Facility elements are shown undecoded.
  std::string Decode(QsigDecoder* qsig) const;

  int64_t GetIdentifier() const { return identifier_; }
  int64_t GetIEDataSize() const { return static_cast<int64_t>(data_.size()); }
  // Content octet i (1-based); 0 outside 1..size.
  int64_t GetData(int64_t i) const;
  bool IsSingleByte() const { return singleByte_; }
  // Octets the element occupies in the frame.
  int64_t GetSize() const;
  // The cause value octet (bit 8 included) of a Cause element, else 0.
  int64_t GetCause() const;

  // Content octets first..last: hex after one "0x", printable runs quoted
  // when `asText` is set.
  std::string ShowData(int64_t first, int64_t last, bool asText) const;

  static std::string IeType(int64_t identifier);

  // Field tables of the bearer capability and number elements.
  static std::string_view BcCoding(int64_t octet);
  static std::string_view BcInfoTransferCap(int64_t octet);
  static std::string_view BcTransferMode(int64_t octet);
  static std::string_view BcTransferRate(int64_t octet);
  static std::string_view BcUserL1Protocol(int64_t octet);
  static std::string_view DecodeNumType(int64_t octet);
  static std::string_view DecodeNumPlan(int64_t octet);
  static std::string_view DecodePresentation(int64_t octet);
  static std::string_view DecodeScreening(int64_t octet);
  static std::string DecodeShift(int64_t value);
  static std::string_view DecodeCongestion(int64_t value);

  // Element decoders: the text after "<name> i = ".
  std::string DecodeBearerCap() const;
  std::string DecodeCalledPartyNumber() const;
  std::string DecodeCallingPartyNumber() const;
  std::string DecodeConnectedNumber() const;
  std::string DecodeRedirectingNumber() const;
  std::string DecodeCause() const;
  std::string DecodeChannel() const;
  std::string DecodeCallState() const;
  std::string DecodeChangeStatus() const;
  std::string DecodeProgress() const;
  std::string DecodeNotificationInd() const;
  std::string DecodeFacility(QsigDecoder* qsig) const;

private:
  // Index of the cause value octet: 3 when octet 3a is present, else 2.
  int64_t CauseOctetIndex() const;
  std::string HexRun() const;
  std::string NumberWithPlan(bool withPresentation) const;

  std::vector<uint8_t> data_;
  DebugLog* log_ = nullptr;
  int64_t identifier_ = 0;
  bool singleByte_ = false;
  bool twoOctetLength_ = false;
};

} // namespace sorvane
