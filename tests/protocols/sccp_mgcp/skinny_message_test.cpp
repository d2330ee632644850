/*
 * Drives SkinnyMessage with trace lines and checks what it picks out: name, direction, TCP handle,
 * call reference, address, device name and whether the line may be added. Construction selects one
 * field between bars, cuts it into tokens and scans those for the values, and the naming rules
 * tested directly through SetMessageName show in the constructor cases too. Decode then builds
 * readable text from the stored values, and MessageList passes the handle on to a pick list. Each
 * test makes its own messages, so order among the tests does not matter.
 */
#include "protocols/sccp_mgcp/skinny_message.h"

#include <gtest/gtest.h>

#include "core/line_end.h"
#include "core/message_list.h"
#include "core/pick_lists.h"

using namespace sorvane;

namespace {

SkinnyMessage Sdi(std::string_view line, std::string_view ip = "", std::string_view dev = "") {
  return SkinnyMessage(line, TraceTimeContext::Sdi(), ip, dev);
}

// Closes every part with kLineEnd, the last one included, so an expected text made with it also
// demands the final line end.
std::string Lines(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts)
    out.append(p).append(kLineEnd);
  return out;
}

} // namespace

TEST(SkinnyMessage, LinesGiveNameDirectionHandleAndAcceptance) {
  // Name and acceptance are separate results: a line can lose its acceptance and still keep the
  // refused name, and a line in which nothing was recognised stays accepted with empty fields.
  // Handles built from numbers are padded to seven digits, so the 123 of [1,45,123] becomes
  // "(0000123)".
  struct Case {
    std::string_view line;
    std::string_view name, direction, handle;
    bool ok;
  } cases[] = {
      {"x|StationInit: (0000123) InboundStim - OffHookMessageID|y", "OffHookMessageID", "In",
       "(0000123)", true},
      {"x|StationD: (0000123) DefineTimeDate|y", "DefineTimeDate", "Out", "(0000123)", true},
      // No name token left: StationD rejects, StationInit ends before its scan.
      {"x|StationD: (0000123)|y", "", "Out", "(0000123)", false},
      {"x|StationInit: (0000123)|y", "", "In", "(0000123)", true},
      // Every later token is refused as a name.
      {"x|StationInit: (0000123) - (5) [a] is Listen|y", "", "In", "(0000123)", false},
      // Blank tokens before the handle are skipped; the scan passes non-names.
      {"x|StationD:   (0000042) - TX StopTone.|y", "StopTone", "Out", "(0000042)", true},
      // A rejected name keeps the name but drops the line.
      {"x|StationD: (0000123) CcSetupRes:|y", "CcSetupRes:", "Out", "(0000123)", false},
      // Handle from the device controller list.
      {"x|StationInit: TCPPid OffHook. Device Controller=[1,45,123]|y", "OffHook", "In",
       "(0000123)", true},
      {"x|StationInit: tcppid KeypadButton Device Controller=[1,45,123]|y", "KeypadButton", "In",
       "(0000123)", true},
      // Handle from the dotted process id; the scan starts after it.
      {"x|StationInit: TCPPid=[ 1.45.6.789] StationKeypadButton|y", "StationKeypadButton", "In",
       "(0000789)", true},
      // "TCPPid=[" as last token reads nothing more.
      {"x|StationInit: TCPPid=[|y", "", "In", "", true},
      // Marker searches are byte-exact.
      {"x|stationinit: (0000123) OffHook|y", "", "", "", true},
      {"x|stationd: (0000123) OffHook|y", "", "", "", true},
      // No message field: no tokens, nothing but type, text and time.
      {"StationInit: (0000123) OffHook", "", "", "", true},
  };
  for (const Case& c : cases) {
    const SkinnyMessage m = Sdi(c.line);
    EXPECT_EQ(m.GetMessageName(), c.name) << c.line;
    EXPECT_EQ(m.GetDirection(), c.direction) << c.line;
    // For this message type the direction text repeats the direction.
    EXPECT_EQ(m.GetDirectionText(), c.direction) << c.line;
    EXPECT_EQ(m.GetTcpHandle(), c.handle) << c.line;
    EXPECT_EQ(m.OkToAdd(), c.ok) << c.line;
    EXPECT_EQ(m.GetMsgType(), kMsgTypeSCCP);
    // The text is kept whole, whatever the scan found or refused.
    EXPECT_EQ(m.GetMsgText(), c.line);
  }
}

TEST(SkinnyMessage, SdlLinesUseTheFourthField) {
  // SDL lines have a number, a time and one more field before the message, so the message is the
  // fourth field, where the SDI cases above read the second.
  const SkinnyMessage m("1|10:21:33.123|AppInfo|StationD: (0000077) OpenReceiveChannel|z",
                        TraceTimeContext::Sdl("03/14/2011", 3600, false), "", "");
  EXPECT_EQ(m.GetMessageName(), "OpenReceiveChannel");
  EXPECT_EQ(m.GetTcpHandle(), "(0000077)");
  EXPECT_TRUE(m.OkToAdd());
  EXPECT_EQ(m.GetTimestamp(), "03/14/2011 10:21:33.123");
  // Here the offset is positive: local time is 3600 s ahead of GMT, and the difference comes out
  // in milliseconds.
  EXPECT_EQ(m.GetEpochTimestamp() - m.GetEpochTimestampGMT(), 3600 * 1000);
  EXPECT_FALSE(m.usingGlobalGmtOffset);

  // Only three fields: no tokens at all.
  const SkinnyMessage three("1|10:21:33.123|StationD: (0000077) Open",
                            TraceTimeContext::Sdl("03/14/2011", 0, true), "", "");
  EXPECT_EQ(three.GetMessageName(), "");
  EXPECT_EQ(three.GetTcpHandle(), "");
  EXPECT_TRUE(three.OkToAdd());
}

TEST(SkinnyMessage, StationInitTakesAddressAndDeviceNameFromArgumentsOrLine) {
  const std::string_view line =
      "03/14/2011 10:21:33.123 CCM|StationInit: (0000123) OffHook|<CLID::x><IP::10.1.2.3>"
      "<DEV::SEP001122334455>";
  // With empty arguments the values come from the <IP::...> and <DEV::...> tags of the line.
  const SkinnyMessage found = Sdi(line);
  EXPECT_EQ(found.GetIPAddress(), "10.1.2.3");
  EXPECT_EQ(found.GetDeviceName(), "SEP001122334455");
  // Arguments that are not empty win over the tags in the same line.
  const SkinnyMessage given = Sdi(line, "10.9.9.9", "SEPAAAAAAAAAAAA");
  EXPECT_EQ(given.GetIPAddress(), "10.9.9.9");
  EXPECT_EQ(given.GetDeviceName(), "SEPAAAAAAAAAAAA");
  // Outbound lines keep neither.
  const SkinnyMessage out =
      Sdi("03/14/2011 10:21:33.123 CCM|StationD: (0000123) X|<IP::10.1.2.3><DEV::SEP1>");
  EXPECT_EQ(out.GetIPAddress(), "");
  EXPECT_EQ(out.GetDeviceName(), "");
}

TEST(SkinnyMessage, KeepaliveLines) {
  // With "0x" the handle is the text between it and the next comma, so "0x1a2," gives "1a2"
  // without brackets. The device controller form instead takes the third number and pads it, and
  // still works when the closing bracket is cut off: "[1,45,12" gives "(0000012)".
  struct Case {
    std::string_view line;
    std::string_view handle, ip;
  } cases[] = {
      {"x|InboundStim - KeepAliveMessage - TCPHandle=0x1a2, Socket=0x1, IPAddr=10.0.0.1, "
       "Port=2000|y",
       "1a2", "10.0.0.1"},
      // Without "0x": the nine bytes after the equals sign.
      {"x|InboundStim - KeepAliveMessage - TCPHandle=123456789abc, IPAddr=10.0.0.2, P|y",
       "123456789", "10.0.0.2"},
      {"x|InboundStim - KeepAliveMessage - Device Controller=[1,45,123] IPAddr=10.0.0.3,|y",
       "(0000123)", "10.0.0.3"},
      // Cut short: no comma after the handle or address, no closing bracket.
      {"x|InboundStim - KeepAliveMessage - TCPHandle=0x1a2", "1a2", ""},
      {"x|InboundStim - KeepAliveMessage - IPAddr=10.0.0.4", "", "10.0.0.4"},
      {"x|InboundStim - KeepAliveMessage Device Controller=[1,45,12", "(0000012)", ""},
      {"x|InboundStim - KeepAliveMessage Device Controller=[1", "", ""},
      {"x|InboundStim - KeepAliveMessage - TCPHandle=", "", ""},
      {"x|InboundStim - KeepAliveMessage - TCPHandle=0x", "", ""},
      // "0x" only after a later handle: nothing between the first one and its comma.
      {"x|InboundStim - KeepAliveMessage TCPHandle=5, TCPHandle=0x9, IPAddr=1.2.3.4,|y", "",
       "1.2.3.4"},
  };
  for (const Case& c : cases) {
    const SkinnyMessage m = Sdi(c.line);
    // The stored name is the fixed word "Keepalive", not the "KeepAliveMessage" of the line, and
    // IsKeepalive goes by that name.
    EXPECT_EQ(m.GetMessageName(), "Keepalive") << c.line;
    EXPECT_TRUE(m.IsKeepalive()) << c.line;
    EXPECT_EQ(m.GetDirection(), "In") << c.line;
    EXPECT_EQ(m.GetTcpHandle(), c.handle) << c.line;
    EXPECT_EQ(m.GetIPAddress(), c.ip) << c.line;
    EXPECT_TRUE(m.OkToAdd()) << c.line;
  }

  // A keepalive line that is also a StationInit line: the later step wins.
  const SkinnyMessage both =
      Sdi("x|StationInit: (0000555) InboundStim - KeepAliveMessage - TCPHandle=0x1a2, "
          "IPAddr=10.0.0.1, Port=2000|y",
          "10.7.7.7", "SEP000000000001");
  EXPECT_EQ(both.GetTcpHandle(), "(0000555)");
  EXPECT_EQ(both.GetIPAddress(), "10.7.7.7");
  EXPECT_EQ(both.GetDeviceName(), "SEP000000000001");
  EXPECT_EQ(both.GetMessageName(), "KeepAliveMessage");
  EXPECT_FALSE(both.IsKeepalive());
}

TEST(SkinnyMessage, CallReferenceIsTheLastMarkedToken) {
  // Several markers are known, and the last one in the line decides: 517 is replaced by 7 in the
  // first row. The value ends at its first period, so "12.5" gives "12", but a comma stays in it.
  // A key that is no marker, such as lineInstance=, leaves the reference empty.
  struct Case {
    std::string_view field;
    std::string_view callRef;
  } cases[] = {
      {"StationD: (1) CallState callReference=517. x conferenceID=7", "7"},
      {"StationD: (1) CallState callReference=517.", "517"},
      {"StationD: (1) CallState reference=12.5", "12"},
      {"StationD: (1) CallState callReference=5,", "5,"},
      {"StationD: (1) CallState CI=99 callIdentifier=100", "100"},
      {"StationD: (1) CallState lineInstance=1", ""},
  };
  for (const Case& c : cases) {
    // The leading "x|" puts the text in the second field, the one searched on SDI lines.
    std::string line = "x|";
    line.append(c.field).append("|y");
    EXPECT_EQ(Sdi(line).GetCallReference(), c.callRef) << c.field;
  }
}

// A line wrapped in the trace: its line end ends a token as a blank does, so
// no line end reaches the name, the handle or the call reference.
TEST(SkinnyMessage, LineEndSeparatesTokensLikeABlank) {
  struct Case {
    const char* what;
    // This is an owned string because Lines returns a temporary; a view of it would dangle once
    // the table is built.
    std::string line;
    std::string_view name, handle, callRef;
  };
  // A marker at the very end of a line has an empty value: the number on the next line is a token
  // of its own and is not joined to it. With "conferenceID=" before the break, 16777217 is
  // therefore not picked up.
  const Case cases[] = {
      {"marker at the line end",
       Lines({"x|StationD: (1) StartMediaTransmission conferenceID=", "16777217 passThru=5|y"}),
       "StartMediaTransmission", "(1)", ""},
      {"value at the line end",
       Lines({"x|StationD: (1) CallInfo callReference=16777218", "lineInstance=1|y"}), "CallInfo",
       "(1)", "16777218"},
      {"name at the line end", Lines({"x|StationD: (1) CallState", "callReference=7 x=1|y"}),
       "CallState", "(1)", "7"},
      {"a lone LF", "x|StationD: (1) CallState callReference=\n8 x=1|y", "CallState", "(1)", ""},
      {"a lone CR", "x|StationD: (1) CallState callReference=8\rx=1|y", "CallState", "(1)", "8"},
      {"handle at the line end", Lines({"x|StationD: (0000125)", "CallState callReference=9|y"}),
       "CallState", "(0000125)", "9"},
  };
  for (const Case& c : cases) {
    const SkinnyMessage m = Sdi(c.line);
    EXPECT_EQ(m.GetMsgName(), c.name) << c.what;
    EXPECT_EQ(m.GetTcpHandle(), c.handle) << c.what;
    EXPECT_EQ(m.GetCallReference(), c.callRef) << c.what;
  }
}

TEST(SkinnyMessage, LongMessageFields) {
  std::string line = "x|StationD: (0000009)";
  // Adds 200 tokens that are refused as names, so the real name and the call reference come well
  // after them. A cap on the number of tokens read would lose both.
  for (int i = 0; i < 200; ++i)
    line.append(" -");
  line.append(" DisplayNotify callReference=77|y");
  const SkinnyMessage m = Sdi(line);
  EXPECT_EQ(m.GetMessageName(), "DisplayNotify");
  EXPECT_EQ(m.GetCallReference(), "77");
  EXPECT_TRUE(m.OkToAdd());
}

TEST(SkinnyMessage, ValidNames) {
  // "Listen" is refused in any case but only as the whole token, as "ListenX" below passes.
  // "Sending" is refused as a beginning and with a capital S, so "SendingX" fails and "sending"
  // passes. Single letters are refused as well.
  for (std::string_view t : {"(0000123)", "-", "TCPPid=[", "SendingX", "", "listen", "LISTEN", "A",
                             "a", "=x", "[1", "tx", "Is"})
    EXPECT_FALSE(SkinnyMessage::IsValidSCCPMsgName(t)) << t;
  for (std::string_view t : {"KeepAliveMessage", "ListenX", "OffHookMessageID", "sending"})
    EXPECT_TRUE(SkinnyMessage::IsValidSCCPMsgName(t)) << t;
  EXPECT_TRUE(SkinnyMessage::IsBlank(""));
  // Blank means empty here: a string holding one space does not count.
  EXPECT_FALSE(SkinnyMessage::IsBlank(" "));
}

TEST(SkinnyMessage, SetMessageNameNormalisesAndRejects) {
  // Each row gives the input, the name kept and whether the line is still accepted. One closing
  // period is dropped, but "a.b." with a second period stays whole. "restart0_Foo" keeps what
  // follows "0_". "SEP" plus 12 characters, 15 in all and in either case, is refused as a name,
  // while 14 or 16 characters pass. Near spellings can differ: "StationRegisterMessageId:" is
  // rewritten and refused, "StationRegisterMessageID:" is refused as it stands.
  struct Case {
    std::string_view input;
    std::string_view stored;
    bool ok;
  } cases[] = {
      {"OffHook.", "OffHook", true},
      {"StopTone. ", "StopTone", true},
      {"a.b.", "a.b.", true},
      {"restart0_Foo", "Foo", true},
      {"xBroken", "xBroken", true},
      {"Broken", "Socket Broken", true},
      {"BrokenPipe", "Socket Broken", true},
      {"tartMediaTransmission", "StartMediaTransmission", true},
      {"x,alarmSeverity=3", "StationAlarm", true},
      {"CcSetupRes:", "CcSetupRes:", false},
      {"", "", false},
      {"Keep", "KeepAliveTimeout", true},
      {"star_StationConnectionStatisticsRes:", "ConnectionStatisticsResponse", true},
      {"star_StationConnectionStatisticsRes", "star_StationConnectionStatisticsRes", false},
      {"StationRegisterMessageIdX", "Register", true},
      {"StationRegisterMessageId:", "Register", false},
      {"StationRegisterMessageID:", "StationRegisterMessageID:", false},
      {"StationSubscribeDtmfPayloadResMessage", "StationSubscribeDtmfPayloadResponse", true},
      {"SoftkeySets[3]", "SoftkeySets[3]", false},
      {"SEPAABBCCDDEEFF", "SEPAABBCCDDEEFF", false},
      {"sepAABBCCDDEEFF", "sepAABBCCDDEEFF", false},
      {"SEPAABBCCDDEEF", "SEPAABBCCDDEEF", true},
      {"SEPAABBCCDDEEFF0", "SEPAABBCCDDEEFF0", true},
      {"star_MediaExchangeAgenaOpenLogicalChannelX", "star_MediaExchangeAgenaOpenLogicalChannelX",
       false},
      {"dbug", "dbug", false},
      // A line end joined onto the last token is no part of the name.
      {"OnHook.\r", "OnHook", true},
      {"OnHook.\r\n", "OnHook", true},
  };
  for (const Case& c : cases) {
    // A new message for each row, because one refusal would make OkToAdd false for every row after
    // it.
    SkinnyMessage m = Sdi("x|StationD: (1) Placeholder|y");
    ASSERT_TRUE(m.OkToAdd());
    m.SetMessageName(c.input);
    EXPECT_EQ(m.GetMessageName(), c.stored) << c.input;
    EXPECT_EQ(m.OkToAdd(), c.ok) << c.input;
  }
  // A rejection sticks.
  SkinnyMessage m = Sdi("x|StationD: (1) Placeholder|y");
  m.SetMessageName("DND");
  // The good name is stored, yet it does not undo the refusal of "DND".
  m.SetMessageName("OffHook");
  EXPECT_FALSE(m.OkToAdd());
  // The current name passed back in.
  m.SetMessageName(m.GetMessageName());
  EXPECT_EQ(m.GetMessageName(), "OffHook");
}

TEST(SkinnyMessage, KeepaliveTests) {
  SkinnyMessage m = Sdi("x|StationD: (1) Placeholder|y");
  // The three tests compare the stored name without regard to case, and each has its own name: an
  // acknowledgement is not also a keepalive.
  m.SetMessageName("KEEPALIVEACK");
  EXPECT_TRUE(m.IsKeepaliveAck());
  EXPECT_FALSE(m.IsKeepalive());
  // "Keep" is stored as "KeepAliveTimeout", so the timeout test passes on the rewritten name.
  m.SetMessageName("Keep");
  EXPECT_TRUE(m.IsKeepaliveTimeout());
  m.SetMessageName("keepalive");
  EXPECT_TRUE(m.IsKeepalive());
}

TEST(SkinnyMessage, DecodeReadsTheAppInfoFieldWithOneBlankOrTwo) {
  const std::string_view in = "Inbound SCCP message from SEP1 (10.0.0.1) at ";
  // The body runs up to the bar that closes the message field, which cuts "|c" in the first row.
  // With an AppInfo field the body starts after that field's bar, and the word is matched in
  // either case.
  struct Case {
    std::string_view line;
    std::string_view body;
  } cases[] = {
      {"a|StationInit: b|c", "a|StationInit: b"},
      {"a|StationInit: b", "a|StationInit: b"},
      {"x|appinfo  |StationInit: text", "StationInit: text"},
      // One blank before the bar, as excerpts copied from web pages have it.
      {"x|AppInfo |StationInit: text", "StationInit: text"},
  };
  for (const Case& c : cases) {
    SkinnyMessage m = Sdi(c.line, "10.0.0.1", "SEP1");
    // These lines carry no time of their own, so the expected header asks the message for its
    // timestamp.
    const std::string header = std::string(in) + m.GetTimestamp();
    // The result is a header, an empty line and the body, each closed by a line end.
    EXPECT_EQ(m.Decode(false), Lines({header, "", c.body})) << c.line;
  }

  SkinnyMessage out = Sdi("03/14/2011 10:21:33.123 CCM|StationD: (1) X|y");
  out.SetFileName("sdi001.txt");
  // Asking for the file name adds an empty line and then the name, with no line end after it.
  EXPECT_EQ(out.Decode(true),
            Lines({"Outbound SCCP message to Unknown Device Name (not found) at 03/14/2011 "
                   "10:21:33.123",
                   "", "03/14/2011 10:21:33.123 CCM|StationD: (1) X", ""}) +
                "Source Filename: sdi001.txt");
  // No message field: no direction, so it decodes as outbound.
  SkinnyMessage none = Sdi("StationInit: b", "10.0.0.1", "SEP1");
  EXPECT_EQ(
      none.Decode(false),
      Lines({"Outbound SCCP message to Unknown Device Name (not found) at " + none.GetTimestamp(),
             "", "StationInit: b"}));
}

// A connection whose device name or address was never learnt names the
// defaults of its maps; a keepalive shows its own values.
TEST(SkinnyMessage, DecodeNamesAConnectionNeverLearntByTheDefaults) {
  // The last row shows two blanks and empty brackets because a keepalive prints its empty values
  // as they are, while the other rows replace whichever value is empty.
  const struct {
    const char* name;
    std::string_view ip, device;
    const char* header;
  } cases[] = {
      {"OffHook", "", "", "Inbound SCCP message from Unknown Device Name (not found) at "},
      {"OffHook", "10.0.0.1", "", "Inbound SCCP message from Unknown Device Name (10.0.0.1) at "},
      {"OffHook", "", "SEP1", "Inbound SCCP message from SEP1 (not found) at "},
      {"OffHook", "10.0.0.1", "SEP1", "Inbound SCCP message from SEP1 (10.0.0.1) at "},
      {"Keepalive", "", "", "Inbound SCCP message from  () at "},
  };
  for (const auto& c : cases) {
    SkinnyMessage m = Sdi("03/14/2011 10:21:33.123 CCM|StationInit: (1) X|y");
    // The setters run after parsing, so each row controls name, address and device by itself,
    // whatever the line gave.
    m.SetMessageName(c.name);
    m.SetIpAddress(c.ip);
    m.SetDeviceName(c.device);
    // Cuts the header just after " at ", whose four characters are the + 4, to leave the time out.
    // Decode runs twice here and must give the same text both times.
    EXPECT_EQ(m.Decode(false).substr(0, m.Decode(false).find(" at ") + 4), c.header)
        << c.name << " " << c.ip << " " << c.device;
  }
}

TEST(SkinnyMessage, FeedsTheTcpHandlePickListAlsoWhenEmpty) {
  // Declared before the list that receives its address, so it is destroyed after it.
  PickLists pickLists;
  auto list = std::make_shared<MessageList>(&pickLists);
  list->AddMessage(std::make_shared<SkinnyMessage>("x|StationD: (0000123) X|y",
                                                   TraceTimeContext::Sdi(), "", ""));
  // This line yields no handle, and the empty string still becomes an entry, which makes the count
  // below 2.
  list->AddMessage(std::make_shared<SkinnyMessage>("x|y", TraceTimeContext::Sdi(), "", ""));
  EXPECT_TRUE(pickLists.msgTcpHandleList.Contains("(0000123)"));
  EXPECT_TRUE(pickLists.msgTcpHandleList.Contains(""));
  EXPECT_EQ(pickLists.msgTcpHandleList.Count(), 2u);
  EXPECT_TRUE(pickLists.msgMessageNameList.Contains("X"));
}

TEST(SkinnyMessage, ShortAndOddLinesNeverFail) {
  // Markers cut off at different points, empty fields and missing numbers: a parser that reads on
  // after a marker without checking for an end would run past the text here. The last line holds
  // the smallest 64-bit signed number, whose positive counterpart does not fit the same type.
  const std::string_view lines[] = {
      "",
      "|",
      "||||",
      "StationInit:",
      "x|StationInit:",
      "x|StationInit: ",
      "x|StationD:",
      "x|StationD: ",
      "x|StationInit: TCPPid",
      "x|StationInit: TCPPid Device Controller=[",
      "x|StationInit: TCPPid=[ 1.2",
      "x|StationInit: TCPPid=[ 1.2.3",
      "x|StationInit: TCPPid=[ ...",
      "InboundStim - KeepAliveMessage",
      "x|InboundStim - KeepAliveMessage Device Controller=",
      "x|StationInit: (1) InboundStim",
      "x|StationInit: (1) InboundStim -",
      "x|CI=",
      "x|StationInit: TCPPid=[ 1.2.3.-9223372036854775808]",
  };
  for (std::string_view line : lines) {
    // Both trace kinds are tried because they pick different fields, so the same line takes
    // different paths.
    for (bool sdl : {false, true}) {
      // Nothing is compared: the loop passes if neither construction nor Decode crashes or throws.
      SkinnyMessage m(line, TraceTimeContext{"", sdl, 0, true}, "", "");
      (void)m.Decode(true);
    }
  }
  // The sign stands outside the padding, so -5 gives a minus and seven digits. Seven is a minimum
  // width: the eight digits below are not cut.
  EXPECT_EQ(Sdi("x|StationInit: TCPPid=[ 1.2.3.-5] OffHook").GetTcpHandle(), "(-0000005)");
  EXPECT_EQ(Sdi("x|StationInit: TCPPid=[ 1.2.3.12345678] OffHook").GetTcpHandle(), "(12345678)");
}
