#include "parsers/calling_environment.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

TEST(CallingEnvironment, JsonMembersMergeLaterValuesWinningAndNonStringsKeptAsJsonText) {
  CallingEnvironment table;
  EXPECT_EQ(
      MergeCallingEnvironmentJson(
          "\xEF\xBB\xBF{ \"user\": \"alice\", \"only\": \"first\", \"esc\": \"a\\\"b\\u00e9\","
          " \"n\": -1.5e3, \"t\": true, \"o\": {\"x\": [1, {\"y\": null}]} }",
          table),
      "");
  EXPECT_EQ(MergeCallingEnvironmentJson(R"({"USER": "bob", "k": ""})", table), "");
  EXPECT_EQ(table.at("user"), "bob");
  EXPECT_EQ(table.at("only"), "first");
  EXPECT_EQ(table.at("esc"), "a\"b\xC3\xA9");
  EXPECT_EQ(table.at("n"), "-1.5e3");
  EXPECT_EQ(table.at("t"), "true");
  EXPECT_EQ(table.at("o"), R"({"x": [1, {"y": null}]})");
  EXPECT_EQ(table.at("k"), "");
}

TEST(CallingEnvironment, TextThatIsNotOneObjectLeavesTheTableAsItWas) {
  const char* const bad[] = {
      "",
      "  ",
      "[1,2]",
      "\"x\"",
      "{\"a\":1",
      "{\"a\" 1}",
      "{\"a\":1,}",
      "{\"a\":1} x",
      "{\"a\":01x}",
      "{\"a\":\"\\q\"}",
      "{\"a\":tru}",
      "{\"a\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["};
  for (const char* text : bad) {
    CallingEnvironment table{{"keep", "me"}};
    EXPECT_NE(MergeCallingEnvironmentJson(text, table), "") << text;
    EXPECT_EQ(table.size(), 1u) << text;
  }
}

TEST(CallingEnvironment, TokensAreUnmaskedFromLeftToRight) {
  const CallingEnvironment env{{"x", "1"}, {"y", "2"}, {"", "empty"}, {"v", "{!x!}"}};
  struct Case {
    const char* line;
    const char* unmasked;
  };
  const Case cases[] = {
      {"a {!x!} b {!y!}", "a 1 b 2"},
      {"{!x!}{!x!} {!z!}", "11 {!z!}"},
      {"{!X!} and {!x!}", "1 and 1"},
      {"{!x no close", "{!x no close"},
      {"{!!}", "empty"},
      {"{!v!} {!y!}", "{!x!} 2"}, // a value is not searched again
      {"{!x{!y!}", "{!x{!y!}"},   // the name runs to the first "!}"
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnmaskCallingEnvironmentTokens(c.line, env), c.unmasked) << c.line;
  EXPECT_EQ(UnmaskCallingEnvironmentTokens("{!x!}", {}), "{!x!}");
}

// The one-pass unmasking gives what replacing token by token over the whole
// line gives, on lines where the two roads could part: letter case, values
// that hold or complete a token mark, unknown names, adjacent and nested
// tokens, marks left open.
TEST(CallingEnvironment, OnePassUnmaskingMatchesTokenByToken) {
  const CallingEnvironment env{{"x", "1"},
                               {"y", "2"},
                               {"", "empty"},
                               {"v", "{!x!}"},
                               {"e", ""},
                               {"b", "!y"},
                               {"o", "{"},
                               {"c", "}"},
                               {"host", "h.example"},
                               {"bang", "a!b"},
                               {"json", R"({"a":1})"}};
  struct Case {
    const char* line;
    const char* unmasked; // as the token-by-token road gives it
  };
  const Case cases[] = {
      {"", ""},
      {"no tokens at all", "no tokens at all"},
      {"{!Host!} {!HOST!} {!host!}", "h.example h.example h.example"},
      {"{!z!} {!x!} {!Z!}", "{!z!} 1 {!Z!}"},
      {"{!x!}{!y!}{!x!}{!!}", "121empty"},
      {"{!v!} {!x!}", "1 1"},     // the later token changes the value's own
      {"{!x!} {!v!}", "1 {!x!}"}, // an earlier one does not
      {"{!v!}{!v!} {!X!}", "11 1"},
      {"{{!e!}!y!} {!y!}", "2 2"}, // an empty value joins "{" and "!y!}"
      {"{{!b!}!} {!y!}", "2 2"},   // a value completes a "{!"
      {"{!o!}!x!} {!x!}", "1 1"},  // a value opens one
      {"{!x!}{!c!} {!c!}!}", "1} }!}"},
      {"{!bang!}} {!x!}", "a!b} 1"},
      {"{!json!} {!x!}", R"({"a":1} 1)"},
      {"{!a{!x!}b!} {!x!}", "{!a1b!} 1"}, // a mark inside a token
      {"{!x{!y!} {!y!}", "{!x2 2"},
      {"{!x!!} {!x!}", "{!x!!} 1"},
      {"{!x!} {!y {!", "1 {!y {!"},
      {"{!}x!}", "{!}x!}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(UnmaskTokenByToken(c.line, env), c.unmasked);
    EXPECT_EQ(UnmaskCallingEnvironmentTokens(c.line, env), c.unmasked);
  }
}

} // namespace
} // namespace sorvane
