/*
 * Rebuilds SIP messages from a binary trace of fixed-size records. Both parse functions check the
 * header, then feed whole records in file order to one Assembler, which joins their texts until a
 * record marked complete closes the message. One walks bytes already in memory, the other reads
 * the file in batches; both report leftover bytes that do not fill a record.
 */
#include "parsers/ios/ios_binary_event_reader.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/intake_log.h"
#include "parsers/parse_state.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/ios_trace_buffer_element.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr size_t kHeaderSize = kIosBinaryEventHeaderSize;
constexpr size_t kRecordSize = IosTraceBufferElement::kRecordSize;
// The header's second word states the record size, so changing one of the two constants alone
// stops the build.
static_assert(kIosBinaryEventHeader[1] == kRecordSize);

// Joins the fragments of one message after another, in file order.
class Assembler {
public:
  Assembler(const ParseContext& ctx, const SourceFileRef& file) : ctx_(ctx), file_(file) {}

  void Record(const unsigned char* bytes) {
    const IosTraceBufferElement record = IosTraceBufferElement::Read(bytes);
    // A NUL ends the fragment that holds it, not the message.
    text_.append(record.Text());
    if (record.isComplete != 1)
      return;
    // The record passed along is the one that closes the message, not the one that began it.
    auto message = NewSipEntryMessage(ctx_, text_, ctx_.sipFlavours, &record);
    text_.clear();
    KeepSipCall(ctx_, message, file_, 0);
  }

  void ShortRecord(size_t got) {
    std::string row = " IOS event trace ";
    if (file_)
      row.append(file_->name).append(": ");
    row.append("last record holds ")
        .append(std::to_string(got))
        .append(" of ")
        .append(std::to_string(kRecordSize))
        .append(" bytes; reading stopped there");
    LogIntake(ctx_.debugLog, row);
  }

private:
  const ParseContext& ctx_;
  const SourceFileRef& file_;
  std::string text_; // the fragments of the message being joined
};

} // namespace

bool IsIosBinaryEventHeader(std::span<const unsigned char> head) {
  if (head.size() < kHeaderSize)
    return false;
  for (size_t i = 0; i < std::size(kIosBinaryEventHeader); ++i) {
    const unsigned char* w = head.data() + 4 * i;
    // Put together byte by byte, so the host's own byte order does not matter: 0, 0, 2, 16 gives 2
    // * 256 + 16 = 528.
    const uint32_t word = static_cast<uint32_t>(w[0]) << 24 | static_cast<uint32_t>(w[1]) << 16 |
                          static_cast<uint32_t>(w[2]) << 8 | static_cast<uint32_t>(w[3]);
    if (word != kIosBinaryEventHeader[i])
      return false;
  }
  return true;
}

void ParseIosBinaryEventBytes(const ParseContext& ctx, std::span<const unsigned char> bytes,
                              const SourceFileRef& file) {
  if (!IsIosBinaryEventHeader(bytes))
    return;
  Assembler assembler(ctx, file);
  size_t at = kHeaderSize;
  // The header check leaves at least 12 bytes, so the subtraction cannot wrap. Of 1168 bytes, 12
  // are header, two records take 1056, and ShortRecord is told of the last 100.
  for (; bytes.size() - at >= kRecordSize; at += kRecordSize)
    assembler.Record(bytes.data() + at);
  if (at < bytes.size())
    assembler.ShortRecord(bytes.size() - at);
}

void ParseIosBinaryEventTrace(const ParseContext& ctx, ArrayIterator&, const SourceFileRef& file,
                              const MessagesToRead&) {
  if (!file)
    return;
  std::string refused;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
      OpenRegularFile(PathFromUtf8(file->path), &refused), std::fclose);
  if (!f)
    throw std::runtime_error("cannot open " + file->name + ": " + refused);
  unsigned char header[kHeaderSize];
  if (std::fread(header, 1, kHeaderSize, f.get()) != kHeaderSize || !IsIosBinaryEventHeader(header))
    return;
  Assembler assembler(ctx, file);
  // Whole records, many at a time.
  constexpr size_t kBatch = 256;
  std::vector<unsigned char> buffer(kBatch * kRecordSize);
  size_t held = 0;
  for (;;) {
    // Less than one record is held over from the round before, so there is always room to read,
    // and a count of 0 means the file's end, not a full buffer.
    const size_t got = std::fread(buffer.data() + held, 1, buffer.size() - held, f.get());
    if (std::ferror(f.get()))
      throw std::runtime_error("read error in " + file->name);
    held += got;
    size_t at = 0;
    for (; held - at >= kRecordSize; at += kRecordSize)
      assembler.Record(buffer.data() + at);
    held -= at;
    // A record cut off by the read moves to the front, where the next read completes it: after
    // 1000 bytes one record is used and the other 472 bytes are kept.
    if (held > 0 && at > 0)
      std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(at),
                buffer.begin() + static_cast<std::ptrdiff_t>(at + held), buffer.begin());
    if (got == 0)
      break;
  }
  if (held > 0)
    assembler.ShortRecord(held);
}

} // namespace sorvane
