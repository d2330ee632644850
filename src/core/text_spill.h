// Texts set aside in pages of their own, outside the C library's heap, and
// read back in the order they were written. What the program keeps from one
// load to the next (pick lists, address descriptions, the debug log) is made
// among the load's own blocks and pins their pages after the load is freed;
// written here, freed, and made again, it packs into few pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sorvane {

class TextSpill {
public:
  TextSpill() = default;
  ~TextSpill();
  TextSpill(const TextSpill&) = delete;
  TextSpill& operator=(const TextSpill&) = delete;

  void PutText(std::string_view text);
  void PutCount(uint64_t count);
  // The next text or count, in the order put; an empty text or 0 past the end.
  std::string_view TakeText();
  uint64_t TakeCount();

private:
  struct Block {
    char* data;
    size_t size;
    size_t used;
  };
  // Room for a record of `n` bytes in the last block, or a new block.
  void MakeRoom(size_t n);
  void Put(const void* bytes, size_t n);
  // The next `n` bytes put; none past the end.
  const char* Take(size_t n);

  std::vector<Block> blocks_;
  size_t readBlock_ = 0;
  size_t readAt_ = 0;
};

} // namespace sorvane
