/*
 * Appends counts and length-prefixed texts to page blocks and reads them back with a cursor that
 * only moves forward. Takes must follow the same order and kinds as the puts. Returned views point
 * into the blocks, which are freed only by the destructor.
 */
#include "core/text_spill.h"

#include <algorithm>
#include <cstring>

#include "core/page_buffer.h"

namespace sorvane {

namespace {
constexpr size_t kBlockBytes = size_t{1} << 20;
} // namespace

TextSpill::~TextSpill() {
  for (const Block& b : blocks_)
    FreePages(b.data, b.size);
}

void TextSpill::MakeRoom(size_t n) {
  // A record never straddles two blocks: a reader takes it whole.
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < n) {
    // A record larger than the usual block gets a block of its own size.
    const size_t size = std::max(kBlockBytes, n);
    blocks_.push_back({static_cast<char*>(AllocatePages(size)), size, 0});
  }
}

void TextSpill::Put(const void* bytes, size_t n) {
  MakeRoom(n);
  Block& b = blocks_.back();
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (n)
    std::memcpy(b.data + b.used, bytes, n);
  b.used += n;
}

const char* TextSpill::Take(size_t n) {
  while (readBlock_ < blocks_.size() && blocks_[readBlock_].used - readAt_ < n) {
    if (blocks_[readBlock_].used > readAt_)
      return nullptr; // a record of another length: the reads and puts differ
    ++readBlock_;
    readAt_ = 0;
  }
  if (readBlock_ >= blocks_.size())
    return nullptr;
  const char* p = blocks_[readBlock_].data + readAt_;
  readAt_ += n;
  return p;
}

void TextSpill::PutCount(uint64_t count) {
  Put(&count, sizeof count);
}

uint64_t TextSpill::TakeCount() {
  uint64_t count = 0;
  if (const char* p = Take(sizeof count))
    std::memcpy(&count, p, sizeof count);
  return count;
}

void TextSpill::PutText(std::string_view text) {
  // The length and the bytes in one record.
  const uint64_t n = text.size();
  // Room for both parts at once keeps them in one block: a 5-byte text needs 13 bytes.
  MakeRoom(sizeof n + text.size());
  Put(&n, sizeof n);
  Put(text.data(), text.size());
}

std::string_view TextSpill::TakeText() {
  const char* p = Take(sizeof(uint64_t));
  if (!p)
    return {};
  uint64_t n = 0;
  std::memcpy(&n, p, sizeof n);
  const char* bytes = Take(static_cast<size_t>(n));
  // A failed read looks like a stored empty text, so readers go by a count.
  return bytes ? std::string_view(bytes, static_cast<size_t>(n)) : std::string_view();
}

} // namespace sorvane
