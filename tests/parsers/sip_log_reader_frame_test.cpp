/*
 * Tests the layer that SIP log readers share, from single lines up to whole files. The lowest
 * tests check a cursor that hands out lines, takes the last one back and keeps the running count
 * of lines processed. Above it, hand-built messages are recorded by their Cisco GUID and added to
 * the message list, with the node id passed from call to call in a string the caller owns. At the
 * top, three readers run over the same generated blocks, and their rows, line numbers and counts
 * must match one table of expectations.
 */
#include "parsers/sip_log_reader_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/cisco_guid_call.h"
#include "parsers/clients/cms_sip_trace_reader.h"
#include "parsers/clients/csf_log_reader.h"
#include "parsers/phones/synergy_lite_log_reader.h"
#include "parsers/sip_log_test_util.h"

namespace sorvane {
namespace {

using testing::RunLogReader;
using testing::SipRow;
using testing::SipRows;

TEST(LogLineCursor, CountsEveryLineOnceWhateverIsGivenBack) {
  ArrayIterator lines = ArrayIterator::FromText("a\nb\nc");
  // The counter belongs to the caller and starts at 10, so the cursor has to add to it and not set
  // it. Two lines taken and one given back leave 11; the second PushBack changes nothing.
  int64_t processed = 10;
  LogLineCursor cursor(lines, processed);
  EXPECT_EQ(cursor.TakeLine(), "a");
  EXPECT_EQ(cursor.LineNumber(), 1);
  EXPECT_EQ(cursor.TakeLine(), "b");
  cursor.PushBack();
  cursor.PushBack(); // only the line just taken can go back
  EXPECT_EQ(cursor.LineNumber(), 1);
  EXPECT_EQ(processed, 11);
  EXPECT_TRUE(cursor.HasLine());
  EXPECT_EQ(cursor.TakeLine(), "b");
  EXPECT_EQ(cursor.LineNumber(), 2);
  EXPECT_EQ(cursor.TakeLine(), "c");
  cursor.PushBack();
  // Giving back the last line makes HasLine true again, so a loop on HasLine would still see that
  // line.
  EXPECT_TRUE(cursor.HasLine());
  EXPECT_EQ(cursor.TakeLine(), "c");
  EXPECT_FALSE(cursor.HasLine());
  // Five takes less the two returns that had an effect come to three lines: 10 + 3.
  EXPECT_EQ(processed, 13);
}

TEST(LogLineCursor, UnmasksLinesGivenBackAgain) {
  ArrayIterator lines = ArrayIterator::FromText("x {!Name!} y\nz");
  int64_t processed = 0;
  // The key is in lower case while the mark in the text reads {!Name!}, so the lookup must ignore
  // case. The line given back has to come out unmasked as well, not as the raw text.
  CallingEnvironment env{{"name", "Bob"}};
  LogLineCursor cursor(lines, processed, env);
  EXPECT_EQ(cursor.TakeLine(), "x Bob y");
  cursor.PushBack();
  EXPECT_EQ(cursor.TakeLine(), "x Bob y");
  EXPECT_EQ(cursor.TakeLine(), "z");
}

// Without an environment, with an empty one and with one that unmasks, the
// lines, their numbers and the count come out alike but for the unmasking.
TEST(LogLineCursor, ReadsAlikeWithAndWithoutAnEnvironment) {
  const CallingEnvironment empty;
  const CallingEnvironment names{{"name", "Bob"}};
  struct Case {
    const char* name;
    const CallingEnvironment* env;
    const char* first;
  } cases[] = {
      {"no environment", nullptr, "a {!Name!}"},
      {"an empty environment", &empty, "a {!Name!}"},
      {"an environment that unmasks", &names, "a Bob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrayIterator lines = ArrayIterator::FromText("a {!Name!}\nb\n\nc");
    int64_t processed = 5;
    LogLineCursor cursor =
        c.env ? LogLineCursor(lines, processed, *c.env) : LogLineCursor(lines, processed);
    std::vector<std::string> read;
    std::vector<int64_t> numbers;
    // The vector counts reads with their repeats, so the line given back is b after the second
    // read and the empty line after the fourth. That makes six reads of four lines, and the empty
    // line has a number of its own.
    while (cursor.HasLine()) {
      read.emplace_back(cursor.TakeLine());
      numbers.push_back(cursor.LineNumber());
      if (read.size() == 2 || read.size() == 4)
        cursor.PushBack();
    }
    EXPECT_EQ(read, (std::vector<std::string>{c.first, "b", "b", "", "", "c"}));
    EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(processed, 5 + 4);
  }
}

// Builds a message whose text opens with the start line, with no log line in front of it. The
// Call-ID is the same for each message, so the tests below tell calls apart by the GUID; an empty
// one leaves the Cisco-Guid line out.
std::shared_ptr<SIPMessage> Invite(ReaderRig& app, std::string_view from, std::string_view to,
                                   std::string_view guid, std::string_view name = "INVITE") {
  std::string text = std::string(name) + " sip:" + std::string(to) + "@10.0.0.2 SIP/2.0\n" +
                     "From: <sip:" + std::string(from) +
                     "@10.0.0.1>;tag=1\nTo: <sip:" + std::string(to) + "@10.0.0.2>\nCall-ID: c\n";
  if (!guid.empty())
    text += "Cisco-Guid: " + std::string(guid) + "\n";
  return MakeSipLogMessage(app.ReaderContext(), text, "");
}

TEST(RecordCiscoGuidCall, FirstMessageMakesTheRecordLaterOnesItsOutgoingSide) {
  ReaderRig app;
  IosGuidList calls;
  const std::string guid = "1111111111-2222222222-3333333333-4444444444";
  auto first = Invite(app, "1001", "2001", guid);
  // 3,661,999 ms is one hour, one minute, one second and 999 ms. The record keeps the
  // milliseconds, while its seconds field drops the 999 and gives 3661; counted from 1904 that
  // reads 01:01:01.
  first->SetWallClockTime(3'661'999);
  RecordCiscoGuidCall(calls, *first);
  ASSERT_EQ(calls.size(), 1u);
  // This reference is read again after the later calls, so the record must be updated in place and
  // not replaced by a new one.
  const CdrDataStruct& call = *calls.at(guid);
  EXPECT_EQ(call.callingPartyNumber(), "1001");
  EXPECT_EQ(call.originalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.dateTimeOriginationMsec, 3'661'999);
  EXPECT_EQ(call.dateTimeOrigination(), "3661");
  EXPECT_EQ(call.dateTimeOriginationFormatted, "1904-01-01 01:01:01");
  EXPECT_EQ(call.IncomingProtocolID(), "1");
  EXPECT_FALSE(first->GetAnalysisCallId().empty());
  EXPECT_EQ(call.IncomingProtocolCallRef(), first->GetAnalysisCallId());
  EXPECT_EQ(call.OutgoingProtocolID(), "");

  // The GUID alone selects the record, whatever the method is. Each message moves the final called
  // number on, so 2003 from the last one stays, while the caller, the original number and the
  // start time keep the first message's values.
  RecordCiscoGuidCall(calls, *Invite(app, "9", "2002", guid, "BYE"));
  RecordCiscoGuidCall(calls, *Invite(app, "9", "2003", guid, "ACK"));
  RecordCiscoGuidCall(calls, *Invite(app, "9", "2004", "")); // no GUID: no record
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(call.finalCalledPartyNumber(), "2003");
  EXPECT_EQ(call.originalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.callingPartyNumber(), "1001");
  EXPECT_EQ(call.dateTimeOrigination(), "3661");
  EXPECT_EQ(call.OutgoingProtocolID(), "1");
  // The same GUID gives the same analysis id, so both sides of the record refer to one id.
  EXPECT_EQ(call.OutgoingProtocolCallRef(), first->GetAnalysisCallId());
}

TEST(AddSipLogMessage, CarriesNodeIdsOverAndDropsNamelessMessages) {
  ReaderRig app;
  const auto file = std::make_shared<const SourceFile>(SourceFile{"a.log", "/x/a.log"});
  std::string last;
  // The first empty entry has nothing to inherit and stays empty; the later ones take the last id
  // seen, A until B comes. The id travels in the string passed by reference, so the messages of
  // one log must share it.
  const char* const nodes[] = {"", "A", "", "", "B", ""};
  for (int i = 0; i < 6; ++i) {
    auto m = Invite(app, "1", "2", "");
    m->SetNodeId(nodes[i]);
    AddSipLogMessage(app.ReaderContext(), m, file, 10 + i, last);
  }
  std::vector<std::string> got;
  for (const SipRow& r : SipRows(app))
    got.push_back(r.node);
  EXPECT_EQ(got, (std::vector<std::string>{"", "A", "A", "A", "B", "B"}));
  EXPECT_EQ(SipRows(app)[3].line, 13);
  EXPECT_EQ(app.state.msgList->At(0)->GetSourceFilePath(), "/x/a.log");
  EXPECT_TRUE(app.state.messageTypesFound->containsSIPMessage);

  // A name-less message with a GUID is neither listed nor recorded.
  ReaderRig other;
  std::string none;
  auto nameless =
      MakeSipLogMessage(other.ReaderContext(), "garbage\nnoname\nCisco-Guid: 1-2-3-4\n", "");
  // No line holds SIP/2.0, so the second line serves as the start line, and having no blank it
  // yields no name. The two assertions make sure that the message lacks a name and does have a
  // GUID, or the empty lists below would prove nothing.
  ASSERT_EQ(nameless->GetMessageName(), "");
  ASSERT_FALSE(nameless->ciscoGuid.empty());
  AddSipLogMessage(other.ReaderContext(), nameless, file, 1, none);
  EXPECT_TRUE(SipRows(other).empty());
  EXPECT_TRUE(!other.state.iosGuidList || other.state.iosGuidList->empty());
  EXPECT_TRUE(!other.state.messageTypesFound || !other.state.messageTypesFound->containsSIPMessage);
}

// The block readers share one shape: a start line, the SIP lines, the end
// marker, then a line naming the far end.
struct BlockReader {
  const char* name;
  testing::LogReader reader;
  const char* startLine;
  const char* addressLine; // followed by "[address]:5060"
};

// All three start lines mark a sent message, so one expected direction, Out, fits each reader. The
// SIP lines and the end marker come from Block and are shared.
constexpr BlockReader kBlockReaders[] = {
    {"jabber", ParseCsfTraceFile,
     "2024-03-05 14:22:10,512 DEBUG [0x7f01] [platform_print_sip_msg] - sipio-sent---> ",
     "2024-03-05 14:22:10,513 INFO [0x7f01] [csf.sip] - [[MESSAGE_1.0]]: sent to "},
    {"synergy lite", ParseSynergyLiteTraceFile, "Mar  5 14:22:10.512345 JAVA-sipio-sent---> ",
     "Mar  5 14:22:10.512400 JAVA-[[MESSAGE_1.0]]: sent to "},
    {"cms", ParseCmsSipTrace, "Mar  5 14:22:10.512345 (88) voice- =====> Send",
     "Mar  5 14:22:10.512400 JAVA-[[MESSAGE_1.0]]: sent to "},
};

// Seven lines, then the end marker and the address line when asked for.
std::string Block(const BlockReader& r, const std::string& callId, bool end,
                  const std::string& address) {
  // A block is 7 lines long, 8 with the end marker and 9 with the address line too; the expected
  // line numbers below are sums of these. Its last line is ended as well, so blocks can be joined
  // as they are.
  std::string text = std::string(r.startLine) + "\n" +
                     "INVITE sip:2001@10.10.1.20 SIP/2.0\n"
                     "Via: SIP/2.0/TCP 10.10.1.50:5060;branch=z9hG4bK1\n"
                     "From: <sip:1001@10.10.1.20>;tag=f1\n"
                     "To: <sip:2001@10.10.1.20>\n"
                     "Call-ID: " +
                     callId +
                     "\n"
                     "Content-Length: 0\n";
  if (end)
    text += "::End-Of-Sip-Message::\n";
  if (!address.empty())
    text += std::string(r.addressLine) + address + ":5060\n";
  return text;
}

TEST(SipLogBlockReaders, StartLinesEndBodiesAndAddressSearchesAndOpenTheirOwnBlocks) {
  const SipRow toAddress{0, "INVITE", "Out", "10.10.1.20", "10.10.1.50"};
  const SipRow fromLog{0, "INVITE", "Out", "10.10.1.99", "10.10.1.50"};
  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, bool, std::string>> blocks; // Call-ID, end, address
    std::vector<SipRow> rows;                                       // line set per row below
    std::vector<int64_t> lines;
  };
  // A row's line is where its start line stands: after a block of 7 lines the next starts at 8,
  // after 8 lines at 9, after 9 lines at 10, and a third such block at 19. A start line that ends
  // one block must also open the next, or the second row would be missing.
  const Case cases[] = {
      {"a block without its end marker ends at the next start line",
       {{"c1", false, ""}, {"c2", true, "[10.10.1.99]"}},
       {toAddress, fromLog},
       {1, 8}},
      {"the address search ends at the next start line",
       {{"c1", true, ""}, {"c2", true, "[10.10.1.99]"}},
       {toAddress, fromLog},
       {1, 9}},
      {"an address line without an address keeps the last one",
       {{"c1", true, "[10.10.1.99]"}, {"c2", true, "(none)"}, {"c3", true, "[..]"}},
       {fromLog, fromLog, fromLog},
       {1, 10, 19}},
      {"a block cut off by the end of the file still counts",
       {{"c1", true, "[10.10.1.99]"}, {"c2", false, ""}},
       {fromLog, fromLog},
       {1, 10}},
  };
  for (const BlockReader& r : kBlockReaders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(r.name) + ": " + c.what);
      std::string text;
      for (const auto& [callId, end, address] : c.blocks)
        text += Block(r, callId, end, address);
      ReaderRig app;
      RunLogReader(app, r.reader, text);
      std::vector<SipRow> expected = c.rows;
      for (size_t i = 0; i < expected.size(); ++i)
        expected[i].line = c.lines[i];
      EXPECT_EQ(SipRows(app), expected);
      // The bound takes in both sizes, so a missing row shows up in the comparison above and not
      // as a read past the end of the list.
      for (size_t i = 0; i < expected.size() && i < SipRows(app).size(); ++i)
        EXPECT_EQ(testing::SipAt(app, i).GetCallId(), std::get<0>(c.blocks[i]));
      // The text ends in a line end and the empty line behind it counts too, hence the extra one.
      // A start line that a reader met early and gave back must not be counted twice.
      const auto lineCount = static_cast<int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
      EXPECT_EQ(app.state.linesProcessed, lineCount);
      EXPECT_EQ(testing::CountRows(app, " Done Parsing"), 1);
    }
  }
}

TEST(SipLogBlockReaders, FileWithoutBlocksCountsItsLinesAndLogsTheEndLine) {
  for (const BlockReader& r : kBlockReaders) {
    ReaderRig app;
    // An end marker and an address line outside a block must neither open one nor add a row.
    RunLogReader(app, r.reader, "::End-Of-Sip-Message::\nJAVA-[[MESSAGE_1.0]]: [1.2.3.4]\nx\n");
    EXPECT_TRUE(SipRows(app).empty()) << r.name;
    EXPECT_EQ(app.state.linesProcessed, 4) << r.name; // the empty line after the last line end too
    EXPECT_EQ(testing::CountRows(app, " Done Parsing"), 1) << r.name;
  }
}

} // namespace
} // namespace sorvane
