// The CDR lines of Unified CM SDI and SDL traces, as the readers add them to
// the call list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cdr/call_list.h"
#include "cdr/cdr_data_struct.h"
#include "input/array_iterator.h"
#include "parsers/cucm/sdi_reader.h"
#include "parsers/cucm/sdl_reader.h"
#include "parsers/reader_rig.h"

using namespace sorvane;

namespace {

// Columns 0 to 48 of a call disconnected at 2019-05-02 12:00:00 UTC.
constexpr const char* kCdr =
    "1,1,12345,27000001,1556798300,1,0,-1408103414,\"1000\",\"\",0,0,4,-1408103414,16384,4,20,0,"
    "0,0,0,0,0,0,0,27000002,1,0,-1408103158,\"2000\",\"2000\",\"\",0,16,4,-1408103158,16384,4,20,"
    "0,0,0,0,0,0,0,0,0,1556798400";

// Sets up no list first, unlike LoadSdl. The tests read parseCallList right after this call, so by
// then the rig's state must hold one, even when no record was found.
void LoadSdi(ReaderRig& app, const std::string& text) {
  ArrayIterator lines = ArrayIterator::FromText(text);
  auto file = std::make_shared<const SourceFile>(SourceFile{"ccm.txt", "/traces/ccm.txt"});
  ParseSdiTraceFile(app.ReaderContext(), lines, file, MessagesToRead::All());
}

// The lists, the type flags and the pending transactions are put into the state before the SDL
// reader runs. A fresh CallList each time means that the counts in the tests cover this one text.
void LoadSdl(ReaderRig& app, const std::string& text) {
  app.state.msgList = app.NewMessageList();
  app.state.h225msgList = app.NewMessageList();
  app.state.messageTypesFound = std::make_shared<ContainsMessageType>();
  app.state.pendingMGCPTransactions = std::make_shared<PendingTransactionList>();
  app.state.parseCallList = std::make_shared<CallList>();
  ArrayIterator lines = ArrayIterator::FromText(text);
  ParseSdlTraceFile(app.ReaderContext(), lines,
                    std::make_shared<SourceFile>(SourceFile{"SDL001.txt", "/SDL001.txt"}),
                    MessagesToRead::All());
}

} // namespace

TEST(CucmCdrLines, SdiLineBecomesARecordOnTheTracesClock) {
  ReaderRig app;
  LoadSdi(app, std::string("05/02/2019 07:00:05.250 CCM|AppInfo  |EnvProcessCdr::outputCdrData: "
                           "CDR data (1)-") +
                   kCdr + "|<CLID::StandAloneCluster><NID::10.10.1.10>\n");
  ASSERT_EQ(app.state.parseCallList->GetNumCalls(), 1);
  const CdrPtr r = app.state.parseCallList->At(0);
  EXPECT_EQ(r->timeStamp, "05/02/2019 07:00:05.250");
  // The line has no offset field. Its stamp says 07:00:05 while the record's disconnect,
  // 1556798400, is 12:00:00 UTC, so the trace clock runs five hours behind: -18000 seconds, and
  // 1556798400 - 18000 = 1556780400.
  EXPECT_EQ(r->gmtOffsetSecs, -18000);
  EXPECT_EQ(r->dateTimeDisconnect(), "1556780400");
  EXPECT_EQ(r->dateTimeDisconnectFormatted, "2019-05-02 07:00:00");
  // A connect time of 0 means the call was not answered. It must stay "0" and format as empty;
  // shifting it by the offset would give -18000 and a date in 1969.
  EXPECT_EQ(r->dateTimeConnect(), "0");
  EXPECT_EQ(r->dateTimeConnectFormatted, "");
  EXPECT_EQ(r->finalCalledPartyNumber(), "2000");
}

TEST(CucmCdrLines, SdlLineTakesTheFileDate) {
  ReaderRig app;
  LoadSdl(app,
          std::string("00000000.000 |07:00:00.000 |FileHead |Date: 2019/05/02,HostIPAddress: "
                      "10.1.1.1,HostName: cm1,UTC: -05:00,AppVersion: x,Node: 1,Process: y|\n"
                      "00000020.000 |07:00:05.250 |AppInfo  |EnvProcessCdr::outputCdrData: CDR "
                      "data (1)-") +
              kCdr + "\n");
  ASSERT_EQ(app.state.parseCallList->GetNumCalls(), 1);
  const CdrPtr r = app.state.parseCallList->At(0);
  // The entry carries only 07:00:05.250, so the date has to come from the FileHead line and is
  // turned from 2019/05/02 into month-first order.
  EXPECT_EQ(r->timeStamp, "05/02/2019 07:00:05.250");
  EXPECT_EQ(r->gmtOffsetSecs, -18000);
  // Origination is 1556798300, or 11:58:20 UTC; less five hours it reads 06:58:20.
  EXPECT_EQ(r->dateTimeOriginationFormatted, "2019-05-02 06:58:20");
}

// Three ways to have no record: the marker without "CDR data", "CDR data (1)-" with nothing before
// the "|", and an SDL line that stops after "CDR data".
TEST(CucmCdrLines, LineWithoutCdrTextAddsNoCall) {
  ReaderRig sdi;
  LoadSdi(sdi, "05/02/2019 07:00:05.250 CCM|AppInfo  |EnvProcessCdr::outputCdrData: no data|x\n"
               "05/02/2019 07:00:05.250 CCM|AppInfo  |EnvProcessCdr::outputCdrData: CDR data "
               "(1)-|<CLID::x>\n");
  EXPECT_EQ(sdi.state.parseCallList->GetNumCalls(), 0);
  ReaderRig sdl;
  LoadSdl(sdl, "00000000.000 |07:00:00.000 |FileHead |Date: 2019/05/02,UTC: -05:00|\n"
               "00000020.000 |07:00:05.250 |AppInfo  |EnvProcessCdr::outputCdrData: CDR data\n");
  EXPECT_EQ(sdl.state.parseCallList->GetNumCalls(), 0);
}
