#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cdr/cdr_data_struct.h"
#include "parsers/cisco_guid_call.h"

namespace sorvane {
namespace {

CdrPtr Record(std::string_view called, std::string_view incomingRef, std::string_view outgoingRef,
              bool outgoing) {
  auto record = std::make_shared<CdrDataStruct>();
  record->SetText(CdrField::finalCalledPartyNumber, called);
  record->SetText(CdrField::IncomingProtocolCallRef, incomingRef);
  if (outgoing) {
    record->SetText(CdrField::OutgoingProtocolID, kSipProtocolId);
    record->SetText(CdrField::OutgoingProtocolCallRef, outgoingRef);
  }
  return record;
}

// A later file's records join the load's: a GUID new to the load brings its
// record, one the load holds (in any letter case) gives the held record its
// outgoing side, and a GUID with no record adds nothing. The file's entries
// left over go to `unused` when asked.
TEST(CiscoGuidCalls, ALaterFilesRecordsMergeByGuid) {
  for (const bool keepUnused : {false, true}) {
    SCOPED_TRACE(keepUnused);
    const CdrPtr held = Record("100", "in-1", "", false);
    const CdrPtr heldAlone = Record("300", "in-3", "", false);
    IosGuidList calls{{"GUID-A", held}, {"GUID-C", heldAlone}, {"GUID-E", nullptr}};
    const CdrPtr fresh = Record("200", "in-2", "out-2", true);
    const CdrPtr filled = Record("555", "in-9", "", false);
    IosGuidList part{{"guid-a", Record("777", "in-7", "out-7", true)},
                     {"GUID-B", fresh},
                     {"GUID-C", Record("888", "in-8", "", false)},
                     {"GUID-D", nullptr},
                     {"GUID-E", filled}};
    const CdrPtr later = part.at("guid-a");
    IosGuidList unused;
    MergeCiscoGuidCalls(calls, part, keepUnused ? &unused : nullptr);
    EXPECT_TRUE(part.empty());
    if (keepUnused) {
      ASSERT_EQ(unused.count("GUID-A"), 1u);
      EXPECT_EQ(unused.at("GUID-A"), later);
      EXPECT_EQ(unused.count("GUID-B"), 0u); // moved to the load
    } else {
      EXPECT_TRUE(unused.empty());
    }
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls.at("GUID-A"), held);
    EXPECT_EQ(held->finalCalledPartyNumber(), "777");
    EXPECT_EQ(held->OutgoingProtocolID(), kSipProtocolId);
    EXPECT_EQ(held->OutgoingProtocolCallRef(), "out-7");
    EXPECT_EQ(calls.at("GUID-B"), fresh);
    // A file's only message of the GUID: its incoming side is the outgoing one.
    EXPECT_EQ(heldAlone->finalCalledPartyNumber(), "888");
    EXPECT_EQ(heldAlone->OutgoingProtocolCallRef(), "in-8");
    EXPECT_EQ(calls.count("GUID-D"), 0u);
    EXPECT_EQ(calls.at("GUID-E"), filled);
  }
}

} // namespace
} // namespace sorvane
