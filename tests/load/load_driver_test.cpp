#include "load/load_driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/app.h"
#include "intake_test_util.h"
#include "load/load_host.h"
#include "load/trace_reader_registry.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {
namespace {

using sorvane::testing::TempDir;

// What the stand-in readers saw, in order.
std::vector<std::string>& ReadOrder() {
  static std::vector<std::string> order;
  return order;
}

// Adds one message per line holding "MSG", with the line's IP-looking word.
void MessageReader(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                   const MessagesToRead&) {
  ReadOrder().push_back(file->name);
  while (!lines.eof()) {
    const std::string_view line = lines.ReadLine();
    ++ctx.state.linesProcessed;
    if (line.find("MSG") == std::string_view::npos)
      continue;
    auto m = std::make_shared<Message>(std::string(line));
    m->SetSource(file);
    m->SetIpAddress("10.0.0." + std::to_string(lines.LineNumber()));
    ctx.state.msgList->AddMessage(m);
    ctx.state.messageTypesFound->containsSIPMessage = true;
  }
}

void CallingEnvironmentReader(const ParseContext& ctx, ArrayIterator& lines,
                              const SourceFileRef& file, const MessagesToRead&) {
  ReadOrder().push_back(file->name);
  EXPECT_TRUE(lines.eof()); // takes the file alone
  ctx.callingEnvironment["seen"] = file->name;
}

void ThrowingReader(const ParseContext&, ArrayIterator&, const SourceFileRef& file,
                    const MessagesToRead&) {
  ReadOrder().push_back(file->name);
  throw std::runtime_error("bad bytes");
}

class FakeHost : public LoadHost, public ProgressSink, public LoadTarget {
public:
  // LoadHost
  ProgressSink& Progress() override { return *this; }
  LoadTarget* Target() override { return this; }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void YieldEvents() override { ++yields; }
  // ProgressSink
  void SetTextLine1(std::string_view t) override { progress.push_back("1:" + std::string(t)); }
  void SetTextLine2(std::string_view t) override { progress.push_back("2:" + std::string(t)); }
  void SetProgressMaximum(int64_t v) override { progress.push_back("max:" + std::to_string(v)); }
  void SetProgressValue(int64_t v) override { progress.push_back("bar:" + std::to_string(v)); }
  void SetTimeRemainingText(std::string_view) override {}
  void Show() override { progress.push_back("show"); }
  void Refresh() override {}
  void Close() override { progress.push_back("close"); }
  // LoadTarget
  void ClearShownLoad() override { calls.push_back("clear"); }
  void SetLoadButtonsEnabled(bool on) override { calls.push_back(on ? "buttons on" : "off"); }
  void SetNewMessageList(const std::shared_ptr<MessageList>& list,
                         const std::shared_ptr<ContainsMessageType>&) override {
    calls.push_back("list");
    shownList = list;
  }
  void AddIpList(const std::vector<std::string>& a) override {
    calls.push_back("ips");
    ipCount += a.size();
  }
  void UpdateFilterPickLists(const FilterPickLists& lists) override {
    calls.push_back("picks");
    pickDeviceIps = lists.deviceIps;
  }
  void SetNewCallList(const std::shared_ptr<CallList>&) override { calls.push_back("calls"); }
  void SetLinesProcessedText(std::string_view t) override { linesText = t; }
  std::string GetLinesProcessedText() const override { return linesText; }
  std::shared_ptr<MessageList> GetAllMessagesMsgList() const override { return shownList; }

  // Progress lines of one kind ("1:", "bar:").
  std::vector<std::string> Progress(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& p : progress) {
      if (p.rfind(prefix, 0) == 0)
        out.push_back(p.substr(prefix.size()));
    }
    return out;
  }
  void Forget() {
    messages.clear();
    progress.clear();
    calls.clear();
  }

  std::vector<std::string> messages, progress, calls, pickDeviceIps;
  std::string linesText = "Lines Processed: 0";
  std::shared_ptr<MessageList> shownList;
  int yields = 0;
  size_t ipCount = 0;
};

class LoadDriverTest : public ::testing::Test {
protected:
  void SetUp() override {
    ReadOrder().clear();
    app.loadHost = &host;
  }
  std::filesystem::path Sdi(const std::string& name, int messages, int noise = 1) {
    std::string text = "StationInit: header\n";
    for (int i = 0; i < messages; ++i)
      text += "MSG " + std::to_string(i) + "\n";
    for (int i = 0; i < noise; ++i)
      text += "noise\n";
    return dir.Write(name, text);
  }

  TempDir dir;
  App app;
  FakeHost host;
  ScopedTraceReader sdi{app.traceReaders, 1, &MessageReader};
  ScopedTraceReader csf{app.traceReaders, 12, &MessageReader};
  ScopedTraceReader webexApp{app.traceReaders, 21, &MessageReader};
  ScopedTraceReader ios{app.traceReaders, 4, &ThrowingReader};
  ScopedTraceReader env{app.traceReaders, 22, &CallingEnvironmentReader};
};

TEST_F(LoadDriverTest, ClearingAndAppendingLoads) {
  app.ParseFiles({Sdi("a.txt", 2)}, true);
  ASSERT_TRUE(app.state.msgList);
  const auto first = app.state.msgList;
  const auto found = app.state.messageTypesFound;
  EXPECT_EQ(first->GetNumMessages(), 2);
  EXPECT_EQ(app.state.linesProcessed, 5); // the last line end leaves an empty last line
  EXPECT_EQ(host.shownList, first);
  // The empty list and call list at the start, the result at the end.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"off", "list", "clear", "calls", "buttons on",
                                                  "list", "ips", "ips", "picks", "calls"}));
  EXPECT_GE(host.ipCount, 2u);
  EXPECT_EQ(host.linesText, "Lines Processed: 5");
  EXPECT_TRUE(host.messages.empty());

  // Appending: the same list and records go on growing; filter lines stay.
  host.Forget();
  const auto h225 = app.state.h225msgList;
  app.ParseFiles({Sdi("b.txt", 1)}, false);
  EXPECT_EQ(app.state.msgList, first);
  EXPECT_EQ(app.state.messageTypesFound, found);
  EXPECT_EQ(app.state.h225msgList, h225);
  EXPECT_EQ(first->GetNumMessages(), 3);
  EXPECT_EQ(app.state.linesProcessed, 9);
  EXPECT_EQ(host.calls.front(), "buttons on");

  // Clearing again: everything new, the old list emptied at the start, the
  // pick lists keep every value.
  host.Forget();
  app.ParseFiles({Sdi("c.txt", 1)}, true);
  EXPECT_NE(app.state.msgList, first);
  EXPECT_NE(app.state.messageTypesFound, found);
  EXPECT_NE(app.state.h225msgList, h225);
  EXPECT_EQ(first->GetNumMessages(), 0);
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 1);
  EXPECT_EQ(app.state.linesProcessed, 4);
  EXPECT_EQ(host.calls.front(), "off");
  EXPECT_EQ(host.pickDeviceIps.size(), 2u); // 10.0.0.2 and 10.0.0.3 from every load
  EXPECT_FALSE(app.loadInProgress);
}

TEST_F(LoadDriverTest, ClientLogsWaitForTheOtherFiles) {
  const auto csfLog = dir.Write("csf.log", "[platform_print_sip_msg]\nMSG csf\n");
  const auto webex = dir.Write("webex.log", "x:BWC:INTERNAL: y\nMSG webex\n");
  app.ParseFiles({csfLog, Sdi("sdi.txt", 1), webex, dir.Write("callenv.dat", "k=v\n")}, true);
  EXPECT_EQ(ReadOrder(),
            (std::vector<std::string>{"sdi.txt", "callenv.dat", "csf.log", "webex.log"}));
  EXPECT_EQ(host.Progress("1:"),
            (std::vector<std::string>{"Opening file 1 of 4", "Opening file 1 of 4",
                                      "Opening file 2 of 4", "Opening file 3 of 4",
                                      "Opening file 4 of 4", "Processing deferred file 1 of 4",
                                      "Processing deferred file 2 of 4",
                                      "Sorting Messages by Timestamp...", "Finished"}));
  EXPECT_EQ(host.Progress("bar:"),
            (std::vector<std::string>{"1", "0", "1", "2", "3", "0", "1", "2"}));
  EXPECT_EQ(host.Progress("2:")[1], "Current File: csf.log");
  EXPECT_EQ(host.progress.back(), "close");
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 3);
}

// A clearing load that finds nothing leaves the empty list it began with:
// the previous load went when it started.
TEST_F(LoadDriverTest, NothingFoundLeavesTheEmptyListOfTheClearingLoad) {
  app.ParseFiles({Sdi("a.txt", 2)}, true);
  const auto list = app.state.msgList;
  host.Forget();

  app.ParseFiles({dir.Write("plain.txt", "nothing known\nhere\n")}, true);
  EXPECT_EQ(host.messages, std::vector<std::string>{kNoMessagesInFilesText});
  EXPECT_EQ(host.calls, (std::vector<std::string>{"off", "list", "clear", "calls"}));
  EXPECT_EQ(host.progress.back(), "close");
  EXPECT_EQ(list->GetNumMessages(), 0);
  EXPECT_NE(app.state.msgList, list);
  EXPECT_EQ(host.shownList, app.state.msgList);
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 0);
  EXPECT_EQ(app.state.linesProcessed, 0); // a file of unknown kind counts nothing
  EXPECT_EQ(host.linesText, "Lines Processed: 0");

  // An empty file list as well.
  host.Forget();
  app.ParseFiles({}, true);
  EXPECT_EQ(host.Progress("1:").front(), "Opening file 1 of 0");
  EXPECT_EQ(host.messages, std::vector<std::string>{kNoMessagesInFilesText});
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 0);
}

std::weak_ptr<MessageList> previousList;
std::weak_ptr<Message> previousMessage;
std::weak_ptr<CallList> previousCalls;

// Checks, as the first file is read, that nothing of the previous load is left.
void PreviousLoadGoneReader(const ParseContext& ctx, ArrayIterator& lines,
                            const SourceFileRef& file, const MessagesToRead& switches) {
  EXPECT_TRUE(previousList.expired());
  EXPECT_TRUE(previousMessage.expired());
  EXPECT_TRUE(previousCalls.expired());
  MessageReader(ctx, lines, file, switches);
}

// A clearing load lets the previous load go before it reads its first file
// (the windows hold the empty lists by then), so that two loads are never
// held at once; an appending load keeps it.
TEST_F(LoadDriverTest, ClearingLoadFreesThePreviousLoadBeforeReading) {
  for (const bool parallel : {false, true}) {
    app.parallelLoads = parallel;
    app.ParseFiles({Sdi("a.txt", 2), Sdi("b.txt", 1)}, true);
    ASSERT_EQ(app.state.msgList->GetNumMessages(), 3);
    previousList = app.state.msgList;
    previousMessage = app.state.msgList->At(0);
    previousCalls = app.state.parseCallList;
    ScopedTraceReader check(app.traceReaders, 1, &PreviousLoadGoneReader);
    app.ParseFiles({Sdi("c.txt", 1), Sdi("d.txt", 1)}, true);
    EXPECT_EQ(app.state.msgList->GetNumMessages(), 2) << parallel;
    EXPECT_EQ(host.shownList, app.state.msgList);
  }
  const auto kept = app.state.msgList;
  app.ParseFiles({Sdi("e.txt", 1)}, false);
  EXPECT_EQ(app.state.msgList, kept);
  EXPECT_EQ(kept->GetNumMessages(), 3);
}

// What the program keeps across loads (pick lists, address descriptions,
// the debug log) is moved aside and made again while a clearing load drops
// the one before: it comes out whole, in order, and goes on growing.
TEST_F(LoadDriverTest, ClearingLoadKeepsPickListsAliasesAndDebugRows) {
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel);
    app.parallelLoads = parallel;
    app.ParseFiles({Sdi("a.txt", 3), Sdi("b.txt", 2)}, true);
    app.deviceAliasList.SetDescriptionForIp("10.0.0.2", "Reception");
    app.deviceAliasList.SetLearntDescriptionForIp("10.0.0.3", "SEP00112233445566778899");
    app.pickLists.msgCallIdList.Add("call-id-longer-than-a-short-string@example.com");
    const std::vector<std::string> ips = app.pickLists.msgDeviceIpList.Values();
    const std::vector<std::string> callIds = app.pickLists.msgCallIdList.Values();
    const std::vector<std::string> rows = app.debugLog.Rows();
    ASSERT_FALSE(ips.empty());

    app.ParseFiles({Sdi("c.txt", parallel ? 8 : 5)}, true);
    std::vector<std::string> grown = ips;
    for (const std::string& ip : app.pickLists.msgDeviceIpList.Values()) {
      if (std::find(ips.begin(), ips.end(), ip) == ips.end())
        grown.push_back(ip);
    }
    EXPECT_EQ(app.pickLists.msgDeviceIpList.Values(), grown);
    EXPECT_GT(grown.size(), ips.size()); // c.txt's last messages name new addresses
    EXPECT_TRUE(app.pickLists.msgDeviceIpList.Contains(ips.front()));
    EXPECT_EQ(app.pickLists.msgCallIdList.Values(), callIds);
    EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.0.0.2"), "Reception");
    EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.0.0.3"), "SEP00112233445566778899");
    EXPECT_EQ(app.deviceAliasList.Count(), 2u);
    const std::vector<std::string> after = app.debugLog.Rows();
    ASSERT_GT(after.size(), rows.size());
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), after.begin()));
  }
}

TEST_F(LoadDriverTest, CallingEnvironmentAloneHandsOverTheEmptyListWithoutAMessage) {
  app.ParseFiles({Sdi("sdi.txt", 2)}, true);
  ASSERT_EQ(host.shownList->GetNumMessages(), 2);
  host.Forget();

  app.ParseFiles({dir.Write("callenv.dat", "k=v\n")}, true);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"off", "list", "clear", "calls", "buttons on",
                                                  "list", "ips", "ips", "picks", "calls"}));
  EXPECT_EQ(host.shownList, app.state.msgList);
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 0);
  EXPECT_EQ(app.callingEnvironment["seen"], "callenv.dat");
}

TEST_F(LoadDriverTest, FailingReaderAndUnreadableFileDoNotStopTheLoad) {
  const auto bad = dir.Write("ios.txt", "ccsipDisplayMsg:\n");
  app.ParseFiles({bad, dir.Path() / "missing.txt", Sdi("sdi.txt", 1)}, true);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], "Error reading ios.txt Error: bad bytes");
  EXPECT_EQ(host.messages[1].rfind("Error reading missing.txt Error: ", 0), 0u);
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 1);
  EXPECT_EQ(host.shownList, app.state.msgList);
  EXPECT_EQ(host.progress.back(), "close");
  EXPECT_FALSE(app.loadInProgress);

  // A load whose only file failed says so, and not "No known messages".
  host.Forget();
  app.ParseFiles({bad}, true);
  EXPECT_EQ(host.messages, std::vector<std::string>{"Error reading ios.txt Error: bad bytes"});
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 0);
}

// What is not a regular file is refused with what it is, before it is opened:
// a pipe would hold the load up for ever (its opening waits for a writer), a
// device such as /dev/zero would be read until memory runs out. By a file
// load, in order or on workers, and by a folder load.
TEST_F(LoadDriverTest, PipesDevicesAndFoldersAreRefusedWithTheReason) {
  const auto fifo = dir.Path() / "in" / "trace.fifo";
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Sdi("in/sdi.txt", 1);
  for (const bool parallel : {false, true}) {
    host.Forget();
    app.parallelLoads = parallel;
    app.ParseFiles({fifo, "/dev/zero", dir.Path() / "in", dir.Path() / "in" / "sdi.txt"}, true);
    EXPECT_EQ(host.messages, (std::vector<std::string>{
                                 "Error reading trace.fifo Error: it is a pipe, not a regular file",
                                 "Error reading zero Error: it is a device, not a regular file",
                                 "Error reading in Error: it is a folder, not a regular file"}))
        << parallel;
    EXPECT_EQ(app.state.msgList->GetNumMessages(), 1);

    host.Forget();
    FolderLoadOptions everything;
    everything.filterName = "All Files";
    app.DoFileOpenFolder(dir.Path() / "in", everything);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Error reading trace.fifo Error: it is a "
                                                      "pipe, not a regular file"});
    EXPECT_EQ(app.state.msgList->GetNumMessages(), 1);
  }
}

TEST_F(LoadDriverTest, KindsWithoutReaderAreCountedAndUnknownKindsAreNot) {
  ScopedTraceReader none(app.traceReaders, 8, nullptr); // kind 8 without its reader
  app.ParseFiles({dir.Write("cusp.log", "Request sent at 1\nb\nc"),
                  dir.Write("plain.txt", "x\ny\n"), Sdi("a.txt", 2)},
                 true);
  EXPECT_EQ(app.state.linesProcessed, 3 + 5);
  bool logged = false;
  for (const auto& row : app.debugLog.Rows()) {
    logged = logged || row.find(" No reader yet for file type 8") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

App* reenteredApp = nullptr;

void ReenteringReader(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                      const MessagesToRead& switches) {
  // The windows' events run during a load; a second load must not start.
  reenteredApp->ParseFiles({std::filesystem::path(file->path)}, true);
  MessageReader(ctx, lines, file, switches);
}

TEST_F(LoadDriverTest, NoSecondLoadInsideALoad) {
  ScopedTraceReader reenter(app.traceReaders, 1, &ReenteringReader);
  reenteredApp = &app;
  app.ParseFiles({Sdi("a.txt", 2)}, true);
  EXPECT_EQ(ReadOrder(), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 2);
}

TEST_F(LoadDriverTest, FolderLoadHoldsBackClientLogsLikeAFileLoad) {
  Sdi("folder/ccm1.txt", 1);
  dir.Write("folder/a_csf.txt", "[platform_print_sip_msg]\nMSG\n");
  dir.Write("folder/notes.log", "MSG\n");
  FolderLoadOptions options;
  options.filterName = "Any *.txt file";
  app.DoFileOpenFolder(dir.Path() / "folder", options);
  // Client logs wait for the other files, whatever the folder's order.
  EXPECT_EQ(ReadOrder(), (std::vector<std::string>{"ccm1.txt", "a_csf.txt"}));
  EXPECT_EQ(host.Progress("1:")[1], "Opening file 1 of 2 from folder folder");
  EXPECT_EQ(host.Progress("bar:").back(), "2");
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 2);

  host.Forget();
  dir.Write("empty/readme.txt", "nothing\n");
  app.DoFileOpenFolder(dir.Path() / "empty", options);
  EXPECT_EQ(host.messages,
            std::vector<std::string>{"No known messages found in empty. Is this file from a "
                                     "supported platform and is the appropriate trace level "
                                     "enabled?"});
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 0);
}

// The real readers of kinds 12 and 22: a Jabber log is unmasked with the
// calling-environment file of its load, before or after it in the folder.
TEST(CallingEnvironmentLoad, JabberLogIsUnmaskedWithTheFileOfItsLoadInAnyOrder) {
  const std::string jabber = "2024-03-05 14:22:10,512 DEBUG [platform_print_sip_msg] - "
                             "sipio-sent---> \nINVITE sip:2001@10.10.1.20 SIP/2.0\n"
                             "Via: SIP/2.0/TCP 10.10.1.50:5060;branch=z1\n"
                             "To: <sip:2001@10.10.1.20>\nCall-ID: {!callid!}\n"
                             "::End-Of-Sip-Message::\n";
  for (bool folder : {false, true}) {
    TempDir dir;
    App app;
    FakeHost host;
    app.loadHost = &host;
    const auto log = dir.Write("in/a_jabber.log", jabber);
    const auto env = dir.Write("in/c1.dat", R"({"callid": "unmasked-1"})");
    if (folder) {
      FolderLoadOptions options;
      options.filterName = "All Files";
      app.DoFileOpenFolder(dir.Path() / "in", options);
    } else {
      app.ParseFiles({log, env}, true);
    }
    ASSERT_EQ(app.state.msgList->GetNumMessages(), 1) << folder;
    const auto& m = dynamic_cast<const SIPMessage&>(*app.state.msgList->At(0));
    EXPECT_EQ(m.GetCallId(), "unmasked-1") << folder;
    EXPECT_TRUE(host.messages.empty()) << folder;
  }
}

// A calling-environment file that fails to parse says why; a load of it
// alone is still no trace without messages.
TEST(CallingEnvironmentLoad, FileThatFailsToParseIsReportedAlone) {
  TempDir dir;
  App app;
  FakeHost host;
  app.loadHost = &host;
  app.callingEnvironment["kept"] = "yes";
  app.ParseFiles({dir.Write("c7.dat", "{\"a\": 1,}")}, true);
  EXPECT_EQ(
      host.messages,
      (std::vector<std::string>{
          "Error parsing Calling Environment File. c7.dat: a string was expected at byte 9"}));
  EXPECT_EQ(app.callingEnvironment.size(), 1u);

  for (const bool parallel : {false, true}) {
    host.Forget();
    app.parallelLoads = parallel;
    std::ifstream in(std::string(SORVANE_TEST_DATA) + "/webex/callenv_broken.dat");
    const std::string broken((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(broken.empty());
    app.ParseFiles({dir.Write("callenv_broken.dat", broken)}, true);
    ASSERT_EQ(host.messages.size(), 1u) << parallel;
    EXPECT_EQ(
        host.messages[0].rfind("Error parsing Calling Environment File. callenv_broken.dat: ", 0),
        0u)
        << host.messages[0];
  }

  // A good file is read and, alone, gives no message about messages.
  host.Forget();
  app.ParseFiles({dir.Write("C8.DAT", "{\"b\": 2}")}, true);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(app.callingEnvironment.at("b"), "2");
}

} // namespace
} // namespace sorvane
