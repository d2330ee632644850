#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cdr/cdr_data_struct.h"
#include "parsers/cisco_guid_call.h"
#include "parsers/reader_rig.h"
#include "parsers/sip_log_reader_frame.h"
#include "protocols/sip/sip_message.h"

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

std::shared_ptr<SIPMessage> GuidMessage(ReaderRig& app, std::string_view guid,
                                        std::string_view to) {
  const std::string text = "INVITE sip:" + std::string(to) +
                           "@10.0.0.2 SIP/2.0\nFrom: <sip:1@h>\n" + "To: <sip:" + std::string(to) +
                           "@h>\nCall-ID: c-" + std::string(to) +
                           "\nCisco-Guid: " + std::string(guid) + "\n";
  return MakeSipLogMessage(app.ReaderContext(), text, "");
}

// Messages of a GUID find its record again whatever came between: other
// GUIDs (enough to grow the map), the GUID in other letters, another map
// (with another GUID where this one stands in the first), or the map losing
// the entry. Each step records into map 0 or 1, or changes it, and the
// records then read as listed.
TEST(CiscoGuidCalls, LaterMessagesFindTheirRecordWhateverCameBetween) {
  enum class Step {
    kRecord,
    kErase, // the GUID's entry
    kClear,
    kFill,  // 100 other GUIDs
    kCrowd, // the other map's bucket count, and another GUID in the GUID's bucket there
  };
  struct Row {
    Step step;
    int map;
    const char* guid;
    const char* to;
  };
  struct Case {
    const char* name;
    std::vector<Row> rows;
    // Per map: GUID, its first called number, its final one ("" when none).
    std::vector<std::vector<std::array<const char*, 3>>> want;
  };
  const Case cases[] = {
      {"one map, calls interleaved",
       {{Step::kRecord, 0, "G-1", "100"},
        {Step::kRecord, 0, "G-2", "200"},
        {Step::kRecord, 0, "G-1", "101"},
        {Step::kRecord, 0, "g-1", "102"},
        {Step::kRecord, 0, "G-2", "201"}},
       {{{"G-1", "100", "102"}, {"G-2", "200", "201"}}, {}}},
      {"two maps, one GUID",
       {{Step::kRecord, 0, "G-1", "100"},
        {Step::kRecord, 1, "G-1", "300"},
        {Step::kRecord, 0, "G-1", "101"},
        {Step::kRecord, 1, "G-1", "301"}},
       {{{"G-1", "100", "101"}}, {{"G-1", "300", "301"}}}},
      {"two maps, another GUID where the GUID stood",
       {{Step::kRecord, 0, "G-1", "100"},
        {Step::kCrowd, 1, "G-1", ""},
        {Step::kRecord, 1, "G-1", "300"},
        {Step::kRecord, 0, "G-1", "101"},
        {Step::kRecord, 1, "G-1", "301"}},
       {{{"G-1", "100", "101"}}, {{"G-1", "300", "301"}}}},
      {"the entry erased between",
       {{Step::kRecord, 0, "G-1", "100"},
        {Step::kRecord, 0, "G-1", "101"},
        {Step::kErase, 0, "G-1", ""},
        {Step::kRecord, 0, "G-1", "102"}},
       {{{"G-1", "102", "102"}}, {}}},
      {"the map emptied and grown between",
       {{Step::kRecord, 0, "G-1", "100"},
        {Step::kClear, 0, "", ""},
        {Step::kFill, 0, "", ""},
        {Step::kRecord, 0, "G-1", "101"},
        {Step::kRecord, 0, "G-1", "102"},
        {Step::kFill, 0, "", ""},
        {Step::kRecord, 0, "G-1", "103"}},
       {{{"G-1", "101", "103"}}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig app;
    IosGuidList maps[2];
    for (const Row& row : c.rows) {
      IosGuidList& calls = maps[row.map];
      switch (row.step) {
      case Step::kRecord:
        RecordCiscoGuidCall(calls, *GuidMessage(app, row.guid, row.to));
        break;
      case Step::kErase:
        calls.erase(row.guid);
        break;
      case Step::kClear:
        calls.clear();
        break;
      case Step::kFill:
        for (int i = 0; i < 100; ++i)
          RecordCiscoGuidCall(calls, *GuidMessage(app, "F-" + std::to_string(i), "9"));
        break;
      case Step::kCrowd: {
        const IosGuidList& other = maps[1 - row.map];
        calls.rehash(other.bucket_count());
        ASSERT_EQ(calls.bucket_count(), other.bucket_count());
        std::string crowd;
        for (int i = 0; crowd.empty() || calls.bucket(crowd) != other.bucket(row.guid); ++i)
          crowd = "F-" + std::to_string(i);
        RecordCiscoGuidCall(calls, *GuidMessage(app, crowd, "9"));
        ASSERT_EQ(calls.bucket_count(), other.bucket_count());
        break;
      }
      }
    }
    for (int m = 0; m < 2; ++m) {
      SCOPED_TRACE(m);
      for (const auto& [guid, first, last] : c.want[m]) {
        ASSERT_EQ(maps[m].count(guid), 1u) << guid;
        const CdrDataStruct& call = *maps[m].at(guid);
        EXPECT_EQ(call.originalCalledPartyNumber(), first);
        EXPECT_EQ(call.finalCalledPartyNumber(), last);
      }
      size_t filled = 0;
      for (const auto& entry : maps[m])
        filled += entry.first.starts_with("F-");
      EXPECT_EQ(maps[m].size() - filled, c.want[m].size());
    }
  }
}

} // namespace
} // namespace sorvane
