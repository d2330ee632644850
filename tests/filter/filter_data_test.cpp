/*
 * Tests one filter line: its switches and values, the call reference kept both as a number and as
 * text, and its round trip through JSON. A reference set from text is parsed to the number; one
 * set from a number is formatted to text, padded to its size in octets. The width of that text
 * matters later, since it decides which bit is taken for the flag. Export writes the fields under
 * fixed keys, and the JSON constructor refuses an object with a missing key or a wrong type.
 */
#include "filter/filter_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/debug_log.h"

namespace sorvane {
namespace {

TEST(FilterData, NewLineHasNoCriterionAndEmptyValues) {
  const FilterData d;
  EXPECT_TRUE(d.HasNoCriterion());
  EXPECT_EQ(d.callRefValue, 0);
  EXPECT_EQ(d.timestampStart, 0);
  EXPECT_EQ(d.timestampEnd, 0);
  // The exported object holds the switches as JSON booleans, so the absence of "true" shows that
  // they are all off.
  EXPECT_EQ(d.Export().dump().find("true"), std::string::npos);
}

// Only an optional "0x"/"0X" is stripped; other text is refused while the
// criterion is on and read up to its first non-hex character while it is off.
TEST(FilterData, SetCallRefByTextStripsOnlyAHexPrefix) {
  struct Case {
    const char* text;
    bool criterionOn;
    bool accepted;
    int64_t value;
  } cases[] = {
      {"0x1A2B", true, true, 6699}, {"0x1a2b", true, true, 6699},  {"0X1a2b", true, true, 6699},
      {"1234", true, true, 0x1234}, {"1A2B", false, true, 0x1A2B}, {"", true, true, 0},
      {"0x", true, true, 0},        {"0xZZ", false, true, 0},      {"0x12G4", false, true, 18},
      {"0xZZ", true, false, 77},    {"0x12G4", true, false, 77},   {"x12", true, false, 77},
  };
  for (const Case& c : cases) {
    FilterData d;
    d.filterByCallref = c.criterionOn;
    // Marks for a refused text: 77 and "before" must both survive, since neither the number nor
    // the text may change. With the switch off "0x12G4" is accepted as 0x12, which is 18, and the
    // text is kept as typed.
    d.callRefValue = 77;
    d.callRefText = "before";
    EXPECT_EQ(d.SetCallRefByText(c.text), c.accepted) << c.text;
    EXPECT_EQ(d.callRefValue, c.value) << c.text;
    EXPECT_EQ(d.callRefText, c.accepted ? c.text : "before") << c.text;
  }
}

TEST(FilterData, SetCallRefByValuePadsToTheSizeAndReportsAWidthThatDoesNotFit) {
  struct Case {
    // The size counts octets, so the text should have twice as many hex digits. 26 is 1A, and size
    // 2 adds two zeros: 0x001A. 74565 is 12345, five digits against four, hence padDigits -1. Size
    // 3 for 5 gives 6 - 1 = 5 digits to add, yet it is reported too and the text stays unpadded.
    int64_t value, size;
    const char* text;
    const char* alert; // "" for none
  } cases[] = {
      {26, 2, "0x001A", ""},
      {0, 2, "0x0000", ""},
      {43981, 2, "0xABCD", ""},
      {5, 1, "0x05", ""},
      {74565, 2, "0x12345",
       "Alert! Invalid CallRef Size passed to CallRefString. value =12345 padDigits = -1"},
      {5, 3, "0x5", "Alert! Invalid CallRef Size passed to CallRefString. value =5 padDigits = 5"},
  };
  for (const Case& c : cases) {
    DebugLog log;
    FilterData d;
    d.SetCallRefByValue(c.value, c.size, &log);
    EXPECT_EQ(d.callRefText, c.text);
    EXPECT_EQ(d.callRefValue, c.value);
    const std::string alert = c.alert;
    ASSERT_EQ(log.Rows().size(), alert.empty() ? 0u : 1u) << c.text;
    if (!alert.empty()) {
      EXPECT_EQ(log.Rows()[0], alert);
    }
  }
}

TEST(FilterData, CallRefWithoutFlagBitFollowsTheTextWidth) {
  // The flag is the top bit of the width the text shows: 0x8000 for four digits, 0x80 for two. So
  // 0x8001 gives 1 and 0x85 gives 5, but in 0x0085 the bit 0x80 belongs to the value and stays.
  struct Case {
    const char* text;
    int64_t noMsb;
  } cases[] = {{"0x8001", 1}, {"0x0001", 1}, {"0x85", 5}, {"0x05", 5}, {"0x0085", 0x85}, {"", 0}};
  for (const Case& c : cases) {
    FilterData d;
    ASSERT_TRUE(d.SetCallRefByText(c.text));
    EXPECT_EQ(d.GetCallRefValueNoMSB(), c.noMsb) << c.text;
  }
}

TEST(FilterData, ClearLeavesTagTimeWindowAndCallRefText) {
  FilterData d;
  d.filterByTimestamp = d.filterByCorrelationTag = d.filterByIpAddress = d.useFilterText = true;
  d.timestampStart = 5;
  d.correlationTag = "tag";
  // Sets number and text together, so the checks after Clear() can show them parting: the number
  // returns to 0 and the text stays 0x1234.
  d.SetCallRefByValue(0x1234, 2);
  d.ipAddress = "10.0.0.1";
  d.Clear();
  EXPECT_TRUE(d.filterByTimestamp);
  EXPECT_TRUE(d.filterByCorrelationTag);
  EXPECT_FALSE(d.filterByIpAddress);
  EXPECT_FALSE(d.useFilterText);
  EXPECT_EQ(d.callRefValue, 0);
  EXPECT_EQ(d.callRefText, "0x1234");
  EXPECT_EQ(d.ipAddress, "");
  EXPECT_EQ(d.correlationTag, "tag");
}

// Seven switches are on and six stay off, so a round trip that mixes up an on switch with an off
// one fails the comparison. The negative start and the end beyond 32 bits show that times keep
// their sign and full width.
FilterData EveryFieldSet() {
  FilterData d;
  d.filterByCallref = d.filterByDirection = d.filterByNodeId = d.filterBySipFromTag = true;
  d.filterByTimestamp = d.useFilterText = d.filterByCorrelationTag = true;
  d.callRefValue = 42;
  d.callRefText = "0x8001"; // disagrees with the value on purpose
  d.ipAddress = "10.0.0.1";
  d.protocol = "SIP";
  d.direction = "In";
  d.messageType = "INVITE";
  d.filterText = "needle";
  d.tcpHandle = "(1)";
  d.sipCallId = "c@h";
  d.sipFromTag = "tag1";
  d.nodeId = "node";
  d.sipSessionId = "abc";
  d.timestampStart = -5;
  d.timestampEnd = 123456789012;
  d.correlationTag = "corr";
  return d;
}

TEST(FilterData, ExportWritesTheKeysInFileOrderAndReadsBackEveryField) {
  const FilterData d = EveryFieldSet();
  const nlohmann::ordered_json object = d.Export();
  std::vector<std::string> keys;
  for (const auto& item : object.items())
    keys.push_back(item.key());
  const std::vector<std::string> expected = {"FilterByCallref",
                                             "FilterByCorrelationTag",
                                             "FilterByDirection",
                                             "FilterByIPAddress",
                                             "FilterByMessageType",
                                             "FilterByNodeId",
                                             "FilterByProtocol",
                                             "FilterBySipCallId",
                                             "FilterBySipFromTag",
                                             "FilterByTCPHandle",
                                             "FilterByTimestamp",
                                             "FilterBySipSessionId",
                                             "UseFilterText",
                                             "CallRefValue",
                                             "CallRefText",
                                             "IPAddress",
                                             "Protocol",
                                             "Direction",
                                             "MessageType",
                                             "FilterText",
                                             "tcpHandle",
                                             "SipCallId",
                                             "SipFromTag",
                                             "NodeId",
                                             "SipSessionId",
                                             "TimestampStart",
                                             "TimestampEnd",
                                             "correlationTag"};
  EXPECT_EQ(keys, expected);
  // The reference comes back as 42 with the text 0x8001, so neither is worked out again from the
  // other on reading.
  EXPECT_EQ(FilterData(object), d);
}

TEST(FilterData, JsonLineWithAMissingKeyOrAWrongTypeIsRefused) {
  nlohmann::ordered_json missing = EveryFieldSet().Export();
  missing.erase("correlationTag");
  EXPECT_THROW(FilterData{missing}, nlohmann::ordered_json::exception);
  nlohmann::ordered_json wrongType = EveryFieldSet().Export();
  wrongType["FilterByCallref"] = "yes";
  EXPECT_THROW(FilterData{wrongType}, nlohmann::ordered_json::exception);
  EXPECT_THROW(FilterData{nlohmann::ordered_json::array()}, nlohmann::ordered_json::exception);
}

} // namespace
} // namespace sorvane
