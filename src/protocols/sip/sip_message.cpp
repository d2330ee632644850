#include "protocols/sip/sip_message.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/byte_scan.h"
#include "core/debug_log.h"
#include "core/message_text.h"
#include "core/no_inline.h"
#include "core/pick_lists.h"
#include "core/regex.h"
#include "core/text.h"
#include "protocols/sip/sip_maps.h"
#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

namespace {

constexpr std::string_view kRemoteCcType = "application/x-cisco-remotecc-request+xml";
constexpr std::string_view kZeroSessionId = "00000000000000000000000000000000";

// Line ends normalised in place as NormaliseInto (below) does: the text only
// shrinks.
void NormaliseLineEnds(std::string& text) {
  const size_t first = text.find('\r');
  if (first == npos)
    return;
  char* const base = text.data();
  const char* p = base + first;
  const char* const end = base + text.size();
  char* out = base + first;
  while (p < end) {
    if (*p != '\r') {
      const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
      const char* stop = cr ? cr : end;
      std::memmove(out, p, static_cast<size_t>(stop - p));
      out += stop - p;
      p = stop;
      continue;
    }
    p += (p + 1 < end && p[1] == '\r') ? 2 : 1; // a doubled CR counts once
    if (p < end && *p == '\n')
      ++p;
    *out++ = '\n';
  }
  text.resize(static_cast<size_t>(out - base));
}

// `text` with doubled carriage returns collapsed, then CR LF, CR and LF
// turned into LF, written over `out` in one pass; the runs between carriage
// returns go over whole. The result is never longer than the text.
void NormaliseInto(std::string& out, std::string_view text) {
  out.resize(text.size());
  char* to = out.data();
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
    const char* const stop = cr ? cr : end;
    std::memcpy(to, p, static_cast<size_t>(stop - p));
    to += stop - p;
    if (!cr)
      break;
    p = cr + ((cr + 1 < end && cr[1] == '\r') ? 2 : 1); // a doubled CR counts once
    if (p < end && *p == '\n')
      ++p;
    *to++ = '\n';
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

// One MD5 context per thread, reset for every message, with the digest
// fetched once (an implicit fetch on every reset costs as much as hashing).
class Md5Context {
public:
  Md5Context() : ctx_(EVP_MD_CTX_new()), md_(EVP_MD_fetch(nullptr, "MD5", nullptr)) {}
  ~Md5Context() {
    EVP_MD_free(md_);
    EVP_MD_CTX_free(ctx_);
  }
  Md5Context(const Md5Context&) = delete;
  Md5Context& operator=(const Md5Context&) = delete;
  // The context ready for a new digest; null when OpenSSL could not give one.
  EVP_MD_CTX* Start() const {
    if (!ctx_ || !md_ || EVP_DigestInit_ex(ctx_, md_, nullptr) != 1)
      return nullptr;
    return ctx_;
  }

private:
  EVP_MD_CTX* ctx_;
  EVP_MD* md_;
};

EVP_MD_CTX* StartThreadMd5() {
  thread_local Md5Context context;
  return context.Start();
}

// MD5 of the pieces `feed` passes to its callback, one after the other with
// nothing between; empty when OpenSSL could not give one.
template <typename Feed> std::string Md5Digest(Feed&& feed) {
  EVP_MD_CTX* ctx = StartThreadMd5();
  if (!ctx)
    return {};
  bool ok = true;
  feed([&](std::string_view piece) {
    ok = ok && EVP_DigestUpdate(ctx, piece.data(), piece.size()) == 1;
  });
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(ctx, digest, &length) != 1)
    return {};
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// Calls `f` with each LF-separated line of `text`, the last one included.
template <typename F> void ForEachLine(std::string_view text, F&& f) {
  const char* start = text.data();
  const char* const end = text.data() + text.size();
  ForEachByte(start, end, '\n', [&](const char* lf) {
    f(std::string_view(start, static_cast<size_t>(lf - start)));
    start = lf + 1;
  });
  f(std::string_view(start, static_cast<size_t>(end - start)));
}

// How many bytes of `text` are `c`. Sixteen bytes are compared at a time,
// the matches summed per byte lane (a lane holds up to 255), and the last
// sixteen end at the text's end, of which only the bytes not yet seen
// count; nothing outside the text is read.
size_t CountByte(std::string_view text, char c) {
  const char* const h = text.data();
  const size_t n = text.size();
  size_t count = 0;
  size_t i = 0;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  if (n >= 16) {
    const __m128i wanted = _mm_set1_epi8(c);
    const auto matches = [&](size_t at) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at)), wanted);
    };
    while (n - i >= 16) {
      __m128i lanes = _mm_setzero_si128();
      for (size_t stop = i + 16 * std::min<size_t>((n - i) / 16, 255); i < stop; i += 16)
        lanes = _mm_sub_epi8(lanes, matches(i)); // a match is -1
      const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
      count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
    if (i < n)
      count += static_cast<size_t>(std::popcount(
          static_cast<unsigned>(_mm_movemask_epi8(matches(n - 16))) >> (16 - (n - i))));
    return count;
  }
#endif
  for (; i < n; ++i)
    count += h[i] == c;
  return count;
}

// The text after "tag=" up to the end of the parameter.
std::string_view TagValue(std::string_view rest) {
  size_t e = 0;
  while (e < rest.size() && rest[e] != ';' && rest[e] != '>' && rest[e] != ' ' && rest[e] != '\t')
    ++e;
  return rest.substr(0, e);
}

// What the pattern ([a-f0-9]{32});remote=([a-f0-9]{32}) (letters in any
// case) finds first in a line: the hex runs before and after ";remote=".
bool FindSessionIds(std::string_view line, std::string_view& local, std::string_view& remote) {
  constexpr std::string_view kRemote = ";remote=";
  constexpr size_t kId = 32;
  const auto hexRun = [&](size_t from) {
    for (size_t i = from; i < from + kId; ++i)
      if (!IsHexDigit(line[i]))
        return false;
    return true;
  };
  for (size_t p = FindNoCase(line, kRemote); p != npos; p = FindNoCase(line, kRemote, p + 1)) {
    const size_t after = p + kRemote.size();
    if (p < kId || line.size() - after < kId)
      continue;
    if (hexRun(p - kId) && hexRun(after)) {
      local = line.substr(p - kId, kId);
      remote = line.substr(after, kId);
      return true;
    }
  }
  return false;
}

// What the pattern <?sip:([^@<> :;]*)(@?)([^@<> :;]*)>? (letters in any
// case) finds first in a line. Every part after "sip:" may be empty, so the
// first "sip:" always matches, and each run is taken whole.
struct SipUri {
  bool found = false;
  std::string_view user; // the run after "sip:"
  bool at = false;       // an "@" follows it
  std::string_view host; // the run after the "@"
};

// The bytes that end a run of the pattern's [^@<> :;], by value.
constexpr std::array<bool, 256> kUriStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : std::string_view("@<> :;"))
    stops[static_cast<unsigned char>(c)] = true;
  return stops;
}();

// Calls `accept(i)` for each place i in [from, line.size()) whose byte is
// marked, in order, until one gives true: that place, or npos. A line of
// sixteen bytes or more is read sixteen at a time (`mask16`: bit k set where
// at[k] is marked), the last sixteen ending at the line's end; a shorter one
// byte by byte (`isMarked`). Nothing outside the line is read.
template <typename Mask, typename IsMarked, typename Accept>
size_t FindMarked(std::string_view line, size_t from, Mask&& mask16, IsMarked&& isMarked,
                  Accept&& accept) {
  const char* const h = line.data();
  const size_t n = line.size();
#if defined(SORVANE_BYTE_SCAN_SSE2)
  if (n >= 16) {
    const auto first = [&](unsigned marks, size_t at) {
      for (; marks; marks &= marks - 1)
        if (const size_t i = at + static_cast<size_t>(std::countr_zero(marks)); accept(i))
          return i;
      return npos;
    };
    for (; n - from >= 16; from += 16)
      if (const size_t i = first(mask16(h + from), from); i != npos)
        return i;
    return from < n ? first(mask16(h + n - 16) >> (16 - (n - from)), from) : npos;
  }
#else
  (void)mask16;
#endif
  for (; from < n; ++from)
    if (isMarked(h[from]) && accept(from))
      return from;
  return npos;
}

#if defined(SORVANE_BYTE_SCAN_SSE2)
inline unsigned ByteMask16(const char* at, char c) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}
#endif

// The first place from `from` on of a byte `c` that `accept` takes; npos
// when none.
template <typename Accept>
size_t FindByte(std::string_view line, size_t from, char c, Accept&& accept) {
  return FindMarked(
      line, from,
      [c](const char* at) {
#if defined(SORVANE_BYTE_SCAN_SSE2)
        return ByteMask16(at, c);
#else
        (void)at;
        return 0u;
#endif
      },
      [c](char b) { return b == c; }, accept);
}

// The end of the run of [^@<> :;] from `from` on.
size_t UriRunEnd(std::string_view line, size_t from) {
  const size_t end = FindMarked(
      line, from,
      [](const char* at) {
#if defined(SORVANE_BYTE_SCAN_SSE2)
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_or_si128(is('@'), is('<')), is('>')),
                                           _mm_or_si128(_mm_or_si128(is(' '), is(':')), is(';')));
        return static_cast<unsigned>(_mm_movemask_epi8(stops));
#else
        (void)at;
        return 0u;
#endif
      },
      [](char c) { return kUriStops[static_cast<unsigned char>(c)]; }, [](size_t) { return true; });
  return end == npos ? line.size() : end;
}

// Whether the three bytes before `p` read "sip" in any case.
bool SipBefore(std::string_view line, size_t p) {
  return p >= 3 && ToLowerAscii(line[p - 3]) == 's' && ToLowerAscii(line[p - 2]) == 'i' &&
         ToLowerAscii(line[p - 1]) == 'p';
}

SipUri FindSipUri(std::string_view line) {
  SipUri uri;
  // Each "sip:" ends at a colon: the first colon after "sip" is the match.
  const size_t colon = FindByte(line, 0, ':', [&](size_t c) { return SipBefore(line, c); });
  if (colon == npos)
    return uri;
  uri.found = true;
  const size_t userEnd = UriRunEnd(line, colon + 1);
  uri.user = line.substr(colon + 1, userEnd - colon - 1);
  uri.at = userEnd < line.size() && line[userEnd] == '@';
  if (uri.at)
    uri.host = line.substr(userEnd + 1, UriRunEnd(line, userEnd + 1) - userEnd - 1);
  return uri;
}

// Where "tag=" first stands in the line (letters in any case when `anyCase`);
// npos when nowhere. Each match ends at its own "=".
size_t FindTag(std::string_view line, bool anyCase) {
  const size_t equals = FindByte(line, 0, '=', [&](size_t e) {
    if (e < 3)
      return false;
    const char* const t = line.data() + e - 3;
    return anyCase
               ? ToLowerAscii(t[0]) == 't' && ToLowerAscii(t[1]) == 'a' && ToLowerAscii(t[2]) == 'g'
               : t[0] == 't' && t[1] == 'a' && t[2] == 'g';
  });
  return equals == npos ? npos : equals - 3;
}

bool EqualsNoCase3(std::string_view line, size_t p, std::string_view word) {
  return ToLowerAscii(line[p]) == word[0] && ToLowerAscii(line[p + 1]) == word[1] &&
         ToLowerAscii(line[p + 2]) == word[2];
}

// The first ";" or ":" from `from` on; the line's size when none.
size_t HostEnd(std::string_view line, size_t from) {
  const size_t end = FindMarked(
      line, from,
      [](const char* at) {
#if defined(SORVANE_BYTE_SCAN_SSE2)
        return ByteMask16(at, ';') | ByteMask16(at, ':');
#else
        (void)at;
        return 0u;
#endif
      },
      [](char c) { return c == ';' || c == ':'; }, [](size_t) { return true; });
  return end == npos ? line.size() : end;
}

// Calls `f(c)` for each colon c of the line whose byte before is "q", "Q"
// or "d", in order: where "CSeq:" (any case) or "Cisco-Guid:" may end. Each
// colon is tested with its byte before, sixteen at a time (the last sixteen
// ending at the line's end); nothing outside the line is read.
template <typename F> void ForEachNamedColon(std::string_view line, F&& f) {
  const char* const h = line.data();
  const size_t n = line.size();
  size_t from = 1; // a colon needs a byte before it
#if defined(SORVANE_BYTE_SCAN_SSE2)
  if (n > 16) {
    const auto marks = [&](size_t at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at - 1));
      const __m128i lower = _mm_or_si128(before, _mm_set1_epi8(0x20));
      const __m128i named = _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('q')),
                                         _mm_cmpeq_epi8(before, _mm_set1_epi8('d')));
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':')), named)));
    };
    for (; n - from >= 16; from += 16)
      for (unsigned found = marks(from); found; found &= found - 1)
        f(from + static_cast<size_t>(std::countr_zero(found)));
    if (from < n)
      for (unsigned found = marks(n - 16) >> (16 - (n - from)); found; found &= found - 1)
        f(from + static_cast<size_t>(std::countr_zero(found)));
    return;
  }
#endif
  for (; from < n; ++from)
    if (h[from] == ':' && (ToLowerAscii(h[from - 1]) == 'q' || h[from - 1] == 'd'))
      f(from);
}

// Group 2 of SIP\/2.0\/(TCP|UDP) ([^;:]+) (letters in any case, "." any byte
// but LF) at its first match; empty when none.
std::string_view FindViaHost(std::string_view line) {
  std::string_view host;
  FindByte(line, 0, '/', [&](size_t slash) {
    const size_t p = slash - 3; // the match starts at "SIP/"
    if (!SipBefore(line, slash) || line.size() - p < 13)
      return false;
    if (line[p + 4] != '2' || line[p + 5] == '\n' || line[p + 6] != '0' || line[p + 7] != '/')
      return false;
    if (!EqualsNoCase3(line, p + 8, "tcp") && !EqualsNoCase3(line, p + 8, "udp"))
      return false;
    if (line[p + 11] != ' ')
      return false;
    const size_t e = HostEnd(line, p + 12);
    if (e == p + 12)
      return false;
    host = line.substr(p + 12, e - p - 12);
    return true;
  });
  return host;
}

// Host part of a start line or a From, To or Via line, in the line; empty
// when none. `lineUri`, when given, is FindSipUri of the whole line.
std::string_view HeaderHost(std::string_view line, const SipUri* lineUri = nullptr) {
  std::string_view kept = line;
  const size_t comma = line.find(',');
  if (comma != npos) {
    const std::string_view first = line.substr(0, comma);
    const size_t quotes = static_cast<size_t>(std::count(first.begin(), first.end(), '"'));
    if (quotes != 1)
      kept = first;
  }
  std::string_view candidate;
  if (const SipUri uri = lineUri && kept.size() == line.size() ? *lineUri : FindSipUri(kept);
      uri.found)
    candidate = uri.at ? uri.host : uri.user;
  else
    candidate = FindViaHost(kept);
  if (!candidate.empty())
    return candidate;

  // Plain searches: the text after "@", after the blank that follows
  // "SIP/2.0", or after "<sip:".
  size_t p = kept.find('@'); // 0-based; the host starts after it
  if (p == npos) {
    const size_t v = kept.find("SIP/2.0");
    if (v != npos) {
      p = kept.find(' ', v);
    } else {
      p = kept.find("<sip:");
      if (p != npos)
        p += 4;
    }
  }
  // Nothing to anchor the host on: no address.
  if (p == npos)
    return {};
  const size_t s = p + 1;
  size_t e = kept.find(' ', s);
  if (e == npos)
    e = std::min(kept.find('>', s), kept.find(';', s));
  if (e == npos)
    return {};
  std::string_view host = kept.substr(s, e - s);
  const size_t colon = host.find(':');
  if (colon != npos)
    host = host.substr(0, colon);
  return host;
}

// User part of the line's SIP URI, in the line; empty when none.
std::string_view UriUser(std::string_view line) {
  const SipUri uri = FindSipUri(line);
  return uri.found && uri.at ? uri.user : std::string_view();
}

// LeadingNumber of the text, as its bits: the overflow test is made only
// past eighteen digits, which no fewer can reach.
uint64_t GuidNumber(std::string_view s) {
  const std::string_view t = TrimLeft(s);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
    neg = t[i] == '-';
    ++i;
  }
  const size_t sure = std::min(t.size(), i + 18);
  uint64_t v = 0;
  // Eight digits at a time while eight bytes are all digits: each byte's
  // digit, then pairs, fours and the eight joined by multiplying.
  for (uint64_t w; std::endian::native == std::endian::little && sure - i >= 8; i += 8) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    std::memcpy(&w, t.data() + i, 8);
    const uint64_t digits = w - '0' * kOnes;
    // Every byte from '0' to '9': its high half is 3, and stays 3 with 6 added.
    if (((w & 0xF0F0F0F0F0F0F0F0ull) | ((w + 6 * kOnes) & 0xF0F0F0F0F0F0F0F0ull) >> 4) !=
        0x3333333333333333ull)
      break;
    uint64_t x = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFull;
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
    x = (x * 10000 + (x >> 32)) & 0xFFFFFFFFull;
    v = v * 100000000 + x;
  }
  for (; i < sure && IsDigit(t[i]); ++i)
    v = v * 10 + static_cast<uint64_t>(t[i] - '0');
  if (i < t.size() && IsDigit(t[i]))
    return static_cast<uint64_t>(LeadingNumber(s)); // a nineteenth digit
  return neg ? 0 - v : v;
}

// `v` in upper-case hex at `out`, zero-padded to eight digits at least;
// gives the digits written (at most sixteen). A value of 32 bits is written
// eight digits at once: each nibble spread to its own byte, then turned to
// its digit.
size_t WriteHex8(char* out, uint64_t v) {
  if (v > UINT32_MAX || std::endian::native != std::endian::little) {
    // Written from the last digit: past the number's own digits the value
    // is 0, which writes the padding.
    const size_t width = std::max<size_t>(8, (static_cast<size_t>(std::bit_width(v)) + 3) / 4);
    for (size_t j = width; j-- > 0; v >>= 4)
      out[j] = "0123456789ABCDEF"[v & 0xF];
    return width;
  }
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  // Halves, bytes, then nibbles swapped apart: the first digit's nibble
  // ends in the lowest byte, the first written.
  constexpr uint64_t kHalf = 0x000000000000FFFFull;
  constexpr uint64_t kByte = 0x000000FF000000FFull;
  constexpr uint64_t kNibble = 0x000F000F000F000Full;
  uint64_t x = ((v >> 16) & kHalf) | ((v & kHalf) << 32);
  x = ((x >> 8) & kByte) | ((x & kByte) << 16);
  x = ((x >> 4) & kNibble) | ((x & kNibble) << 8);
  // Bytes of 10 and more become letters: 7 more than a digit would be.
  const uint64_t letters = ((x + 6 * kOnes) >> 4) & kOnes;
  x += '0' * kOnes + letters * 7;
  std::memcpy(out, &x, 8);
  return 8;
}

// Whether the line contains "SIP/2.0": where a start line holds it, at its
// end (a request) or its start (a response), is looked at first.
bool HoldsSipVersion(std::string_view line) {
  constexpr std::string_view kVersion = "SIP/2.0";
  return line.ends_with(kVersion) || line.starts_with(kVersion) || Contains(line, kVersion);
}

// The analysis id of a Cisco-Guid: its four numbers, between three dashes
// before any "@", each in upper-case hex of eight digits at least, written
// at `out` (room for 64); its length, 0 when the Guid has another shape.
// Apart from the header scan, which stays small enough to keep its own
// helpers inline.
SORVANE_NOINLINE size_t WriteAnalysisId(std::string_view guid, char* out) {
  // The dashes and the "@" found in one pass, up to a fourth dash.
  size_t dashes[4] = {};
  size_t dashCount = 0;
  const size_t at = FindMarked(
      guid, 0,
      [](const char* p) {
#if defined(SORVANE_BYTE_SCAN_SSE2)
        return ByteMask16(p, '-') | ByteMask16(p, '@');
#else
        (void)p;
        return 0u;
#endif
      },
      [](char c) { return c == '-' || c == '@'; },
      [&](size_t i) {
        if (guid[i] == '@')
          return true;
        dashes[dashCount++] = i;
        return dashCount == 4; // one too many: no need to read on
      });
  if (dashCount != 3)
    return 0;
  dashes[3] = std::min(at, guid.size());
  size_t length = 0;
  for (size_t k = 0, from = 0; k < 4; from = dashes[k++] + 1)
    length += WriteHex8(out + length, GuidNumber(guid.substr(from, dashes[k] - from)));
  return length;
}

// The fields a dialog's messages repeat, as the thread's last message got
// them: a text that repeats is taken again after one compare, not hashed
// and looked up.
struct LastFields {
  LastInterned callId, ciscoGuid, contentType, cSeqNum, cSeqMethod;
  LastInterned deviceTag, fromUser, toUser, toTag, viaHost;
  // The analysis id made last, from the Guid interned at `guid` in the pool
  // of `guidSerial`: the id follows from the Guid alone.
  uint64_t guidSerial = ~uint64_t{0};
  const char* guid = nullptr;
  InternedText analysisId;
};
thread_local LastFields lastFields;

// The CSeq's number and method from its line: two words with one blank
// between them, between the first colon (the line has one) and the next.
// Apart from the header scan, as WriteAnalysisId.
SORVANE_NOINLINE void ReadCSeq(std::string_view line, InternedText& number, InternedText& method,
                               LastFields& last, uint64_t serial) {
  // The line is short: its colons and blanks are looked for byte by byte,
  // which costs less than a call to memchr for each.
  const char* const end = line.data() + line.size();
  const auto find = [end](const char* p, char c) {
    while (p != end && *p != c)
      ++p;
    return p;
  };
  const char* const first = find(line.data(), ':');
  const char* const from = first == end ? line.data() : first + 1;
  const std::string_view value = Trim(std::string_view(from, find(from, ':') - from));
  const char* const vEnd = value.data() + value.size();
  const char* blank = value.data();
  while (blank != vEnd && *blank != ' ')
    ++blank;
  if (blank == vEnd)
    return;
  const char* other = blank + 1;
  while (other != vEnd && *other != ' ')
    ++other;
  if (other == vEnd) {
    number = last.cSeqNum.Get(std::string_view(value.data(), blank - value.data()), serial);
    method = last.cSeqMethod.Get(std::string_view(blank + 1, vEnd - blank - 1), serial);
  }
}

// The line from its byte `n` on (0-based), as Mid(line, n + 1) gives it.
inline std::string_view From(std::string_view line, size_t n) {
  return line.substr(std::min(n, line.size()));
}

// A header name matched at a line's start, letter case ignored as
// EqualsNoCase ignores it. The name is kept folded to small letters a word
// at a time: a line of eight bytes or more is told by one or two folded
// words, not byte by byte.
class HeaderName {
public:
  constexpr explicit HeaderName(std::string_view name) : name_(name) {
    const auto lower = [](char c) {
      return uint64_t{static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c)};
    };
    for (size_t i = 0; i < name.size() && i < 8; ++i) {
      head_ |= lower(name[i]) << (8 * i);
      headMask_ |= uint64_t{0xFF} << (8 * i);
    }
    if (name.size() > 8)
      for (size_t i = 0; i < 8; ++i)
        tail_ |= lower(name[name.size() - 8 + i]) << (8 * i);
  }
  // Whether `line` starts with the name. The words read lie in the line:
  // its first eight bytes, and the eight that end the name when longer.
  bool Starts(std::string_view line) const {
    const size_t n = name_.size();
    if (line.size() < 8 || std::endian::native != std::endian::little)
      return StartsByBytes(line);
    if (line.size() < n)
      return false;
    const auto word = [&](size_t at) {
      uint64_t w;
      std::memcpy(&w, line.data() + at, 8);
      return FoldAsciiWord(w);
    };
    if ((word(0) & headMask_) != head_)
      return false;
    return n <= 8 || word(n - 8) == tail_;
  }

private:
  // Short lines, byte by byte: apart, so that Starts stays small enough to
  // be made inline.
  SORVANE_NOINLINE bool StartsByBytes(std::string_view line) const {
    return line.size() >= name_.size() && EqualsNoCase(line.substr(0, name_.size()), name_);
  }

  std::string_view name_;
  uint64_t head_ = 0;     // bytes [0, 8) of the name, small letters
  uint64_t headMask_ = 0; // of the bytes the name has there
  uint64_t tail_ = 0;     // bytes [size - 8, size), past eight bytes
};

constexpr HeaderName kFromName("From:"), kFromShort("f:"), kFromShortBlank("f: ");
constexpr HeaderName kToName("To:"), kToShort("t:"), kToShortBlank("t: ");
constexpr HeaderName kViaName("Via:"), kViaShort("v:"), kViaShortBlank("v: ");
constexpr HeaderName kCallIdName("Call-ID:"), kCallIdShort("i:");
constexpr HeaderName kContentTypeName("Content-Type:");
constexpr HeaderName kSessionName("Session-ID:"), kSessionNameBlank("Session-ID: ");

bool IsIn(std::string_view direction) {
  return EqualsNoCase(direction, "In");
}
bool IsOut(std::string_view direction) {
  return EqualsNoCase(direction, "Out");
}

} // namespace

// --- constructors ---

const SIPMessage::RareFields& SIPMessage::Rare() const {
  static const RareFields kNone;
  return rare_ ? *rare_ : kNone;
}

SIPMessage::RareFields& SIPMessage::RareToFill() {
  if (!rare_)
    rare_ = std::make_unique<RareFields>();
  return *rare_;
}

SIPMessage::SIPMessage(DebugLog& log, SipWrappedText wrapped) {
  msgType = kMsgTypeSIP;
  SipFlavourInput s(log);
  s.time = wrapped.time;
  s.iosElement = wrapped.iosElement;
  s.pcapHeader = wrapped.pcapHeader;
  NormaliseLineEnds(wrapped.text);
  s.text = std::move(wrapped.text);
  s.deviceIp.assign(wrapped.deviceIp);
  ParseTraceFlavour(wrapped.flavours, s);

  if (s.lineCount > 2) {
    for (size_t i = s.startIndex; i < s.lineCount; ++i) {
      if (HoldsSipVersion(s.lines[i])) {
        s.startIndex = i;
        break;
      }
    }
    ReadStartLine(s.lines[s.startIndex]);
  } else if (s.startLineFirst && s.lineCount > 0 && HoldsSipVersion(s.lines[0])) {
    ReadStartLine(s.lines[0]);
  }
  ComputeHash(s);
  std::string toHost;
  ScanHeaders(s, false, toHost);
  TakeText(s);
  CompleteAddresses(s, toHost);
}

SIPMessage::SIPMessage(DebugLog& log, const SipSplitText& split) {
  msgType = kMsgTypeSIP;
  SipFlavourInput s(log);
  // Written into the room the text placed before left.
  s.text = TakeTextRoom();
  NormaliseInto(s.text, split.text);
  usingGlobalGmtOffset = false;
  SetIosEventTimestamp(static_cast<uint64_t>(split.epochMsec));
  const bool trimmed = s.SplitTrimmed();
  if (EqualsNoCase(split.rxTx, "RX")) {
    direction = "In";
    ipAddress.assign(split.sourceIp);
    nodeId.assign(split.destinationIp);
  } else if (EqualsNoCase(split.rxTx, "TX")) {
    direction = "Out";
    ipAddress.assign(split.destinationIp);
    nodeId.assign(split.sourceIp);
  }
  if (s.lineCount > 0)
    ReadStartLine(s.lines[0]);
  // The lines hashed are all the text's own lines, each as it is or, where
  // any was trimmed, trimmed: the digest is made from the text when asked.
  if (s.text.size() <= UINT32_MAX) {
    hashTrimmed_ = trimmed;
    hashFrom_ = 0;
    hashTo_ = static_cast<uint32_t>(s.text.size());
    SetMsgHashPending();
  } else {
    ComputeHash(s);
  }
  std::string toHost;
  ScanHeaders(s, true, toHost);
  TakeText(s);
  if (nodeId.empty()) {
    if (IsIn(direction))
      nodeId = isRequest ? InternedText(toHost) : viaHeaderIp;
    else if (IsOut(direction))
      nodeId = isRequest ? viaHeaderIp : InternedText(toHost);
  }
}

// --- trace flavours ---

void SIPMessage::ParseTraceFlavour(const SipFlavourTable& flavours, SipFlavourInput& s) {
  if (const SipTraceFlavour* flavour = flavours.Find(s.text, s))
    flavour->apply(*this, s);
  else
    ApplyPlainSip(*this, s);
  if (s.lineCount > 2)
    s.startIndex = StartsWith(s.lines[1], "[") ? 2 : s.headerLine;
}

void SIPMessage::TakeText(SipFlavourInput& s) {
  if (!textReplaced_)
    msgText = std::move(s.text);
}

// --- start line, hash and headers ---

void SIPMessage::ReadStartLine(std::string_view line) {
  const size_t sp = line.find(' ');
  const std::string_view first = sp == npos ? std::string_view() : line.substr(0, sp);
  if (EqualsNoCase(first, "SIP/2.0")) {
    messageName.assign(line.substr(sp + 1));
    isRequest = false;
  } else {
    messageName.assign(first);
    isRequest = true;
  }
}

void SIPMessage::ComputeHash(const SipFlavourInput& s) {
  if (HashLinesRecur(s)) {
    SetMsgHashPending();
    return;
  }
  SetMsgHash(Md5Digest([&](auto&& update) {
    for (size_t i = s.startIndex; i < s.lineCount; ++i)
      update(s.lines[i]);
  }));
}

bool SIPMessage::HashLinesRecur(const SipFlavourInput& s) {
  if (s.startIndex >= s.lineCount) {
    if (msgText.size() > UINT32_MAX)
      return false;
    hashFrom_ = hashTo_ = 0; // one empty line: nothing to digest
    return true;
  }
  const auto at = [](const char* p) { return reinterpret_cast<uintptr_t>(p); };
  const std::string_view first = s.lines[s.startIndex];
  const std::string_view last = s.lines[s.lineCount - 1];
  const auto holdsLines = [&](std::string_view text) {
    const uintptr_t begin = at(text.data()), end = begin + text.size();
    return at(first.data()) >= begin && at(first.data()) <= end &&
           at(last.data()) >= at(first.data()) && at(last.data()) + last.size() <= end;
  };
  // The lines are found in the unwrapped text; the message keeps that text,
  // or a text a flavour set that ends with it as whole lines (a heading put
  // in front): then they stand `base` bytes further on. A flavour that
  // rebuilt the text from the lines leaves them in that text.
  std::string_view text = s.text;
  size_t base = 0;
  if (textReplaced_) {
    const std::string_view kept = msgText.view();
    if (holdsLines(kept)) {
      text = kept;
    } else {
      if (kept.size() < text.size())
        return false;
      base = kept.size() - text.size();
      if ((base > 0 && kept[base - 1] != '\n') || kept.substr(base) != text)
        return false;
    }
  }
  if (base + text.size() > UINT32_MAX || !holdsLines(text))
    return false;
  // The whole lines of the text that hold the first and the last line hashed.
  const uintptr_t begin = at(text.data());
  const size_t from = at(first.data()) - begin;
  const size_t lineStart = from == 0 ? 0 : text.rfind('\n', from - 1) + 1; // npos + 1 is 0
  size_t lineEnd = text.find('\n', at(last.data()) + last.size() - begin);
  if (lineEnd == npos)
    lineEnd = text.size();
  // Lines that stand one after the other in the text, each ended by an LF,
  // with no other LF among them, are its lines as they are.
  if (lineStart == from && lineEnd == at(last.data()) + last.size() - begin) {
    // The first line starts in the text, so each line that follows the one
    // before does too.
    const uintptr_t textEnd = begin + text.size();
    const std::string_view* line = &s.lines[s.startIndex];
    const std::string_view* const lastLine = &s.lines[s.lineCount - 1];
    for (; line != lastLine; ++line) {
      const uintptr_t end = at(line->data()) + line->size();
      if (end >= textEnd || at(line[1].data()) != end + 1 || text[end - begin] != '\n')
        break;
    }
    if (line == lastLine) {
      // Lines that run so over the whole text of the split that made them,
      // as many as it made, leave each line end of the text between two of
      // them: counting the line ends again is not needed.
      const auto splitAsItStands = [&] {
        const SipFlavourInput::SplitStamp& split = s.split;
        if (text.data() != split.text || text.size() != split.size || s.lineCount != split.lines ||
            lineEnd != text.size() || s.lines[0].data() != text.data())
          return false;
        for (size_t k = 0; k < s.startIndex; ++k) {
          const uintptr_t end = at(s.lines[k].data()) + s.lines[k].size();
          if (end >= textEnd || at(s.lines[k + 1].data()) != end + 1 || text[end - begin] != '\n')
            return false;
        }
        return true;
      };
      const size_t lineEnds = splitAsItStands()
                                  ? s.lineCount - 1 - s.startIndex
                                  : CountByte(text.substr(lineStart, lineEnd - lineStart), '\n');
      if (lineEnds + 1 == s.lineCount - s.startIndex) {
        hashTrimmed_ = false;
        hashFrom_ = static_cast<uint32_t>(base + lineStart);
        hashTo_ = static_cast<uint32_t>(base + lineEnd);
        return true;
      }
    }
  }
  // Those lines, as they are or trimmed, must be the ones hashed.
  size_t i = s.startIndex;
  bool asTheyAre = true, trimmed = true;
  ForEachLine(text.substr(lineStart, lineEnd - lineStart), [&](std::string_view line) {
    if (i >= s.lineCount) {
      asTheyAre = trimmed = false;
      return;
    }
    const std::string_view want = s.lines[i++];
    // The same view is the same text; a line with no blank at either end
    // is its own trim.
    const bool same = (line.data() == want.data() && line.size() == want.size()) || line == want;
    asTheyAre = asTheyAre && same;
    if (trimmed && !(same && (line.empty() || (!IsSpace(line.front()) && !IsSpace(line.back())))))
      trimmed = Trim(line) == want;
  });
  if (i != s.lineCount || !(asTheyAre || trimmed))
    return false;
  hashTrimmed_ = !asTheyAre;
  hashFrom_ = static_cast<uint32_t>(base + lineStart);
  hashTo_ = static_cast<uint32_t>(base + lineEnd);
  return true;
}

std::string SIPMessage::ComputeMsgHash() const {
  const std::string_view lines = std::string_view(msgText).substr(hashFrom_, hashTo_ - hashFrom_);
  return Md5Digest([&](auto&& update) {
    ForEachLine(lines, [&](std::string_view line) { update(hashTrimmed_ ? Trim(line) : line); });
  });
}

void SIPMessage::ScanHeaders(const SipFlavourInput& s, bool preSplit, std::string& toHost) {
  static const Regex callIdElement(R"(<callid>(.*)</callid>)");
  static const Searcher callIdTag("<callid>", true);
  constexpr std::string_view kGuidName = "Cisco-Guid";

  bool fromDone = false, toDone = false, viaDone = false, callIdDone = false;
  bool contentTypeFound = false, contentTypeDone = false, guidDone = false, cseqDone = false;
  bool sessionDone = false;
  const HeaderName& sessionName = preSplit ? kSessionName : kSessionNameBlank;
  const auto readSession = [&](std::string_view line) {
    std::string_view local, remote;
    if (FindSessionIds(line, local, remote)) {
      if (!local.empty() || !remote.empty()) {
        RareFields& rare = RareToFill();
        rare.sessionIdLocal.assign(local);
        rare.sessionIdRemote.assign(remote);
      }
    }
  };
  bool guidFound = false;
  bool contentTypeLine = false; // this line gave the Content-Type
  LastFields& last = lastFields;
  const uint64_t serial = CurrentInternSerial();

  // Every header is read from the first line that qualifies for it; header
  // names are matched at the line start, in long and compact form, so the
  // line's first letter picks the names worth testing. The walk ends once
  // every header is read.
  for (size_t i = 0; i < s.lineCount; ++i) {
    const std::string_view line = s.lines[i];
    switch (line.empty() ? '\0' : ToLowerAscii(line[0])) {
    case 'f':
      if (!fromDone &&
          (kFromName.Starts(line) || (preSplit ? kFromShortBlank : kFromShort).Starts(line))) {
        fromDone = true;
        fromHeaderUser = last.fromUser.Get(UriUser(line), serial);
        const size_t p = FindTag(line, false);
        if (p != npos)
          deviceTag = last.deviceTag.Get(TagValue(line.substr(p + 4)), serial);
      }
      break;
    case 't':
      if (!toDone && (kToName.Starts(line) || ((preSplit ? kToShortBlank : kToShort).Starts(line) &&
                                               !ContainsNoCase(line, "t: //")))) {
        toDone = true;
        const SipUri uri = FindSipUri(line);
        toHost = HeaderHost(line, &uri);
        toHeaderUser = last.toUser.Get(uri.found && uri.at ? uri.user : std::string_view(), serial);
        const size_t p = FindTag(line, true);
        if (p != npos)
          toTag = last.toTag.Get(TagValue(line.substr(p + 4)), serial);
      }
      break;
    case 'v':
      if (!viaDone &&
          (kViaName.Starts(line) || (preSplit ? kViaShortBlank : kViaShort).Starts(line))) {
        viaDone = true;
        viaHeaderIp = last.viaHost.Get(HeaderHost(line), serial);
      }
      break;
    case 'c':
      if (!callIdDone) {
        if (kCallIdName.Starts(line)) {
          // The value after one blank, if any.
          callIdDone = true;
          callId = last.callId.Get(From(line, line.size() > 8 && line[8] == ' ' ? 9 : 8), serial);
        }
      }
      if (!contentTypeDone && !contentTypeFound) {
        // After the name and a blank; with no blank, only in a text split
        // before.
        const bool named = kContentTypeName.Starts(line);
        const bool blank = named && line.size() > 13 && line[13] == ' ';
        if (blank || (named && preSplit)) {
          contentTypeFound = true;
          contentType = last.contentType.Get(From(line, blank ? 14 : 13), serial);
          if (!EqualsNoCase(contentType, kRemoteCcType))
            contentTypeDone = true;
          contentTypeLine = true;
        }
      }
      break;
    case 'i':
      if (!callIdDone) {
        // After the name and a blank; with no blank, only in a text split
        // here.
        const bool named = kCallIdShort.Starts(line);
        const bool blank = named && line.size() > 2 && line[2] == ' ';
        if (blank || (named && !preSplit)) {
          callIdDone = true;
          callId = last.callId.Get(From(line, blank ? 3 : 2), serial);
        }
      }
      break;
    case 's':
      if (!sessionDone && sessionName.Starts(line)) {
        sessionDone = true;
        readSession(line);
      }
      break;
    default:
      break;
    }
    // Read from anywhere in a line: the remote-call-control Call-ID on the
    // lines after its Content-Type, the Cisco-Guid and the CSeq.
    if (!contentTypeDone && contentTypeFound && !contentTypeLine && callIdTag.In(line)) {
      if (Match m; callIdElement.Search(line, m)) {
        if (const std::string_view id = m.Group(1); !id.empty() || rare_)
          RareToFill().remoteCcCallId.assign(id);
        contentTypeDone = true;
      }
    }
    contentTypeLine = false;
    // "CSeq:" (any case) and "Cisco-Guid:" each end at a colon: the line's
    // colons are tried, not every byte.
    bool cseqIn = false, guidIn = false, guidNoBlankIn = false;
    if (!cseqDone || !guidDone) {
      ForEachNamedColon(line, [&](size_t c) {
        const char before = line[c - 1];
        if (!cseqDone && before != 'd' && c >= 4 && EqualsNoCase(line.substr(c - 4, 4), "cseq"))
          cseqIn = true;
        if (!guidDone && before == 'd' && c >= kGuidName.size() &&
            line.compare(c - kGuidName.size(), kGuidName.size(), kGuidName) == 0) {
          if (c + 1 < line.size() && line[c + 1] == ' ')
            guidIn = true;
          else
            guidNoBlankIn = true;
        }
      });
    }
    if (!guidDone) {
      if (guidIn) {
        ciscoGuid = last.ciscoGuid.Get(From(line, 12), serial);
        guidDone = guidFound = true;
      } else if (preSplit && guidNoBlankIn) {
        ciscoGuid = last.ciscoGuid.Get(From(line, 11), serial);
        guidDone = guidFound = true;
      }
    }
    if (!cseqDone && cseqIn) {
      cseqDone = true;
      ReadCSeq(line, cSeqNum, cSeqMethod, last, serial);
    }
    if (fromDone && toDone && viaDone && callIdDone && contentTypeDone && guidDone && cseqDone) {
      // Only the Session-ID may be left: the lines after are tried for it
      // alone.
      for (size_t k = i + 1; !sessionDone && k < s.lineCount; ++k) {
        const std::string_view rest = s.lines[k];
        if (!rest.empty() && (rest[0] | 0x20) == 's' && sessionName.Starts(rest)) {
          sessionDone = true;
          readSession(rest);
        }
      }
      break;
    }
  }

  remoteCcSession_ = preSplit && !GetRemoteCcCallId().empty();
  ciscoGuidFound_ = guidFound;
  if (guidFound) {
    if (last.guidSerial != serial || last.guid != ciscoGuid.data()) {
      char id[4 * 16];
      last.analysisId = std::string_view(id, WriteAnalysisId(ciscoGuid, id));
      last.guidSerial = serial;
      last.guid = ciscoGuid.data();
    }
    analysisCallId = last.analysisId;
  }
}

bool SIPMessage::HasIdentifiersToRegister() const {
  return remoteCcSession_ || ciscoGuidFound_ || !GetSessionIdLocal().empty();
}

bool SIPMessage::RegisterIdentifiers(SipStores& stores) const {
  // The stores are apart from each other: the session links first.
  if (!RegisterSessionIdentifiers(stores))
    return false;
  if (ciscoGuidFound_) {
    stores.sipCiscoGuidToCallId.AssignCallIdToCiscoGuid(ciscoGuid, callId);
    if (!analysisCallId.empty())
      stores.sipAnalysisIdToCallId.AssignCallIdToAnalysisId(analysisCallId, callId);
  }
  return true;
}

bool SIPMessage::RegisterSessionIdentifiers(SipStores& stores) const {
  if (!HasIdentifiersToRegister())
    return false;
  if (remoteCcSession_)
    stores.sipSessionData.AddSessionData(std::string_view(callId),
                                         std::string_view(GetRemoteCcCallId()));
  if (!GetSessionIdLocal().empty())
    stores.sipSessionData.AddSessionData(GetSessionIdLocal(), GetSessionIdRemote(), callId);
  return true;
}

void SIPMessage::CompleteAddresses(const SipFlavourInput& s, std::string_view toHost) {
  auto ruleB = [&] {
    // The Via address is interned already: its copy is taken as it is.
    if (IsIn(direction))
      nodeId = isRequest ? InternedText(toHost) : viaHeaderIp;
    else if (IsOut(direction))
      nodeId = isRequest ? viaHeaderIp : InternedText(toHost);
  };
  const bool ruleA = (s.endpointFlavour && !s.peerAddressSet) || s.cuspTraceFlavour ||
                     (s.tahoeFlavour && ipAddress.empty());
  if (ruleA) {
    const bool in = IsIn(direction);
    if (in || IsOut(direction)) {
      // Incoming requests and outgoing responses came from the far end.
      const bool fromFarEnd = in == isRequest;
      if (!s.deviceIp.empty()) {
        ipAddress = s.deviceIp;
        if (fromFarEnd)
          nodeId.clear();
        else
          nodeId = viaHeaderIp;
      } else if (fromFarEnd) {
        ipAddress = viaHeaderIp;
        nodeId.assign(toHost);
      } else {
        ipAddress.assign(toHost);
        nodeId = viaHeaderIp;
      }
    }
    msgText.append(kLineEnd);
  } else if (s.tahoeFlavour) {
    ruleB();
    msgText.append(kLineEnd);
  }
  if (s.vcsFlavour) {
    if (!s.wrapperNodeIp.empty())
      nodeId = s.wrapperNodeIp;
    else
      ruleB();
    msgText.append(kLineEnd);
  }
}

// --- decode and pick lists ---

std::string SIPMessage::DecodeText(bool withFileName) const {
  const std::string local = std::to_string(epochMsecTimestamp);
  const std::string gmt = std::to_string(epochMsecTimestampGmt);
  const std::string& fileName = GetFileName();
  std::string out;
  out.reserve(msgText.size() + 64 + fileName.size());
  // The time lines are built here so that they follow a later change of the
  // GMT offset.
  out.append(msgText)
      .append(kLineEnd)
      .append(kLineEnd)
      .append("Timestamp: ")
      .append(local)
      .append(kLineEnd)
      .append("UTC Timestamp:")
      .append(gmt);
  if (withFileName)
    out.append(kLineEnd).append("Source Filename: ").append(fileName);
  return out;
}

void SIPMessage::AddMsgNameToPickList(StringList& list) const {
  // The interned name itself: the list knows it again without hashing it.
  if (!messageName.empty())
    list.Add(messageName);
}

void SIPMessage::AddTypeValuesToPickLists(PickLists& pickLists) const {
  pickLists.msgFromTagList.Add(deviceTag);
  pickLists.msgCallIdList.Add(callId);
  const std::string& sessionIdLocal = GetSessionIdLocal();
  const std::string& sessionIdRemote = GetSessionIdRemote();
  if (!sessionIdLocal.empty() && sessionIdLocal != kZeroSessionId)
    pickLists.msgSessionIdList.Add(sessionIdLocal);
  if (!sessionIdRemote.empty() && sessionIdRemote != kZeroSessionId)
    pickLists.msgSessionIdList.Add(sessionIdRemote);
}

std::string SIPMessage::GetCSeq() const {
  std::string out;
  out.reserve(8 + cSeqNum.size() + cSeqMethod.size());
  out.append("CSeq: ").append(cSeqNum).append(" ").append(cSeqMethod);
  return out;
}

std::string SIPMessage::GetCSeqNumAndMethod() const {
  std::string out;
  out.reserve(1 + cSeqNum.size() + cSeqMethod.size());
  out.append(cSeqNum).append(" ").append(cSeqMethod);
  return out;
}

// --- text utilities ---

std::string SIPMessage::ExtractHeaderIpAddress(std::string_view line) {
  return std::string(HeaderHost(line));
}

std::string SIPMessage::ExtractUriUserPart(std::string_view line) {
  return std::string(UriUser(line));
}

std::vector<std::string_view> SIPMessage::ArrayTrim(const std::vector<std::string_view>& lines) {
  std::vector<std::string_view> out;
  out.reserve(lines.size());
  for (std::string_view l : lines)
    out.push_back(Trim(l));
  return out;
}

std::string SIPMessage::StripLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\r')
      ++i;
  }
  return out;
}

std::string SIPMessage::StrPadZero(std::string_view text, int64_t width) {
  std::string out;
  const int64_t pad = width - static_cast<int64_t>(text.size());
  if (pad > 0)
    out.assign(static_cast<size_t>(pad), '0');
  out.append(text);
  return out;
}

void SIPMessage::ReplaceRedactedSDP(std::string_view sdp) {
  static constexpr std::string_view kMarker = "****redacted from logs****";
  const size_t p = FindNoCase(msgText, kMarker);
  if (p == npos)
    return;
  ResolveMsgHash(); // of the text as it was built
  std::string out;
  out.reserve(msgText.size() + sdp.size() + 2);
  out.append(std::string_view(msgText).substr(0, p))
      .append("\r\n")
      .append(sdp)
      .append(std::string_view(msgText).substr(p + kMarker.size()));
  msgText = std::move(out);
}

} // namespace sorvane
