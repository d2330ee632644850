/*
 * Turns BER-encoded octets into indented, readable text. ReadBerLength and Element decode the tag
 * and length at a position and work out how many content octets are really present. The Dump,
 * Print and Check methods build on Element, append their lines to out_ and return the size of the
 * element they were given. Content is read only up to the available count, so a truncated line
 * still gives partial output.
 */
#include "ber_dump.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace sorvane::qsigtool {

namespace {

constexpr std::string_view kUnknownName = "Unknown";

bool Printable(uint8_t octet) {
  return octet >= 0x20 && octet <= 0x7E;
}

} // namespace

// Negative values, values past the table and null entries that mark gaps all give Unknown, so a
// caller can pass a decoded value unchecked.
std::string_view NameOf(std::span<const char* const> names, int32_t value) {
  if (value < 0 || static_cast<size_t>(value) >= names.size())
    return kUnknownName;
  const char* name = names[static_cast<size_t>(value)];
  return name ? std::string_view(name) : kUnknownName;
}

// At least two digits: 5 gives 05 and 300 gives 12C. A 32-bit value needs eight digits at most, so
// the buffer suffices.
void BerDump::AppendHex(std::string& out, uint32_t value) {
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "%02X", value);
  out.append(buf, static_cast<size_t>(n));
}

// Below 80 hex the first octet is the length itself. Otherwise its low seven bits count the length
// octets that follow: 82 01 2C gives length 300 in 3 octets. The first octet is included in that
// count.
BerLength BerDump::ReadBerLength(int64_t pos) const {
  const uint8_t first = Octet(pos);
  if (first < 0x80)
    return {first, 1};
  if (first == 0x80)
    return {IndefiniteLength(pos + 1), 1};
  const int64_t j = first & 0x7F;
  uint32_t length = 0;
  for (int64_t k = 1; k <= j; ++k)
    length = (length << 8) | Octet(pos + k);
  return {length, 1 + j};
}

// The indefinite form: the content runs through its end-of-contents octets
// (00 00 at its own nesting level), or to the end of the line without them.
uint32_t BerDump::IndefiniteLength(int64_t contentPos) const {
  // Example: content 04 01 41 00 00 skips three octets for the inner element, then meets 00 00 at
  // nesting 0 and returns 5, the closing octets included. Each round moves q by at least two, so
  // the loop ends.
  int64_t q = contentPos;
  int64_t nesting = 0;
  while (q + 1 < count_) {
    const uint8_t tag = Octet(q);
    const uint8_t len = Octet(q + 1);
    if (tag == 0 && len == 0) {
      if (nesting == 0)
        return static_cast<uint32_t>(q + 2 - contentPos);
      --nesting;
      q += 2;
    } else if (len == 0x80) {
      ++nesting;
      q += 2;
    } else {
      // This length is not 80 hex, so the call cannot come back into IndefiniteLength; nested
      // indefinite forms are counted in nesting instead.
      const BerLength inner = ReadBerLength(q + 1);
      q += 1 + inner.lengthOctets + static_cast<int64_t>(inner.length);
    }
  }
  return contentPos < count_ ? static_cast<uint32_t>(count_ - contentPos) : 0;
}

BerElement BerDump::Element(int64_t pos) const {
  BerElement e;
  e.pos = pos;
  e.tag = Octet(pos);
  const BerLength len = ReadBerLength(pos + 1);
  e.lengthOctets = len.lengthOctets;
  e.length = len.length;
  e.content = pos + 1 + len.lengthOctets;
  const int64_t present = count_ > e.content ? count_ - e.content : 0;
  // length keeps the encoded value while available is capped by what is there: length 10 with 4
  // octets left gives 4, and a content start past the end gives 0.
  e.available = std::min<int64_t>(present, e.length);
  return e;
}

// The most significant octet comes first: 01 2C gives 300. Empty content gives 0, and of more than
// four octets only the last four remain.
int32_t BerDump::Value(const BerElement& e) const {
  uint32_t value = 0;
  for (int64_t i = 0; i < e.available; ++i)
    value = (value << 8) | Octet(e.content + i);
  return static_cast<int32_t>(value);
}

void BerDump::LabelLine(std::string_view label, int depth) {
  Indent(depth);
  out_.append(label).append(":\n");
}

// Ends with the indent of the content line, so callers append octets directly.
void BerDump::DumpHeader(std::string_view label, int depth, const BerElement& e) {
  Indent(depth);
  out_.append(label).append(": ");
  AppendHex(out_, e.tag);
  out_.append(", Len: ");
  AppendHex(out_, e.length);
  out_.append("\n");
  Indent(depth + 1);
}

void BerDump::DumpEnd(int64_t written) {
  out_.append(written % 16 == 15 ? "\n" : "\n\n");
}

int64_t BerDump::DumpElementHex(std::string_view label, int depth, int64_t pos) {
  const BerElement e = Element(pos);
  DumpHeader(label, depth, e);
  for (int64_t i = 0; i < e.available; ++i) {
    AppendHex(out_, Octet(e.content + i));
    out_.push_back(' ');
    if (i % 16 == 15) {
      out_.push_back('\n');
      Indent(depth + 1);
    }
  }
  DumpEnd(e.available);
  return e.size();
}

// Printable runs are quoted and other octets written in hex: 41 42 00 43 becomes "AB"00 "C".
// quoted tells whether a quote is still open.
int64_t BerDump::DumpElementText(std::string_view label, int depth, int64_t pos) {
  const BerElement e = Element(pos);
  DumpHeader(label, depth, e);
  bool quoted = false;
  for (int64_t i = 0; i < e.available; ++i) {
    const uint8_t octet = Octet(e.content + i);
    if (Printable(octet)) {
      if (!quoted)
        out_.push_back('"');
      quoted = true;
      out_.push_back(static_cast<char>(octet));
    } else {
      if (quoted)
        out_.push_back('"');
      quoted = false;
      AppendHex(out_, octet);
      out_.push_back(' ');
    }
    if (i % 16 == 15) {
      // An open quote is closed before the line break after 16 octets, and the next printable
      // octet opens a new one.
      if (quoted)
        out_.push_back('"');
      quoted = false;
      out_.push_back('\n');
      Indent(depth + 1);
    }
  }
  if (quoted)
    out_.push_back('"');
  DumpEnd(e.available);
  return e.size();
}

int64_t BerDump::PrintIntegerField(std::string_view label, int depth, int64_t pos) {
  const BerElement e = Element(pos);
  Indent(depth);
  out_.append(label).append(": ").append(std::to_string(Value(e))).append("\n");
  return e.size();
}

// The number follows the name in brackets, so an unknown value can still be identified, as in
// Unknown(9).
int64_t BerDump::PrintEnumField(std::string_view label, int depth, int64_t pos,
                                std::span<const char* const> names) {
  const BerElement e = Element(pos);
  const int32_t value = Value(e);
  Indent(depth);
  out_.append(label).append(": ").append(NameOf(names, value));
  out_.append("(").append(std::to_string(value)).append(")\n");
  return e.size();
}

// Tag t0 means the element itself holds the text; t1 means it wraps another element, which is
// printed instead. With another tag the inner element is dumped in hex under an Invalid label. All
// branches return the size of the outer element, not the inner one.
int64_t BerDump::CheckTextElement(std::string_view label, int depth, int64_t pos, TagPair pair) {
  const BerElement e = Element(pos);
  if (e.tag == pair.t0)
    return DumpElementText(label, depth, pos);
  if (e.tag == pair.t1) {
    DumpElementText(label, depth, e.content);
    return e.size();
  }
  std::string invalid = "Invalid ";
  invalid.append(label);
  DumpElementHex(invalid, depth, e.content);
  return e.size();
}

} // namespace sorvane::qsigtool
