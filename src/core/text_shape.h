// A fixed shape of text, such as a stamp "dddd-dd-dd dd:dd:dd": 'd' stands
// for a digit, 'T' for the letter in either case, any other byte for itself.
// The shape is turned into masks once, where it is declared; a text is then
// tested eight bytes at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sorvane {

class TextShape {
  static_assert(std::endian::native == std::endian::little,
                "bytes are read as little-endian words");

public:
  static constexpr size_t kMaxSize = 32;

  // `shape` at most kMaxSize bytes.
  consteval explicit TextShape(std::string_view shape) : size_(shape.size()) {
    if (shape.empty() || shape.size() > kMaxSize)
      throw "a shape holds 1 to 32 bytes";
    words_ = (size_ + 7) / 8;
    for (size_t w = 0; w < words_; ++w) {
      // The last word ends with the shape: it may overlap the one before.
      const size_t from = w + 1 < words_ ? w * 8 : (size_ >= 8 ? size_ - 8 : 0);
      Word& word = word_[w];
      word.offset = from;
      for (size_t k = 0; k < 8 && from + k < size_; ++k) {
        const char want = shape[from + k];
        const auto byte = [&](unsigned v) { return uint64_t{v} << (8 * k); };
        if (want == 'd') {
          word.digits |= byte(0xFF);
        } else if (want == 'T') {
          word.mask |= byte(0xDF);
          word.value |= byte('T');
        } else {
          word.mask |= byte(0xFF);
          word.value |= byte(static_cast<unsigned char>(want));
        }
      }
    }
  }

  constexpr size_t size() const { return size_; }

  // Whether `text` has the shape at `at`; false where too little follows.
  bool At(std::string_view text, size_t at) const {
    if (at > text.size() || text.size() - at < size_)
      return false;
    const char* const p = text.data() + at;
    if (size_ < 8)
      return Fits(word_[0], LoadShort(p));
    for (size_t w = 0; w < words_; ++w) {
      uint64_t bytes;
      std::memcpy(&bytes, p + word_[w].offset, 8);
      if (!Fits(word_[w], bytes))
        return false;
    }
    return true;
  }

private:
  struct Word {
    size_t offset = 0;   // of its first byte in the shape
    uint64_t digits = 0; // 0xFF where a digit stands
    uint64_t mask = 0;   // the bits that must equal `value`'s
    uint64_t value = 0;
  };

  static bool Fits(const Word& word, uint64_t bytes) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    if ((bytes & word.mask) != word.value)
      return false;
    // Every digit place holds 0x30..0x39; the others are taken as '0'.
    const uint64_t d = (bytes & word.digits) | (0x30 * kOnes & ~word.digits);
    return (d & 0xF0 * kOnes) == 0x30 * kOnes &&
           ((d + 0x06 * kOnes) & 0xF0 * kOnes) == 0x30 * kOnes;
  }

  // The bytes of a shape shorter than eight, the rest zero.
  uint64_t LoadShort(const char* p) const {
    uint64_t bytes = 0;
    std::memcpy(&bytes, p, size_);
    return bytes;
  }

  size_t size_ = 0;
  size_t words_ = 0;
  Word word_[kMaxSize / 8] = {};
};

} // namespace sorvane
