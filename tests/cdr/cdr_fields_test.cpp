/*
 * Checks how GetCdrField turns a text key into a column number. A key is the prefix kCdr_ and a
 * name: names in kCdrColumnNames map to their own position, while kCdrExtraKeys carry the column
 * they stand for. Keys that match neither list must give kCdrNoField.
 */
#include "cdr/cdr_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "cdr/cdr_data_struct.h"

using namespace sorvane;

TEST(CdrFields, EveryKeyFindsItsColumnInExactCase) {
  size_t found = 0;
  for (size_t i = 0; i < kCdrColumnNames.size(); ++i) {
    const std::string key = "kCdr_" + std::string(kCdrColumnNames[i]);
    EXPECT_EQ(CdrDataStruct::GetCdrField(key), static_cast<int64_t>(i)) << key;
    // Counts keys tried, not matches, so the total below notices a name dropped from either list.
    ++found;
  }
  for (const CdrExtraKey& k : kCdrExtraKeys) {
    EXPECT_EQ(CdrDataStruct::GetCdrField("kCdr_" + std::string(k.name)), k.column);
    ++found;
  }
  EXPECT_EQ(found, 139u);
}

// Fixed numbers catch a shifted list, which the walk above would accept because it takes its
// expectation from the same list. Case matters: globalCallId_ClusterID is column 65,
// globalCallID_ClusterID is none.
TEST(CdrFields, SpotColumnsAndKeysThatAreNotInTheTable) {
  const struct {
    const char* key;
    int64_t column;
  } cases[] = {
      {"kCdr_cdrRecordType", 0},
      {"kCdr_dateTimeOrigination", 4},
      {"kCdr_dateTimeConnect", 47},
      {"kCdr_dateTimeDisconnect", 48},
      {"kCdr_globalCallId_ClusterID", 65},
      {"kCdr_IncomingProtocolID", 94},
      {"kCdr_huntPilotDN", 102},
      {"kCdr_IncomingICID", 104},
      {"kCdr_incomingICID", 104},
      {"kCdr_OutgoingTermIOI", 109},
      {"kCdr_outgoingTermIOI", 109},
      {"kCdr_wasCallQueued", 112},
      {"kCdr_callingPartyNumber_uri", 114},
      {"kCdr_destDeviceSessionID", 132},
      {"cdrRecordType", kCdrNoField},
      {"", kCdrNoField},
      {"kCdr_", kCdrNoField},
      {"kCdr_timeStamp", kCdrNoField},
      {"kCdr_CdrRecordType", kCdrNoField},
      {"kcdr_cdrRecordType", kCdrNoField},
      {"kCdr_globalCallID_ClusterID", kCdrNoField},
      {"kCdr_incomingProtocolID", kCdrNoField},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CdrDataStruct::GetCdrField(c.key), c.column) << c.key;
}

// Every record reads one static table that never changes, so "two records
// never share a field table" cannot be observed and is not kept: a record
// made either way answers the same.
TEST(CdrFields, EveryRecordReadsTheOneSharedFieldTable) {
  CdrDataStruct empty;
  CdrDataStruct fromLine("", TraceTimeContext::Sdi(), "9.0");
  EXPECT_EQ(empty.GetCdrField("kCdr_pkid"), 50);
  EXPECT_EQ(fromLine.GetCdrField("kCdr_pkid"), 50);
}
