/*
 * Checks the import of call records from plain, gzipped, damaged and foreign files into a
 * CallList. The helpers write generated records to a temporary folder, ImportRawCdrFiles reads
 * them, and the tests compare the ids, the order and the times in the list with what was written.
 * Failures come back by file name next to the records that could still be read. The last test
 * covers CdrImportUtcOffset, which finds the offset that an import can then be given as its third
 * argument.
 */
#include "views/calls/cdr_import.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/message_list.h"
#include "core/temp_dir_test_util.h"
#include "core/time_model.h"
#include "core/trace_time_context.h"
#include "input/gzip_test_util.h"
#include "views/calls/cdr_fixture.h"

using namespace sorvane;
namespace fs = std::filesystem;

namespace {

// Gives each test a new folder and removes it with its files afterwards, so tests can reuse file
// names.
class CdrImportTest : public ::testing::Test {
protected:
  void SetUp() override { dir_ = sorvane::testing::FreshTempDir("cdr-import-test"); }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be imported as soon as Write returns.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Unlike Write, this does not create parent folders. A name such as "drop/b.csv.gz" needs an
  // earlier Write into "drop".
  fs::path WriteGzip(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    gzFile gz = gzopen(p.c_str(), "wb1");
    gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
    gzclose(gz);
    return p;
  }

  fs::path dir_;
};

// A record that can be told from its neighbours: n is the call id and also the seconds added to
// the start time. Without a calling number the id is used for that too.
std::string Record(int n, std::string_view calling = "") {
  const std::string id = std::to_string(n);
  const std::string time = std::to_string(1797501600 + n);
  return test::CdrLine({{"globalCallID_callId", id},
                        {"dateTimeOrigination", time},
                        {"callingPartyNumber", calling.empty() ? id : calling}});
}

std::vector<std::string> CallIds(const CallList& calls) {
  std::vector<std::string> ids;
  for (size_t i = 0; i < static_cast<size_t>(calls.GetNumCalls()); ++i)
    ids.emplace_back(calls.At(i)->globalCallID_callId());
  return ids;
}

} // namespace

// A line is taken as a call when its first column is 1, quoted or not, so the header lines, type
// 2, " 1", "01" and the blank line are passed over. LF, CRLF and a lone CR all end a line, and the
// last line needs no ending. A file without calls is not a failure.
TEST_F(CdrImportTest, GoodQuotedAndGarbageFiles) {
  const std::string header = "\"cdrRecordType\",\"globalCallID_callManagerId\"\n\"INTEGER\"\n";
  // substr(1) takes off the plain leading 1 so that the quoted one can stand in its place.
  const std::string quoted = "\"1\"" + Record(7).substr(1);
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> ids;
  } rows[] = {
      {"lf.csv", header + Record(1) + "\n" + Record(2) + "\n", {"1", "2"}},
      {"crlf.csv", header + Record(1) + "\r\n" + Record(2) + "\r\n", {"1", "2"}},
      {"cr.txt", Record(1) + "\r" + Record(2), {"1", "2"}},
      {"quoted.csv", quoted + "\n", {"7"}},
      {"other types.csv", "2," + Record(1).substr(2) + "\n 1,x\n01,x\n\n" + Record(3), {"3"}},
      {"short record.csv", "1,1,44,3,1797501600", {"44"}},
      {"garbage.bin",
       std::string("\x00\xff\x1f\x8b,,\"\n\r\"1", 11) + std::string(3000, '\xfe'),
       {}},
  };
  for (const auto& r : rows) {
    CallList calls;
    const CdrImportResult result = ImportRawCdrFiles({Write(r.name, r.bytes)}, calls, 0);
    EXPECT_EQ(CallIds(calls), r.ids) << r.name;
    EXPECT_EQ(result.callsAdded, static_cast<int64_t>(r.ids.size())) << r.name;
    EXPECT_TRUE(result.failedFiles.empty()) << r.name;
  }
}

TEST_F(CdrImportTest, FoldersGzipAndUtf8) {
  const std::string text = Record(1, "Jos\xc3\xa9") + "\n" + Record(2) + "\n";
  Write("drop/a/plain.csv", text);
  WriteGzip("drop/b.csv.gz", text);
  Write("drop/trace.txt", "12/17/2026 10:00:00.000 |AppInfo |nothing here\n");
  CallList calls;
  const CdrImportResult result = ImportRawCdrFiles({dir_ / "drop"}, calls, 0);
  // Both files hold the ids 1 and 2, so the check does not depend on which of them is read first.
  // At(2) below is the first record of the second file either way.
  EXPECT_EQ(CallIds(calls), (std::vector<std::string>{"1", "2", "1", "2"}));
  EXPECT_TRUE(result.failedFiles.empty());
  EXPECT_EQ(calls.At(2)->callingPartyNumber(), "Jos\xc3\xa9") << "bytes above 127 kept";
}

// A file that cannot be opened and one whose read fails are named in one
// message; the records before the failure stay, the cut last one goes.
TEST_F(CdrImportTest, UnreadableAndTruncatedFilesAreNamed) {
  std::string text;
  std::set<std::string> lines;
  for (int i = 0; i < 400; ++i) {
    const std::string line = Record(i, std::to_string(i * 7919));
    // Keeps the exact text of each record, so that a record imported from the cut file can be
    // proved whole and not just present.
    lines.insert(line);
    text += line + "\n";
  }
  const fs::path whole = WriteGzip("whole.gz", text);
  std::ifstream in(whole, std::ios::binary);
  const std::string gz((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path cut = Write("cut.csv.gz", gz.substr(0, gz.size() * 6 / 10));

  CallList calls;
  const CdrImportResult result =
      ImportRawCdrFiles({dir_ / "missing.csv", cut, Write("good.csv", Record(999))}, calls, 0);
  ASSERT_EQ(result.failedFiles.size(), 2u);
  // Tests the start of the text alone, because the reason after the colon is left open here. The
  // failures are listed in the order in which the files were given.
  EXPECT_EQ(result.failedFiles[0].rfind("missing.csv: ", 0), 0u);
  EXPECT_EQ(result.failedFiles[1], "cut.csv.gz: unexpected end of file");
  // More than one call means that the cut file gave something besides 999; fewer than 401 means
  // that it did not give all 400.
  ASSERT_GT(calls.GetNumCalls(), 1);
  EXPECT_LT(calls.GetNumCalls(), 401);
  // Stops before the last call, which is 999 from good.csv and not in the set. Finding it last
  // shows that the import went on after two failures.
  for (size_t i = 0; i + 1 < static_cast<size_t>(calls.GetNumCalls()); ++i)
    EXPECT_TRUE(lines.count(std::string(calls.At(i)->rawString))) << "record " << i << " cut";
  EXPECT_EQ(CallIds(calls).back(), "999");

  const std::string message = CdrImportFailureText(result.failedFiles);
  EXPECT_NE(message.find("missing.csv"), std::string::npos);
  EXPECT_NE(message.find("cut.csv.gz"), std::string::npos);
  EXPECT_EQ(CdrImportFailureText({}), "");
}

// A cut gzip file gives every complete record that zlib can inflate from
// what is there, also when that is megabytes more than one read; the cut
// last record goes.
TEST_F(CdrImportTest, CutGzipImportsEveryCompleteRecord) {
  std::string text;
  // Adds records until the text reaches 5 MB (5,242,880 bytes). The changing calling numbers keep
  // the lines from being near copies of each other.
  for (int i = 0; text.size() < (5u << 20); ++i)
    text += Record(i, std::to_string(i * 7919)) + "\n";
  const fs::path whole = WriteGzip("whole.gz", text);
  std::ifstream in(whole, std::ios::binary);
  const std::string gz((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t thirds : {1u, 2u}) {
    const std::string cut = gz.substr(0, gz.size() * thirds / 3);
    const std::string prefix = test::InflatePrefix(cut);
    ASSERT_LT(prefix.size(), text.size());
    // The inflated part must end inside a record. If it ended on a line break there would be no
    // cut record to drop, and the test would pass without checking that.
    ASSERT_NE(prefix.back(), '\n');
    // Each complete record ends in one line break, so this count is the number of calls to expect.
    const auto complete = std::count(prefix.begin(), prefix.end(), '\n');
    CallList calls;
    const CdrImportResult result = ImportRawCdrFiles({Write("cut.csv.gz", cut)}, calls, 0);
    EXPECT_EQ(calls.GetNumCalls(), complete) << thirds;
    EXPECT_EQ(result.callsAdded, complete);
    ASSERT_EQ(result.failedFiles.size(), 1u);
    EXPECT_EQ(result.failedFiles[0], "cut.csv.gz: unexpected end of file");
  }
}

// File CDRs are UTC; they are moved once into the trace's clock. Without a
// trace they keep the times the file states, in any zone of the machine.
TEST_F(CdrImportTest, TimesShiftIntoTheTraceClockAndStayUtcWithoutOne) {
  const fs::path file = Write("one.csv", Record(0));
  // The list keeps times as milliseconds since 1904, while the file states seconds since 1970.
  const int64_t utcMsec = (1797501600 + kSeconds1904To1970) * 1000;
  const char* saved = std::getenv("TZ");
  // Copied before the first setenv, which may change the storage that getenv points to. The
  // pointer itself is later tested just for null, to tell an unset TZ from an empty one.
  const std::string restore = saved ? saved : "";
  for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    // The C library takes up the changed TZ here. The checks below use EXPECT, not ASSERT, so that
    // a failure cannot leave the test before the zone is restored.
    tzset();
    CallList stated;
    ImportRawCdrFiles({file}, stated, -5 * 3600);
    // Five hours west is 18,000,000 ms less than the stated time, the same in each machine zone.
    EXPECT_EQ(stated.At(0)->dateTimeOriginationMsec, utcMsec - 5 * 3600 * 1000);
    CallList noTrace;
    ImportRawCdrFiles({file}, noTrace, std::nullopt);
    EXPECT_EQ(noTrace.At(0)->dateTimeOriginationMsec, utcMsec);
    EXPECT_EQ(noTrace.At(0)->gmtOffsetSecs, 0);
  }
  if (saved)
    setenv("TZ", restore.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Large files are parsed in slices; the calls still come in file order.
TEST_F(CdrImportTest, LargeFilesKeepTheirOrder) {
  std::string text = "\"cdrRecordType\"\n";
  std::vector<std::string> expected;
  for (int i = 0; i < 5000; ++i) {
    std::string record = Record(i);
    // Every seventh record, starting with 3, becomes type 2 and must be missing from the result.
    // That leaves 4286 of 5000 calls in about 750 KB of text, so a lost, doubled or swapped slice
    // shows up in the id list.
    if (i % 7 == 3)
      record[0] = '2'; // not "2" + substr: GCC 12 -Wrestrict false positive at -O2
    text += record + "\n";
    if (i % 7 != 3)
      expected.push_back(std::to_string(i));
  }
  CallList calls;
  const CdrImportResult result = ImportRawCdrFiles({Write("large.csv", text)}, calls, std::nullopt);
  EXPECT_EQ(CallIds(calls), expected);
  EXPECT_EQ(result.callsAdded, static_cast<int64_t>(expected.size()));
}

// Imported CDRs move by the offset the load's own trace CDRs found, then by
// the one its traces state; without either they stay UTC. A file CDR keeps no
// offset of its own.
TEST_F(CdrImportTest, ImportOffsetComesFromTheTraceCdrsFirst) {
  const std::string prefix = "12/17/2026 10:00:20.050 |AppInfo  |EnvProcessCdr::outputCdrData: "
                             "CDR data (1)-";
  // Builds a record as if read from a trace line stamped 10:00:20. Its offset comes from comparing
  // that stamp with the disconnect time, so the argument decides whether there is one to find.
  auto traceCdr = [&](std::string_view disconnect) {
    return std::make_shared<CdrDataStruct>(prefix +
                                               test::CdrLine({{"dateTimeOrigination", "1797494400"},
                                                              {"dateTimeDisconnect", disconnect}}),
                                           TraceTimeContext::Sdi(), "");
  };
  const CdrPtr twoHoursEast = traceCdr("1797494420"); // 08:00:20 UTC on a 10:00:20 trace
  ASSERT_EQ(twoHoursEast->gmtOffsetSecs, 2 * 3600);
  // Has a trace time but no disconnect to compare it with, so it offers no offset. fromFile is the
  // reverse: a disconnect time without a trace line.
  const CdrPtr noDisconnect = traceCdr("0");
  ASSERT_TRUE(noDisconnect->HasTraceTime());
  const CdrPtr fromFile =
      test::Cdr({{"dateTimeOrigination", "1797494400"}, {"dateTimeDisconnect", "1797494420"}});

  // One message list states an offset of minus five hours and the other states none.
  MessageList stating;
  auto message = std::make_shared<Message>("x");
  message->SetNewGmtOffset(-5 * 3600);
  message->usingGlobalGmtOffset = false;
  stating.AddMessage(message);
  MessageList silent;
  silent.AddMessage(std::make_shared<Message>("y"));

  const struct {
    const char* name;
    std::vector<CdrPtr> calls;
    const MessageList* messages;
    std::optional<int64_t> offset;
  } rows[] = {
      {"trace CDR over stated", {fromFile, noDisconnect, twoHoursEast}, &stating, 2 * 3600},
      {"trace CDR, traces silent", {twoHoursEast}, &silent, 2 * 3600},
      {"no trace CDR: stated", {fromFile, noDisconnect}, &stating, -5 * 3600},
      {"nothing: UTC", {fromFile}, &silent, std::nullopt},
      {"no load", {}, nullptr, std::nullopt},
  };
  // In the first row two calls without a usable offset come before the one that has it, so the
  // search must go past them. The empty result is kept apart from an offset of 0.
  for (const auto& r : rows) {
    CallList calls;
    for (const CdrPtr& c : r.calls)
      calls.AddCall(c);
    EXPECT_EQ(CdrImportUtcOffset(&calls, r.messages), r.offset) << r.name;
  }
  EXPECT_EQ(CdrImportUtcOffset(nullptr, nullptr), std::nullopt);
}
