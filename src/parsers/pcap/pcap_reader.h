// The reader of libpcap capture files (trace kinds 10 and 11): the classic
// format with microsecond times in either byte order, Ethernet frames with at
// most one 802.1Q tag, IPv4, SIP over UDP and TCP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/interned_text.h"
#include "core/message.h"
#include "core/message_kinds.h"
#include "parsers/parse_state.h"
#include "parsers/pcap/pcap_sip_flavour.h"

namespace sorvane {

class ArrayIterator;

// The first word of a capture, read in the order the capture was written.
inline constexpr uint32_t kPcapMagic = 0xA1B2C3D4;

// Open `file->path` themselves (`lines` is not read): kind 10 is written
// little-endian, kind 11 big-endian. A capture whose magic number does not
// read 0xA1B2C3D4 in that order gives nothing.
void ParsePcapLittleEndian(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                           const MessagesToRead& switches);
void ParsePcapBigEndian(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                        const MessagesToRead& switches);

// Reads the file through a window of `windowBytes` (grown for a longer record).
void ParsePcapFile(const ParseContext& ctx, const SourceFileRef& file, bool littleEndian,
                   size_t windowBytes = 4u << 20);

// The whole capture in memory.
void ParsePcap(const ParseContext& ctx, std::span<const unsigned char> bytes, bool littleEndian,
               const SourceFileRef& file);

// A record longer than this cannot be a captured frame: the file is damaged
// and the next record header cannot be found.
inline constexpr uint32_t kPcapMaxRecordBytes = 16u << 20;

// Reads a capture handed over in pieces, in file order: each call reads the
// global header and every whole record at the front of `bytes` and gives how
// many bytes it used; the caller keeps the rest in front of the next piece.
// `atEnd`: no byte follows `bytes`, so a record cut short is read as far as
// it goes and the reading ends.
// A large capture may be read in pieces on several workers. Where the
// pieces start, the first at the first record: at most `count`, each at a
// byte near an equal share that reads as a chain of record headers. None
// for a capture that is not Ethernet or not in this byte order. A wrong
// guess is caught as the piece before it ends elsewhere (ReadPcapPiece).
std::vector<uint64_t> PcapPieceStarts(const std::filesystem::path& path, bool littleEndian,
                                      size_t count);

// Ends a piece at the file's end.
inline constexpr uint64_t kPcapToFileEnd = UINT64_MAX;

// Reads the records of the capture from byte `from` (a record start) up to
// byte `to`; the piece with `to` kPcapToFileEnd ends the file's reading as
// ParsePcapFile does, but for the counts of frames skipped and damaged
// times: every piece leaves them in its seam (PieceSeam::tally), and the
// load tells the file's sums with TellPcapTally. Whether what follows may
// be read apart: the last record ends at `to` and the piece had nothing
// else to tell of the file (a stop, a failure).
bool ReadPcapPiece(const ParseContext& ctx, const SourceFileRef& file, bool littleEndian,
                   uint64_t from, uint64_t to);

// The debug-log rows that reading a capture whole ends with, for the counts
// of PcapRecordReader::Tally (or their sum over a file's pieces).
void TellPcapTally(const ParseContext& ctx, const SourceFileRef& file,
                   const std::vector<int64_t>& tally);

class PcapRecordReader {
public:
  PcapRecordReader(const ParseContext& ctx, const SourceFileRef& file, bool littleEndian);

  size_t Read(std::span<const unsigned char> bytes, bool atEnd);
  // After the last piece: one debug-log row counts the frames skipped, one
  // the damaged times (`tell` false: none; a piece's counts are told with
  // the file's other pieces').
  void Finish(bool tell = true);
  // The counts Finish tells: damaged times, then the skips by reason.
  std::vector<int64_t> Tally() const;
  // Nothing further is read: the file ended or cannot be read on.
  bool Done() const { return done_; }
  // The bytes the next call needs at the least to make progress.
  size_t Needed() const { return needed_; }
  // The bytes handed over next begin at byte `offset` of the file (a piece
  // read apart, after the global header).
  void ResumeAt(uint64_t offset) { offset_ = offset; }

  // Frames that held "SIP/2.0" and gave no message, by reason.
  struct Skips {
    int64_t linkType = 0;      // not Ethernet
    int64_t notIpv4 = 0;       // another EtherType, QinQ, IPv6, a bad IPv4 header
    int64_t fragment = 0;      // an IP fragment after the first
    int64_t otherProtocol = 0; // neither UDP nor TCP
    int64_t malformed = 0;     // cut before the fields read, or a header length too small
    int64_t Total() const { return linkType + notIpv4 + fragment + otherProtocol + malformed; }
  };
  const Skips& Skipped() const { return skips_; }

private:
  // The ends of a frame (addresses, ports, transport) with their texts and
  // heading, kept for the frames between the same ends that follow.
  struct Ends {
    uint64_t addresses = 0; // source, then destination, as the frame holds them
    uint32_t ports = 0;     // the same
    unsigned protocol = 0;  // none yet
    PcapHeadedText record;  // the frame being read, when it has these ends
    std::string heading;
  };

  uint32_t Word(const unsigned char* p) const;
  // The record's microseconds; a damaged field of a second or more is read
  // as the second's last microsecond and counted.
  uint32_t Microseconds(const unsigned char* recordHeader);
  void Record(uint32_t seconds, uint32_t microseconds, std::string_view data);
  void Frame(uint32_t seconds, uint32_t microseconds, std::string_view frame, size_t sipAt);
  // The ends of `frame`, its IPv4 header at `ip` and its transport header
  // (UDP or TCP, `protocol`) at `transport`.
  Ends& EndsOf(std::string_view frame, size_t ip, size_t transport, unsigned protocol);
  // The dotted text of the IPv4 address at `at` of `frame`, interned once
  // per address while the table holds it.
  InternedText AddressText(std::string_view frame, size_t at);
  void Keep(std::string_view text, Ends& ends);

  ParseContext ctx_; // a few references: kept by value
  SourceFileRef file_;
  bool littleEndian_;
  uint64_t offset_ = 0; // of the next unread byte in the file
  bool headerRead_ = false;
  bool done_ = false;
  uint32_t linkType_ = 0;
  size_t needed_ = 24;
  Skips skips_;
  Ends ends_[2]; // the two ends seen last
  // The texts of the addresses met, open-addressed by the address; emptied
  // when it would grow past its bound.
  struct Address {
    uint32_t bytes = 0; // as the frame holds them
    bool held = false;
    InternedText text;
  };
  std::vector<Address> addresses_; // a power of two; none before the first
  size_t addressCount_ = 0;
  size_t last_ = 0;          // of those, the one of the frame before
  int64_t damagedTimes_ = 0; // records whose microsecond field was a second or more
};

} // namespace sorvane
