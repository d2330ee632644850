/*
 * Checks a nesting count made on raw JSON text and a parser that refuses text nested past
 * kMaxJsonNesting. Small cases fix how brackets, strings and escapes are counted, then large ones
 * show that depth is limited while width and length are not. A refused text comes back as a
 * discarded value, which the tests ask for before they use a result.
 */
#include "core/json_read.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace sorvane {
namespace {

// Nested(2, "1") gives "[[1]]"; depth 0 gives inner alone.
std::string Nested(size_t depth, const std::string& inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JsonRead, NestingCountsBracketsOutsideStrings) {
  struct Case {
    const char* name;
    std::string text;
    size_t bound;
    bool within;
  };
  // The bound is inclusive. In the escaped backslash case the string closes at its second quote,
  // so the outer array and the two after it reach depth 3, past 2. After the six stray closers the
  // depth is still 0, and the two openers bring it to 2.
  const Case kCases[] = {
      {"empty", "", 0, true},
      {"scalar at bound zero", "17", 0, true},
      {"one array at bound zero", "[]", 0, false},
      {"at the bound", Nested(3), 3, true},
      {"one past the bound", Nested(4), 3, false},
      {"objects and arrays mixed", R"({"a":[{"b":[]}]})", 4, true},
      {"objects and arrays mixed, one past", R"({"a":[{"b":[[]]}]})", 4, false},
      {"siblings do not add up", "[[],[],[],[]]", 2, true},
      {"brackets in a string", R"(["[[[[{{{{"])", 1, true},
      {"escaped quote keeps the string open", R"(["\"[[[["])", 1, true},
      {"escaped backslash closes the string", R"(["\\",[[]]])", 2, false},
      {"string cut at an escape", "[\"\\", 1, true},
      {"closers first do not go below zero", "]]]]}}" + Nested(2), 2, true},
      {"unclosed openers count", std::string(5, '['), 4, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JsonNestingWithin(c.text, c.bound), c.within);
  }
}

TEST(JsonRead, ParseRefusesDeepTextsOfAnySize) {
  struct Case {
    const char* name;
    std::string text;
    bool parsed;
  };
  const Case kCases[] = {
      {"arrays at the bound", Nested(kMaxJsonNesting), true},
      {"arrays one past the bound", Nested(kMaxJsonNesting + 1), false},
      {"objects at the bound",
       [] {
         // The innermost value is needed because a key with nothing after it would fail as bad
         // JSON whatever its depth.
         std::string t;
         for (size_t i = 0; i < kMaxJsonNesting; ++i)
           t += "{\"k\":";
         t += "1";
         return t + std::string(kMaxJsonNesting, '}');
       }(),
       true},
      {"150,000 arrays (300 KB)", Nested(150000), false},
      {"150,000 unclosed arrays", std::string(150000, '['), false},
      {"a member after a value at the bound",
       "{\"a\":" + Nested(kMaxJsonNesting - 1) + ",\"b\":1,\"c\":2,\"d\":3}", true},
      {"not JSON", "{\"a\":", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Bad syntax and excess depth give the same discarded value, so parsed covers both.
    const nlohmann::ordered_json value = ParseJson(c.text);
    EXPECT_EQ(!value.is_discarded(), c.parsed);
  }
}

// Hundreds of KB of flat text are read whole; only depth is bounded.
TEST(JsonRead, WideAndLongTextsAreRead) {
  std::string wide = "[";
  for (int i = 0; i < 100000; ++i)
    wide += "[1],";
  // The closing "[]" follows the last comma and is one more element, hence 100001.
  wide += "[]]";
  const auto value = ParseJson(wide);
  ASSERT_TRUE(value.is_array());
  EXPECT_EQ(value.size(), 100001u);

  // These brackets are inside a string, so the depth is only 1.
  const std::string longText = "{\"k\":\"" + std::string(400000, '[') + "\"}";
  EXPECT_EQ(ParseJson(longText)["k"].get<std::string>().size(), 400000u);
}

TEST(JsonRead, LaterKeyOfTwoWins) {
  const auto value = ParseJson(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(value.is_object());
  EXPECT_EQ(value["a"], 3);
  // The size shows that the repeated key did not leave a second entry.
  EXPECT_EQ(value.size(), 2u);
}

} // namespace
} // namespace sorvane
