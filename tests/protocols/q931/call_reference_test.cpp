/*
 * Tables of values and of frame hex pin down how a call reference is printed, stripped of its flag
 * and read from a frame. The last test marks and clears references in an array and reads the marks
 * back.
 */
#include "protocols/q931/call_reference.h"

#include <gtest/gtest.h>

#include "protocols/q931/call_ref_array.h"

namespace sorvane {
namespace {

TEST(CallReferenceTest, TextAndFlagFreeValue) {
  struct Case {
    int64_t value, length;
    const char* text;
    // Taking the flag off is a subtraction: one octet 0x81 less 0x80 gives 1, and 0x123456 less
    // 0x8000 gives 0x11B456.
    int64_t noMsb;
  } cases[] = {
      {0x8001, 2, "0x8001", 1},
      {1, 2, "0x0001", 1},
      {5, 1, "0x05", 5},
      {0x81, 1, "0x81", 1},
      {0x81, 2, "0x0081", 0x81},
      {0, 0, "0x0", 0},
      {0x123456, 3, "0x123456", 0x11B456},
      // All sixteen digits, and a length the digits cannot fill: not padded.
      {-1, 8, "0xFFFFFFFFFFFFFFFF", -1},
      {1, 4, "0x1", 1},
      {0x123, 2, "0x0123", 0x123},
  };
  for (const Case& c : cases) {
    CallReference ref(c.value, c.length);
    EXPECT_EQ(ref.CallRefString(), c.text) << c.text;
    EXPECT_EQ(ref.GetValueNoMSB(), c.noMsb) << c.text;
  }
}

TEST(CallReferenceTest, FromFrameHex) {
  // Octet one is 08, octet two the length, then comes the value: 080280015A gives 2 and 0x8001,
  // and the 5A is left alone.
  struct Case {
    const char* frame;
    int64_t length, value;
  } cases[] = {
      {"080280015A", 2, 0x8001},
      {"0801815A", 1, 0x81},
      {"08005A", 0, 0},
      {"0802", 2, 0},  // frame ends before the value
      {"08028", 2, 8}, // value cut short
      {"08", 0, 0},
      {"0802ZZ01", 2, 0}, // not hex: reads as 0
  };
  for (const Case& c : cases) {
    CallReference ref{std::string_view(c.frame)};
    EXPECT_EQ(ref.GetLength(), c.length) << c.frame;
    EXPECT_EQ(ref.GetValue(), c.value) << c.frame;
  }
}

TEST(CallRefArrayTest, MarksOnlyAddressableValues) {
  CallRefArray a;
  for (int64_t v : {0, 1, 0x7FFF})
    EXPECT_FALSE(a.GetCallRef(v));
  a.SetCallRef(0x7FFF);
  // Outside 0 to 0x7FFF a set is ignored and a read answers false.
  a.SetCallRef(0x8000);
  a.SetCallRef(-1);
  EXPECT_TRUE(a.GetCallRef(0x7FFF));
  EXPECT_FALSE(a.GetCallRef(0x8000));
  EXPECT_FALSE(a.GetCallRef(-1));
  a.ClearCallRef(0x7FFF);
  EXPECT_FALSE(a.GetCallRef(0x7FFF));
  a.SetCallRef(5);
  a.Clear();
  EXPECT_FALSE(a.GetCallRef(5));
}

} // namespace
} // namespace sorvane
