// Call records made by a load write their times in the form the App was
// given, on worker threads too.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "cdr/cdr_time.h"
#include "intake_test_util.h"

namespace sorvane {
namespace {

using sorvane::testing::TempDir;

class DayMonthForm : public CdrTimeFormatter {
public:
  std::string Format(const CivilTime& t) const override {
    return std::to_string(t.day) + "." + std::to_string(t.month) + ".";
  }
};

// An MGCP command (a load without messages keeps nothing), then an SDI line
// carrying a call disconnected at 2019-05-02 12:00:00 UTC.
std::string CdrLine(int id) {
  return "05/02/2019 07:00:00.120 CCM|MGCPHandler send msg to: 10.3.3.3\n"
         "CRCX 2001 aaln/1@gw.example.com MGCP 0.1\n"
         "C: A3C47F21\n"
         "|<CLID::StandAloneCluster><NID::CM-R>\n"
         "05/02/2019 07:00:05.250 CCM|AppInfo  |EnvProcessCdr::outputCdrData: CDR data (1)-1,1," +
         std::to_string(id) +
         ",27000001,1556798300,1,0,-1408103414,\"1000\",\"\",0,0,4,-1408103414,16384,4,20,0,0,"
         "0,0,0,0,0,0,27000002,1,0,-1408103158,\"2000\",\"2000\",\"\",0,16,4,-1408103158,16384,"
         "4,20,0,0,0,0,0,0,0,0,0,1556798400|<CLID::StandAloneCluster><NID::10.10.1.10>\n";
}

TEST(CdrTimeFormLoad, RecordsOfEveryFileTakeTheAppsForm) {
  TempDir dir;
  const auto first = dir.Write("ccm00000001.txt", CdrLine(1));
  const auto second = dir.Write("ccm00000002.txt", CdrLine(2));
  const DayMonthForm form;
  for (const bool parallel : {false, true}) {
    App app;
    app.parallelLoads = parallel;
    app.cdrTimes = &form;
    app.ParseFiles({first, second}, true);
    ASSERT_EQ(app.state.parseCallList->GetNumCalls(), 2) << parallel;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(app.state.parseCallList->At(i)->dateTimeDisconnectFormatted, "2.5.") << parallel;
      EXPECT_EQ(app.state.parseCallList->At(i)->dateTimeOriginationFormatted, "2.5.") << parallel;
    }
  }
  // An App given no form writes the fixed one.
  App plain;
  plain.ParseFiles({first}, true);
  ASSERT_EQ(plain.state.parseCallList->GetNumCalls(), 1);
  EXPECT_EQ(plain.state.parseCallList->At(0)->dateTimeDisconnectFormatted, "2019-05-02 07:00:00");
}

} // namespace
} // namespace sorvane
