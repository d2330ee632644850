// The Webex logs through whole loads: detected by their kinds, the Webex App
// log read after the calling-environment file of its load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "load/intake_test_util.h"
#include "parsers/sip_log_test_util.h"

using namespace sorvane;
using sorvane::testing::ReadFixture;
using sorvane::testing::TempDir;

namespace {

TEST(WebexLoad, TheThreeLogsAreDetectedAndReadByTheirKinds) {
  TempDir dir;
  for (bool parallel : {false, true}) {
    SCOPED_TRACE(parallel);
    App app;
    app.parallelLoads = parallel;
    app.ParseFiles({dir.Write("webex.log", ReadFixture("webex/webex_app.log")),
                    dir.Write("cp.log", ReadFixture("webex/cloud_proxy.log")),
                    dir.Write("tahoe.log", ReadFixture("webex/tahoe.log")),
                    dir.Write("c1.dat", R"({"callid":"wx-1@192.168.1.10"})")},
                   true);
    ASSERT_TRUE(app.state.msgList);
    EXPECT_EQ(app.state.msgList->GetNumMessages(), 6 + 3 + 4);
    bool unmasked = false;
    for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i) {
      const auto& m = app.state.msgList->At(static_cast<size_t>(i));
      unmasked |= m->GetFileName() == "webex.log" &&
                  m->GetMsgText().find("Call-ID: wx-1@192.168.1.10") != std::string::npos;
    }
    EXPECT_TRUE(unmasked);
    // The cloud proxy and the Tahoe server saw the same GUID: one call.
    EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
    // (the held-back Webex App log is detected a second time when it is read)
    for (const char* row :
         {" Pre-parse: File Webex App - Webex Calling", " Pre-parse: File is Webex Cloud Proxy",
          " Pre-parse: File is WebEx Tahoe Server Log"})
      EXPECT_GE(sorvane::testing::CountRows(app, row), 1) << row;
  }
}

// A cloud-proxy event of 300 KB of nested arrays is dropped and the rest of
// its file and the other files load, on workers and one after another.
TEST(WebexLoad, ADeeplyNestedCloudProxyEventIsDropped) {
  TempDir dir;
  const std::string deep =
      "SAEVENT {\"ts\":1,\"type\":\"ProtocolEvents\",\"id\":\"CloudproxyEvent\","
      "\"level\":\"info\",\"dataParam\":" +
      std::string(150000, '[') + std::string(150000, ']') + "}\n";
  const std::string cp = ReadFixture("webex/cloud_proxy.log");
  const size_t second = cp.find('\n', cp.find('\n') + 1) + 1;
  const auto deepFile = dir.Write("cp.log", cp.substr(0, second) + deep + cp.substr(second));
  const auto tahoe = dir.Write("tahoe.log", ReadFixture("webex/tahoe.log"));
  for (bool parallel : {false, true}) {
    SCOPED_TRACE(parallel);
    App app;
    app.parallelLoads = parallel;
    app.ParseFiles({deepFile, tahoe}, true);
    ASSERT_TRUE(app.state.msgList);
    EXPECT_EQ(app.state.msgList->GetNumMessages(), 3 + 4);
    EXPECT_EQ(sorvane::testing::CountRows(
                  app, " Webex Cloud Proxy log: 3 malformed events skipped, the first on line 3"),
              1);
  }
}

} // namespace
