// BER element reading over one line's octets and the dump primitives that
// every qsigtool decoder writes through. Octets past the line read as 0 and
// are never shown; every content walk is bounded by the octets present.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sorvane::qsigtool {

// The two accepted forms of a field: t0 holds the value itself, t1 wraps
// one inner element holding it. kNoTag stands for "no such form".
inline constexpr int kNoTag = -1;
struct TagPair {
  int t0;
  int t1;
};

struct BerLength {
  uint32_t length;      // content length
  int64_t lengthOctets; // number of length octets
};

// One element as read at a position of the line.
struct BerElement {
  int64_t pos = 0; // position of the tag octet
  uint8_t tag = 0;
  int64_t lengthOctets = 1;
  uint32_t length = 0;   // content length as the element declares it
  int64_t content = 0;   // position of the first content octet
  int64_t available = 0; // content octets present in the line (<= length)
  int64_t size() const { return 1 + lengthOctets + static_cast<int64_t>(length); }
};

class BerDump {
public:
  BerDump(const uint8_t* octets, int64_t count, std::string& out)
      : octets_(octets), count_(count), out_(out) {}

  // The octet at a position, 0 past the line's data.
  uint8_t Octet(int64_t pos) const { return pos >= 0 && pos < count_ ? octets_[pos] : 0; }

  BerLength ReadBerLength(int64_t pos) const;
  BerElement Element(int64_t pos) const;
  // Content octets as a big-endian number (last four count), signed 32-bit.
  int32_t Value(const BerElement& e) const;

  void Write(std::string_view text) { out_.append(text); }
  void Indent(int depth) { out_.append(static_cast<size_t>(depth) * 4, ' '); }
  // Indentation(depth), the label and ":" and a line end.
  void LabelLine(std::string_view label, int depth);

  int64_t DumpElementHex(std::string_view label, int depth, int64_t pos);
  int64_t DumpElementText(std::string_view label, int depth, int64_t pos);
  int64_t PrintIntegerField(std::string_view label, int depth, int64_t pos);
  // names: one entry per value; a null entry has no name.
  int64_t PrintEnumField(std::string_view label, int depth, int64_t pos,
                         std::span<const char* const> names);
  int64_t CheckTextElement(std::string_view label, int depth, int64_t pos, TagPair pair);

  static void AppendHex(std::string& out, uint32_t value); // "%02X"

private:
  uint32_t IndefiniteLength(int64_t contentPos) const;
  void DumpHeader(std::string_view label, int depth, const BerElement& e);
  void DumpEnd(int64_t written);

  const uint8_t* octets_;
  int64_t count_;
  std::string& out_;
};

// The name of a value in a table, "Unknown" when it has none.
std::string_view NameOf(std::span<const char* const> names, int32_t value);

} // namespace sorvane::qsigtool
