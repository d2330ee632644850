/*
 * Checks the text export of one call record: its content, its suggested file name and the way it
 * reaches the disk. CdrExportText makes the text, and WriteCdrExport puts the same text into a
 * file, so the write test compares the two directly. FullCall supplies a filled record for the
 * golden file and the write test, while an empty record shows what stands in for missing values.
 */
#include "views/calls/cdr_text_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

#include "cdr/cdr_time.h"
#include "core/save_failure_test_util.h"
#include "views/calls/cdr_fixture.h"

using namespace sorvane;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  // Opened as binary so that line endings are compared byte for byte. A file that cannot be opened
  // reads as empty text, which makes the comparison with an export fail.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A call with a value in every kind of line the export writes.
CdrPtr FullCall() {
  // The times agree with each other: the connect comes 2 seconds after the start and the
  // disconnect 38 seconds after the connect, which is the duration given. A value changed here
  // must also change in the golden file.
  return test::Cdr({{"globalCallID_callManagerId", "2"},
                    {"globalCallID_callId", "1234"},
                    {"globalCallId_ClusterID", "StandAloneCluster"},
                    {"dateTimeOrigination", "1797501600"},
                    {"dateTimeConnect", "1797501602"},
                    {"dateTimeDisconnect", "1797501640"},
                    {"duration", "38"},
                    {"callingPartyNumber", "\"1000\""},
                    {"originalCalledPartyNumber", "2000"},
                    {"finalCalledPartyNumber", "2001"},
                    {"destCause_value", "16"},
                    {"destIpAddr", "-1408103158"},
                    {"destMediaTransportAddress_IP", "-1408103158"},
                    {"destMediaCap_payloadCapability", "4"},
                    {"destVideoTransportAddress_IP", "-1408103158"},
                    {"origVideoCap_Resolution", "3"},
                    {"origDTMFMethod", "2"},
                    {"IncomingProtocolID", "1"},
                    {"IncomingProtocolCallRef", "abc@10.10.1.10"},
                    {"origDeviceSessionID", "s-orig"},
                    {"destDeviceSessionID", "s-dest"}});
}

} // namespace

TEST(CdrTextExportTest, MatchesTheGoldenFile) {
  const std::string text = CdrExportText(*FullCall());
  EXPECT_EQ(text, ReadAll(fs::path(SORVANE_TEST_DATA) / "calls" / "cdr_export.txt"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 109);
}

// Missing values do not shorten the export: it has the same 109 lines as the full call. The
// fallback depends on the line, for example "n/a" for a time, nothing for the duration and
// "Unknown" for the protocol.
TEST(CdrTextExportTest, EmptyRecordStillGivesEveryLine) {
  CdrDataStruct empty;
  const std::string text = CdrExportText(empty);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 109);
  const struct {
    std::string_view line;
  } rows[] = {{"Call Connect Time: n/a\n"},
              {"Duration:  seconds\n"},
              {"Destination Disconnect Cause Code: () No error\n"},
              {"Origination IPv4 Address: 0.0.0.0\n"},
              {"Destination Video Resolution: 0\n"},
              {"Incoming Protocol: Unknown\n"},
              {"\nRaw CDR String:\n\n"}};
  for (const auto& r : rows)
    EXPECT_NE(text.find(r.line), std::string::npos) << r.line;
}

TEST(CdrTextExportTest, SuggestedNameIsSafe) {
  const struct {
    std::string_view cluster, node, call, name;
  } rows[] = {
      {"StandAloneCluster", "2", "1234", "cdr_export_StandAloneCluster_2_1234.txt"},
      {"", "", "", "cdr_export___.txt"},
      {"../../etc", "a/b", "c\\d", "cdr_export_______etc_a_b_c_d.txt"},
      {"x:y*z?", "<1>", "\"|\t", "cdr_export_x_y_z___1_____.txt"},
  };
  // Each character that is replaced becomes one underscore, so "../../etc" turns into six of them
  // and "etc". Empty parts keep their separators, which gives three underscores in a row.
  for (const auto& r : rows) {
    CdrDataStruct c;
    c.SetText(CdrField::globalCallId_ClusterID, r.cluster);
    c.SetText(CdrField::globalCallID_callManagerId, r.node);
    c.SetText(CdrField::globalCallID_callId, r.call);
    EXPECT_EQ(CdrExportFileName(c), r.name);
  }
}

TEST(CdrTextExportTest, WritesThroughATemporaryFileAndReportsFailure) {
  // The random number keeps runs that overlap from sharing a folder.
  const fs::path dir = fs::temp_directory_path() /
                       ("cdr_text_export_test_" + std::to_string(std::random_device{}()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path target = dir / "out.txt";
  std::ofstream(target) << "an older, longer export that must go away completely\n";
  const CdrPtr call = FullCall();
  std::string error;
  ASSERT_TRUE(WriteCdrExport(target, *call, &error)) << error;
  EXPECT_EQ(ReadAll(target), CdrExportText(*call));
  EXPECT_FALSE(fs::exists(dir / "out.txt.part"));

  // The folder is missing, so the file cannot be created. The message has the file name without
  // its path, followed by the system's reason.
  EXPECT_FALSE(WriteCdrExport(dir / "no such folder" / "x.txt", *call, &error));
  EXPECT_EQ(error, "cannot create x.txt: " + std::generic_category().message(ENOENT));
#if !defined(_WIN32)
  // A full disk: the user's file keeps its content, the reason is given.
  {
    // The limit ends with this block, before the file is read back. An export has 109 line breaks,
    // so it cannot fit into 100 bytes and the write must fail partway.
    const test::FileSizeLimit full(100);
    EXPECT_FALSE(WriteCdrExport(target, *call, &error));
  }
  EXPECT_EQ(error, "cannot write out.txt: " + std::generic_category().message(EFBIG));
  // Still the export from the successful call above, and the partial file is gone.
  EXPECT_EQ(ReadAll(target), CdrExportText(*call));
  EXPECT_FALSE(fs::exists(dir / "out.txt.part"));
#endif
  fs::remove_all(dir);
}
