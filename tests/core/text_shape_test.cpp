#include "core/text_shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/text.h"

namespace sorvane {
namespace {

// The shape test byte by byte.
bool Naive(std::string_view text, size_t at, std::string_view shape) {
  if (at > text.size() || text.size() - at < shape.size())
    return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = text[at + i];
    const char want = shape[i];
    if (want == 'd' ? !IsDigit(c) : want == 'T' ? ToUpperAscii(c) != 'T' : c != want)
      return false;
  }
  return true;
}

// A text of the shape: its digits and letters as they stand, 'T' as 't'.
std::string Fitting(std::string_view shape) {
  std::string text(shape);
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = text[i] == 'd' ? static_cast<char>('0' + i % 10) : text[i] == 'T' ? 't' : text[i];
  return text;
}

// Every shape is tried on a text that fits, and on that text with each byte
// in turn made one of the bytes next to a digit's range, a letter of the
// other case, a high byte whose low half is a digit, or NUL; at every place
// in a longer text, and cut short at every length. The text ends where its
// buffer does, so that a read past it is seen.
TEST(TextShape, AgreesWithATestByteByByte) {
  static constexpr std::string_view kShapes[] = {"dd:dd",
                                                 "dddd-dd-ddTdd:dd:dd",
                                                 "dddd-dd-dd dd:dd:dd,ddd\"",
                                                 "d",
                                                 "T",
                                                 "ab",
                                                 "1234567",
                                                 "12345678",
                                                 "ddddddddd",
                                                 " dd:dd:dd.dddddd",
                                                 "dddddddddddddddddddddddddddddddT"};
  static constexpr TextShape kCompiled[] = {
      TextShape(kShapes[0]), TextShape(kShapes[1]), TextShape(kShapes[2]), TextShape(kShapes[3]),
      TextShape(kShapes[4]), TextShape(kShapes[5]), TextShape(kShapes[6]), TextShape(kShapes[7]),
      TextShape(kShapes[8]), TextShape(kShapes[9]), TextShape(kShapes[10])};
  static constexpr char kOdd[] = {'/', ':', '0', '9', 'T', 't', 'D', '\xb5', '\x35' + 0x40, '\0'};
  const auto check = [](const TextShape& compiled, std::string_view shape, const std::string& text,
                        size_t at) {
    auto exact = std::make_unique<char[]>(text.size() + 1);
    text.copy(exact.get(), text.size());
    const std::string_view view(exact.get(), text.size());
    EXPECT_EQ(compiled.At(view, at), Naive(view, at, shape))
        << "shape \"" << shape << "\" text \"" << text << "\" at " << at;
  };
  for (size_t s = 0; s < std::size(kShapes); ++s) {
    const std::string_view shape = kShapes[s];
    const TextShape& compiled = kCompiled[s];
    ASSERT_EQ(compiled.size(), shape.size());
    const std::string fitting = Fitting(shape);
    ASSERT_TRUE(compiled.At(fitting, 0)) << shape;
    for (size_t i = 0; i < fitting.size(); ++i) {
      for (const char odd : kOdd) {
        std::string text = fitting;
        text[i] = odd;
        check(compiled, shape, text, 0);
      }
    }
    const std::string around = "x1" + fitting + "9:";
    for (size_t at = 0; at <= around.size() + 1; ++at)
      check(compiled, shape, around, at);
    for (size_t cut = 0; cut <= fitting.size(); ++cut)
      check(compiled, shape, fitting.substr(0, cut), 0);
  }
}

} // namespace
} // namespace sorvane
