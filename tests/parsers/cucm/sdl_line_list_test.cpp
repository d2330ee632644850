#include "parsers/cucm/sdl_line_list.h"

#include <gtest/gtest.h>

#include <deque>

using namespace sorvane;

namespace {

// Keeps the texts alive for the views the lines hold.
struct Lines {
  std::deque<std::string> texts;
  SdlTraceLine Make(const std::string& number, const std::string& rest = "|10:00:00.000|AppInfo |x",
                    int64_t fileLine = 0) {
    texts.push_back(number + " " + rest);
    return SdlTraceLine(texts.back(), fileLine);
  }
};

std::string Order(SdlLineList& list) {
  std::string out;
  list.ResetSearchPosition();
  while (auto* l = list.GetNextTraceLine())
    out += std::to_string(l->lineNum) + "." + std::to_string(l->lineSubNum) + ":" +
           std::to_string(l->fileLineNum) + " ";
  return out;
}

} // namespace

TEST(SdlLineList, KeepsLineNumberOrderAndArrivalOrderWithinGroups) {
  Lines t;
  SdlLineList list;
  list.AddTraceLine(t.Make("00000005.000", "|t|AppInfo |a", 1));
  list.AddTraceLine(t.Make("00000005.001", "|t|AppInfo |a", 2));
  list.AddTraceLine(t.Make("00000006.000", "|t|AppInfo |a", 3));
  list.AddTraceLine(t.Make("00000005.002", "|t|AppInfo |a", 4));
  list.AddTraceLine(t.Make("00000007.001", "|t|AppInfo |a", 5));
  list.AddTraceLine(t.Make("00000007.000", "|t|AppInfo |a", 6));
  list.AddTraceLine(t.Make("00000001.000", "|t|AppInfo |a", 7));
  EXPECT_EQ(Order(list), "1.0:7 5.0:1 5.1:2 5.2:4 6.0:3 7.1:5 7.0:6 ");
  EXPECT_EQ(list.GetSdlSignal(7)->fileLineNum, 6);
  EXPECT_EQ(list.GetSdlSignal(8), nullptr);
  // Stepping back from the first line leaves the cursor before it.
  list.ResetSearchPosition();
  list.GetNextTraceLine();
  EXPECT_EQ(list.GetPreviousTraceLine(), nullptr);
  EXPECT_EQ(list.GetCurrentTraceLine(), nullptr);
  EXPECT_EQ(list.GetPreviousTraceLine()->lineNum, 7); // from before the first: the last line
}

TEST(SdlLineList, CursorWalkAndPositions) {
  Lines t;
  SdlLineList empty;
  CorrelationData c;
  EXPECT_EQ(empty.GetNextTraceLine(), nullptr);
  EXPECT_EQ(empty.PeekNextTraceLine(), nullptr);
  EXPECT_EQ(empty.GetCurrentTraceLine(), nullptr);
  EXPECT_EQ(empty.GetPreviousTraceLine(), nullptr);
  EXPECT_FALSE(empty.GetCorrelationData(c));

  SdlLineList list;
  list.AddTraceLine(t.Make("00000001.000", "|t|AppInfo |a", 10));
  list.AddTraceLine(t.Make("00000002.001", "|t|AppInfo |a", 11));
  EXPECT_EQ(list.PeekNextTraceLine()->fileLineNum, 10);
  EXPECT_EQ(list.GetNextTraceLine()->fileLineNum, 10);
  EXPECT_EQ(list.GetNextTraceLine()->fileLineNum, 11);
  EXPECT_EQ(list.GetNextTraceLine(), nullptr);
  EXPECT_EQ(list.GetNextTraceLine()->fileLineNum, 10); // starts again
  list.SavePosition();
  // Group 2 has no ".000" line: the cursor goes before the first line.
  list.SetPositionToSdlLineNum(2);
  EXPECT_EQ(list.GetCurrentTraceLine(), nullptr);
  EXPECT_EQ(list.GetNextTraceLine()->fileLineNum, 10);
  list.ReturnToSavedPosition();
  EXPECT_EQ(list.GetCurrentTraceLine()->fileLineNum, 10);

  // Removing lines leaves no stale index entry.
  list.SetPositionToSdlLineNum(1);
  list.RemoveCurrentMessage();
  EXPECT_EQ(list.GetSdlSignal(1), nullptr);
  EXPECT_EQ(list.GetCurrentTraceLine(), nullptr);
  EXPECT_EQ(list.GetNumLines(), 1);
  list.GetNextTraceLine();
  list.RemoveCurrentMessage();
  EXPECT_EQ(list.GetNumLines(), 0);
  list.AddTraceLine(t.Make("00000009.000", "|t|AppInfo |a", 12));
  EXPECT_EQ(list.GetSdlSignal(9)->fileLineNum, 12);
}

TEST(SdlLineList, CorrelationFromTheGroupsSignalLine) {
  struct Case {
    const char* field7;
    const char* tag;
    const char* ip;
    const char* device;
  } cases[] = {
      {" 12345 ^ 10.1.2.3 ^ *", "12345", "10.1.2.3", ""},
      {"1^*^SEP001122334455", "1", "", "SEP001122334455"},
      {"a^b", "", "", ""},
      {"a^b^c^d", "", "", ""},
  };
  for (const auto& c : cases) {
    Lines t;
    SdlLineList list;
    list.AddTraceLine(t.Make("00000003.000", std::string("|t|SdlSig |Sig|a|b|c|") + c.field7, 1));
    list.AddTraceLine(t.Make("00000003.001", "|t|AppInfo |x", 2));
    list.GetNextTraceLine();
    list.GetNextTraceLine();
    CorrelationData d;
    ASSERT_TRUE(list.GetCorrelationData(d)) << c.field7;
    EXPECT_EQ(d.correlationTag, c.tag);
    EXPECT_EQ(d.correlationIpAddr, c.ip);
    EXPECT_EQ(d.correlationDevice, c.device);
  }
  // Seven fields: no correlation data.
  Lines t;
  SdlLineList list;
  list.AddTraceLine(t.Make("00000003.000", "|t|SdlSig |Sig|a|b", 1));
  CorrelationData d;
  EXPECT_FALSE(list.GetCorrelationData(3, d));
}

TEST(SdlLineList, PhysicalLinesJoinWithCarriageReturns) {
  // One buffer as the intake holds it: lines joined by '\n'.
  const std::string buffer =
      "00000001.000 |t|AppInfo |SIPTcp - wait\nINVITE sip:a SIP/2.0\nVia: x\n00000002.000 |t|x";
  std::string_view all(buffer);
  std::vector<std::string_view> views;
  for (size_t pos = 0;;) {
    size_t nl = all.find('\n', pos);
    views.push_back(all.substr(pos, nl == std::string_view::npos ? nl : nl - pos));
    if (nl == std::string_view::npos)
      break;
    pos = nl + 1;
  }
  SdlTraceLine line(views[0], 2);
  line.AppendTraceLine(views[1], all);
  line.AppendTraceLine(views[2], all);
  EXPECT_EQ(line.Text(), "00000001.000 |t|AppInfo |SIPTcp - wait\rINVITE sip:a SIP/2.0\rVia: x\r");
  line.RemoveFirstTraceLine();
  EXPECT_EQ(line.Text(), "INVITE sip:a SIP/2.0\rVia: x\r");
  // Lines that are not contiguous are copied.
  SdlTraceLine apart(views[0], 2);
  apart.AppendTraceLine("first");
  apart.AppendTraceLine("second");
  EXPECT_EQ(apart.Text(), "00000001.000 |t|AppInfo |SIPTcp - wait\rfirst\rsecond\r");
  // A number field that does not split in two reads as line 0.
  SdlTraceLine odd("123 |t|AppInfo |x", 1);
  EXPECT_EQ(odd.lineNum, 0);
}
