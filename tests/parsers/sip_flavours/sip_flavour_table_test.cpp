#include "parsers/sip_flavours/sip_flavour_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/line_end.h"
#include "parsers/reader_rig.h"
#include "protocols/sip/sip_message.h"
#include "protocols/sip/sip_trace_flavour.h"

using namespace sorvane;

// A Jabber entry that also carries the Synergy Lite marker is read by the CSF
// row, which comes first: the line prefix is cut and the last line is kept
// (Synergy Lite would keep the prefix and drop the last line).
TEST(SipFlavourTable, EarlierRowWinsWhenTwoMarkersMatch) {
  const std::string text = "2024-01-02 10:00:00,123 DEBUG [platform_print_sip_msg] "
                           "JAVA-sipio-recv<--- \n"
                           "csf.sip-call-control: INVITE sip:1000@10.0.0.2 SIP/2.0\n"
                           "csf.sip-call-control: Call-ID: both-markers\n"
                           "csf.sip-call-control: Content-Length: 0\n";
  ReaderRig app;
  SipFlavourInput in(app.debugLog);
  in.text = text;
  const SipTraceFlavour* row = DefaultSipFlavours().Find(in.text, in);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->name, "csf");

  SIPMessage m(app.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
  EXPECT_EQ(m.direction, "In");
  EXPECT_EQ(m.GetMessageName(), "INVITE");
  EXPECT_EQ(m.GetCallId(), "both-markers");
  EXPECT_EQ(m.GetMsgText().find("csf.sip-call-control"), std::string::npos);
  EXPECT_NE(m.GetMsgText().find("\nContent-Length: 0\n"), std::string::npos);
}

// The table decides its text rows from one pass over the text; the row it
// picks must be the one that asking every row in turn picks, also where
// several rows' markers stand in one text, in any case, or cut at the end.
TEST(SipFlavourTable, OnePassFindAgreesWithRowByRow) {
  const std::string sip = "INVITE sip:1@h SIP/2.0\nCall-ID: x\n";
  const std::vector<std::string> texts = {
      "",
      sip,
      "x ccsipDisplayMsg:\n" + sip,
      "[platform_print_sip_msg] JAVA-sipio-recv\n" + sip,
      "JAVA-sipio-recv ccsipDisplayMsg\n" + sip,
      "VOICE- =====> SEND\n" + sip,
      "voice- <===== recv  RX  \n" + sip,
      "Module=\"network.sip\" Request received at\n" + sip,
      "Module=\"network.sip\"\n" + sip, // no blank after the quote
      "Response received at 1\tTX\n" + sip,
      "Request sent at\n" + sip,
      "Send message ==> \tRX\n" + sip,
      "Receive message <==\n" + sip,
      "| Transmitting to ==> V4 1.2.3.4:5060\n" + sip,
      "| incoming from <== V6  TX  \n" + sip,
      "  TX  \n" + sip,
      "x\tRX",
      "  RX ",          // cut short of its closing blanks
      "JAVA-sipio",     // cut short
      "ccsipDisplayMs", // cut short
      "voice- =====> Sen",
  };
  ReaderRig app;
  for (const std::string& text : texts) {
    for (const bool sdl : {false, true}) {
      SipFlavourInput in(app.debugLog);
      in.text = text;
      in.time.sdl = sdl;
      const SipTraceFlavour* onePass = DefaultSipFlavours().Find(in.text, in);
      const SipTraceFlavour* rowByRow = DefaultSipFlavours().FindRowByRow(in.text, in);
      ASSERT_NE(rowByRow, nullptr);
      ASSERT_NE(onePass, nullptr);
      EXPECT_EQ(onePass->name, rowByRow->name) << text << " sdl=" << sdl;
    }
  }
}

// A rebuilt text is the first line and each later line as cleaned, every
// one ended by a line end, whether the lines still stand one line end apart
// in the text or were trimmed, cut or cleaned away; the lines then stand in
// the message's own text.
TEST(SipFlavourTable, RebuildFromLinesJoinsTheCleanedLines) {
  using Clean = std::string_view (*)(std::string_view);
  const Clean cutPrefix = [](std::string_view line) {
    return line.starts_with("p: ") ? line.substr(3) : line;
  };
  const Clean none = [](std::string_view) { return std::string_view(); };
  struct Case {
    std::string text;
    size_t end; // 0: every line
    Clean clean;
  };
  const Case cases[] = {
      {"entry\nVia: a\nTo: b\nCall-ID: c", 0, StripCaretM},
      {"entry\nVia: a^M\nTo: b^M\n^M\n\nv=0^M", 0, StripCaretM},
      {"entry\n  Via: a \nTo: b\t\n\n  \nCall-ID: c^m", 0, StripCaretM},
      {"entry\nVia: a^M^M\nTo: b ^M\nx", 3, StripCaretM},
      {"entry\np: Via: a\np: To: b\nCall-ID: c\np: \n", 0, cutPrefix},
      {"entry\nVia: a\nTo: b", 0, none},
      {"entry", 0, StripCaretM},
      {"entry\n\n\n", 0, StripCaretM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ReaderRig app;
    SipFlavourInput in(app.debugLog);
    in.text = c.text;
    in.Split();
    in.Trim();
    const size_t end = c.end ? c.end : in.lineCount;
    std::vector<std::string> want{"INVITE sip:1@h SIP/2.0"};
    std::string joined = want[0] + std::string(kLineEnd);
    for (size_t i = 1; i < end; ++i) {
      want.emplace_back(c.clean(in.lines[i]));
      joined += want.back() + std::string(kLineEnd);
    }
    SIPMessage m(app.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = "x"});
    RebuildFromLines(m, in, "INVITE sip:1@h SIP/2.0", end, c.clean);
    const std::string_view text = m.GetMsgText();
    EXPECT_EQ(text, joined);
    for (size_t i = 0; i < end; ++i) {
      EXPECT_EQ(in.lines[i], want[i]);
      EXPECT_TRUE(in.lines[i].data() >= text.data() &&
                  in.lines[i].data() + in.lines[i].size() <= text.data() + text.size());
    }
  }
}

// The one-pass split gives the lines that splitting and then trimming give,
// blank, cut and high-byte lines among them, and tells as Trim does whether
// any line lost a blank.
TEST(SipFlavourInput, SplitTrimmedIsSplitThenTrim) {
  const std::string texts[] = {
      "",
      "\n",
      "\n\n",
      " ",
      "INVITE sip:a@b SIP/2.0",
      "  Received: SIP UDP  \nINVITE sip:a@b SIP/2.0\t\n\n",
      "\t\v\f\r\n \r\nx\r",
      "a\n b \n  c  \n",
      std::string("\xA0x\xA0\n\x85 y \x85\n", 11),
      std::string(" \0 \n\0", 5),
      std::string(40, ' ') + "\n" + std::string(70, 'z') + " \n" + std::string(17, '\n'),
      "SIP/2.0 200 OK\nCall-ID: x\n\nv=0",
      "a\nb\nc ",
      "\ta\nb",
  };
  ReaderRig app;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    SipFlavourInput two(app.debugLog), one(app.debugLog);
    two.text = one.text = text;
    two.Split();
    const bool trimmed = two.Trim();
    EXPECT_EQ(one.SplitTrimmed(), trimmed);
    EXPECT_EQ(one.lines, two.lines);
    EXPECT_EQ(one.lineCount, two.lineCount);
    // The same places in the text, too.
    ASSERT_EQ(one.lines.size(), two.lines.size());
    for (size_t i = 0; i < one.lines.size(); ++i)
      EXPECT_EQ(one.lines[i].data() - one.text.data(), two.lines[i].data() - two.text.data()) << i;
  }
}
