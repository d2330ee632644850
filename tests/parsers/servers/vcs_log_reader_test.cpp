// How the VCS / Expressway reader tells entry lines from body lines: the
// markers wherever they stand, cut short, in other case or among quotes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "parsers/servers/vcs_log_reader.h"
#include "parsers/sip_log_test_util.h"

namespace sorvane {
namespace {

using testing::SipRow;
using testing::SipRows;

// Whether either marker stands at some place of the line, tried at every
// place.
bool HoldsMarker(std::string_view line) {
  for (size_t p = 0; p < line.size(); ++p) {
    const std::string_view rest = line.substr(p);
    if (rest.starts_with(kVcsSipMarker) || rest.starts_with(kVcsH323Marker))
      return true;
  }
  return false;
}

TEST(VcsLogReader, EntryLinesAreTheLinesThatHoldAMarkerAnywhere) {
  const std::string sip(kVcsSipMarker);
  const std::string h323(kVcsH323Marker);
  std::vector<std::string> lines = {
      "",
      "|",
      "Max-Forwards: 70",
      R"(From: "Module=" <sip:1@2>;tag=1)",
      R"(module="network.sip" Level="DEBUG": )",
      R"(Module="network.sip" Level="debug": )",
      R"(Module="network.SIP" Level="DEBUG": )",
      R"(Module= "network.sip" Level="DEBUG": )",
      R"(Module=""network.sip" Level="DEBUG": )",
      R"(Module="network.h323" Level="DEBUG")",
      R"(Module="network.h324" Level="DEBUG":)",
      R"(Module="network.sip" Level="DEBUG":)",
      "\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"",
      "\xFF\xFE\"Module=\"network.\xC3\xA9" + sip,
      R"(Module="network.Module="network.sip" Level="DEBUG": )",
      R"(Module="Module="network.h323" Level="DEBUG":)",
      std::string(40, 'M'),
      R"(MMModule="network.MModule="network.sip" Level="DEBUG": M)",
  };
  // Each marker after every lead, alone, cut short by one byte and with a
  // quote before it.
  for (const std::string& marker : {sip, h323}) {
    for (size_t lead = 0; lead < 40; ++lead) {
      const std::string pad(lead, lead % 3 == 0 ? '"' : 'x');
      lines.push_back(pad + marker);
      lines.push_back(pad + marker.substr(0, marker.size() - 1));
      lines.push_back(pad + marker + " Action=\"Sent\"");
      lines.push_back(pad + "\"" + marker.substr(0, 10) + "\"" + marker);
      lines.push_back(std::string(lead, 'M') + marker);
      lines.push_back(pad + marker.substr(0, 10) + marker.substr(0, marker.size() - 1) + "M");
    }
    for (size_t cut = 0; cut <= marker.size(); ++cut)
      lines.push_back(marker.substr(0, cut));
  }
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(StartsVcsEntry(line), HoldsMarker(line));
  }
}

// The SIP marker wins over an H.323 one on the same line, at the line's very
// end too; an H.323 marker cut short starts no entry.
TEST(VcsLogReader, SipMarkerAnywhereOnTheLineMakesASipEntry) {
  const std::string entry = std::string(R"(UTCTime="2014-09-10 08:03:53,123" )") +
                            std::string(kVcsH323Marker) + R"( Src-ip="10.0.0.2" Src-port="5060" )" +
                            std::string(kVcsSipMarker);
  const std::string sip = "SIPMSG:\n|INVITE sip:2000@10.0.0.1 SIP/2.0\nCall-ID: c1\n"
                          "CSeq: 1 INVITE\n|\n";
  const std::string cut(kVcsH323Marker.substr(0, kVcsH323Marker.size() - 1));
  const std::string text = entry + "\n" + sip + "x " + cut + "\n" + sip + entry + "\n" + sip;
  ReaderRig app;
  app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
  testing::RunLogReader(app, ParseVcsTraceFile, text, "vcs.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {6, "INVITE", "In", "10.0.0.2", ""},
                              {18, "INVITE", "In", "10.0.0.2", ""},
                          }));
}

// The line after the entry line carries the tag anywhere, in its own case.
TEST(VcsLogReader, TagAnywhereOnTheSecondLineOpensTheMessage) {
  const std::string entry = R"(UTCTime="2014-09-10 08:03:53,123" )" + std::string(kVcsSipMarker) +
                            R"( Src-ip="10.0.0.2" Src-port="5060")";
  const struct {
    const char* tagLine;
    bool kept;
  } cases[] = {
      {"SIPMSG:", true},        {"  SIPMSG: ", true}, {"xSIPMSG:", true},
      {"SIPMSG:SIPMSG:", true}, {"SIPMSG", false},    {"sipmsg:", false},
      {"SIPMSG ;", false},      {"", false},          {"SIPMSG\xFF:", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tagLine);
    const std::string text =
        entry + "\n" + c.tagLine +
        "\n|INVITE sip:2000@10.0.0.1 SIP/2.0\nCall-ID: c1\nCSeq: 1 INVITE\n|\n";
    ReaderRig app;
    app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
    testing::RunLogReader(app, ParseVcsTraceFile, text, "vcs.log");
    EXPECT_EQ(SipRows(app).size(), c.kept ? 1u : 0u);
  }
}

// Body lines with every byte before and after them: blanks of each kind are
// trimmed, other bytes stay, and lines in one run keep their order whatever
// lines around them were trimmed.
TEST(VcsLogReader, BodyLinesAreTrimmedOfBlanksOnly) {
  const std::string entry =
      R"(2014-09-10T10:03:53+02:00 vcs01 tvcs: UTCTime="2014-09-10 08:03:53,123" )"
      R"(Module="network.sip" Level="DEBUG":  Src-ip="10.0.0.2" Src-port="5060")";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if (c == '\n' || c == '\r' || c == '|')
      continue; // line ends, and the bar that closes the message
    SCOPED_TRACE(b);
    const std::string lines[] = {
        "Via: SIP/2.0/UDP 10.0.0.2:5060",
        std::string(1, c) + "X-Left: 1",
        "X-Right: 2" + std::string(1, c),
        std::string(2, c) + "X-Both: 3" + std::string(2, c),
        "Call-ID: c1",
        "CSeq: 1 INVITE",
        std::string(1, c),
        "",
        "v=0",
    };
    std::string text = entry + "\nSIPMSG:\n \t|INVITE sip:2@10.0.0.1 SIP/2.0";
    std::string expected = entry + "\nSIPMSG:\nINVITE sip:2@10.0.0.1 SIP/2.0";
    for (const std::string& line : lines) {
      text += "\n" + line;
      expected += "\n" + std::string(Trim(line));
    }
    text += "\n|\n";
    expected += "\n"; // the message's text ends its last line
    ReaderRig app;
    app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
    testing::RunLogReader(app, ParseVcsTraceFile, text, "vcs.log");
    ASSERT_EQ(app.state.msgList->GetNumMessages(), 1);
    EXPECT_EQ(app.state.msgList->At(0)->GetMsgText(), expected);
  }
}

} // namespace
} // namespace sorvane
