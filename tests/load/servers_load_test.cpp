// Server and platform logs through whole loads: each detected by its kind
// and read by its reader, a compressed TPS log included.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "load/intake_test_util.h"

using namespace sorvane;
using sorvane::testing::TempDir;

namespace {

// Reads the file as bytes, line ends included. A file that can't be opened gives an empty string,
// which the test turns into a failure before it loads anything.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/servers/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ServersLoad, EachLogIsDetectedAndReadByItsKind) {
  struct Case {
    const char* fixture;
    bool gzip;
    int64_t messages;
  };
  // The TPS log stands here twice, plain and packed, and must give three messages both times.
  const Case cases[] = {
      {"cusp_trace.log", false, 3},
      {"cusp_sentences.log", false, 2},
      {"cusp_log.log", false, 3},
      {"vcs.log", false, 5},
      {"broadworks.log", false, 3},
      {"tps.xml", false, 3},
      {"tps.xml", true, 3},
      {"tropo.log", false, 0},
      {"broadworks_as.log", false, 10},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + (c.gzip ? ".gz" : ""));
    const std::string text = Fixture(c.fixture);
    ASSERT_FALSE(text.empty());
    App app;
    app.ParseFiles(
        {c.gzip ? dir.WriteGzip(std::string(c.fixture) + ".gz", text) : dir.Write(c.fixture, text)},
        true);
    // A load may leave no message list at all; that counts as 0, which is what the Tropo log is
    // expected to give.
    EXPECT_EQ(app.state.msgList ? app.state.msgList->GetNumMessages() : 0, c.messages);
  }
}

} // namespace
