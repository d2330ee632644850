/*
 * Builds binary event traces in memory, feeds them to the reader and checks the messages, call
 * records and log rows that come out. Header gives the 12 opening bytes and AddRecord appends one
 * 528-byte record, so a trace is a header with records in the order they were added. Loaded holds
 * the state: Read hands it the bytes, and Count and At look at the resulting message list.
 * Messages from repeated reads gather in one state, so tests that check exact counts start with a
 * fresh Loaded.
 */
#include "parsers/ios/ios_binary_event_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "input/array_iterator.h"
#include "load/intake_test_util.h"
#include "parsers/reader_rig.h"
#include "protocols/sip/ios_trace_buffer_element.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low n bytes of v, highest first: 528 in four bytes becomes 00 00 02 10. n must not
// pass 8, since a shift by 64 or more is undefined.
void PutBe(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i)
    b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

Bytes Header(uint32_t third = 0) {
  Bytes b;
  PutBe(b, 184, 4);
  PutBe(b, 528, 4);
  PutBe(b, third, 4);
  return b;
}

// The offsets in a record are: time 0, counter 8, fragment 16, message id 17, data 18, reserved
// 517, complete 520, sent 524. The random test below writes at 520 by hand, so a change of layout
// here must be made there too.
void AddRecord(Bytes& b, std::string_view data, uint32_t complete, uint32_t sent,
               uint64_t msec = 1'600'000'000'000) {
  PutBe(b, msec, 8);
  // The counter, fragment number and message id are the same in each record, so the tests'
  // fragments join by their order in the trace.
  PutBe(b, 7, 8); // counter
  b.push_back(1); // fragment number
  b.push_back(2); // message id
  // Short data is filled up with NULs to the fixed size; data longer than that is cut without a
  // sign.
  for (size_t i = 0; i < IosTraceBufferElement::kDataSize; ++i)
    b.push_back(i < data.size() ? static_cast<unsigned char>(data[i]) : 0);
  PutBe(b, 0xFFFFFF, 3); // reserved
  PutBe(b, complete, 4);
  PutBe(b, sent, 4);
}

// The first test splits this text at 40 and 100, inside "SIP" of the Via line and between the
// letters of "To", so joining must add no byte between fragments.
const std::string kInvite = "INVITE sip:2000@10.0.0.2 SIP/2.0\r\nVia: SIP/2.0/UDP 10.0.0.1:5060\r\n"
                            "From: <sip:1000@10.0.0.1>;tag=1\r\nTo: <sip:2000@10.0.0.2>\r\n"
                            "Call-ID: ev-1\r\nCisco-Guid: 5-6-7-8\r\nCSeq: 1 INVITE\r\n\r\n";

const std::string kOptions = "OPTIONS sip:x@h SIP/2.0\r\nCall-ID: o\r\nCSeq: 1 OPTIONS\r\n";

struct Loaded {
  ReaderRig app;
  Loaded() { app.state = ParseState::Empty(&app.pickLists, &app.debugLog); }
  void Read(const Bytes& b) {
    auto file = std::make_shared<const SourceFile>(SourceFile{"ev.bin", "/t/ev.bin"});
    ParseIosBinaryEventBytes(app.ReaderContext(), b, file);
  }
  int64_t Count() const { return app.state.msgList->GetNumMessages(); }
  // The cast is unchecked: i must be below Count and the message must be a SIP one, which is why
  // tests assert the count first.
  const SIPMessage& At(size_t i) const {
    return static_cast<const SIPMessage&>(*app.state.msgList->At(i));
  }
};

TEST(IosBinaryEventReader, RecordsGiveMessagesWithTimeAndDirection) {
  Bytes b = Header();
  AddRecord(b, kInvite.substr(0, 40), 0, 0);
  AddRecord(b, kInvite.substr(40, 60), 2, 0); // 2 is not complete
  AddRecord(b, kInvite.substr(100), 1, 0, 1'600'000'000'123);
  AddRecord(b,
            "SIP/2.0 100 Trying\r\nCall-ID: ev-1\r\nTo: <sip:2001@x>;tag=9\r\n"
            "Cisco-Guid: 5-6-7-8\r\n",
            1, 5, 0);
  AddRecord(b, "SIP/2.0 180 Ringing\r\n", 0, 1); // pending at the end: dropped
  Loaded l;
  l.Read(b);
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.At(0).GetMsgName(), "INVITE");
  EXPECT_EQ(l.At(0).GetCallId(), "ev-1");
  EXPECT_EQ(l.At(0).GetDirectionText(), "In");
  // The time is that of the record that completes the message; the two fragments before it end in
  // .000.
  EXPECT_EQ(l.At(0).GetTimestamp(), "09/13/2020 12:26:40.123");
  EXPECT_EQ(l.At(0).GetLineNumber(), 0);
  EXPECT_EQ(l.At(0).GetFileName(), "ev.bin");
  EXPECT_EQ(l.At(1).GetMsgName(), "100 Trying");
  EXPECT_EQ(l.At(1).GetDirectionText(), "Out");
  // A time of 0 is a valid time and is shown as the epoch.
  EXPECT_EQ(l.At(1).GetTimestamp(), "01/01/1970 00:00:00.000");
  EXPECT_EQ(l.app.state.linesProcessed, 0);
  EXPECT_TRUE(l.app.debugLog.Rows().empty() ||
              !l.app.debugLog.Rows().back().ends_with(" Done Parsing"));
  ASSERT_EQ(l.app.state.iosGuidList->size(), 1u);
  // Both messages carry the same Cisco-Guid and so share one record: the INVITE gives the original
  // number 2000, the tagged To of the 100 Trying the final number 2001.
  const CdrDataStruct& call = *l.app.state.iosGuidList->at("5-6-7-8");
  EXPECT_EQ(call.originalCalledPartyNumber(), "2000");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.OutgoingProtocolID(), "1");
}

// Cutting at the first NUL of the joined text lost every later fragment.
TEST(IosBinaryEventReader, NulEndsOnlyTheFragmentThatHoldsIt) {
  Bytes b = Header();
  // The explicit length carries the NUL and bytes after it into the string; without it the literal
  // would end at "a".
  AddRecord(b, std::string("INVITE sip:1@h SIP/2.0\r\nCall-ID: a\0junk", 38), 0, 0);
  AddRecord(b, "\r\nCSeq: 1 INVITE\r\n", 1, 0);
  Loaded l;
  l.Read(b);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.At(0).GetCallId(), "a");
  EXPECT_EQ(l.At(0).GetCSeqMethod(), "INVITE");
}

TEST(IosBinaryEventReader, HeadersAndShortFiles) {
  Bytes good = Header();
  AddRecord(good, kOptions, 1, 0);
  Bytes wrongThird = Header(1);
  AddRecord(wrongThird, kOptions, 1, 0);
  // These are the same numbers with the low byte first: 0x10, 2, 0, 0 is 528. The record after
  // them is a good one, so the header alone decides.
  Bytes littleEndian = {184, 0, 0, 0, 0x10, 2, 0, 0, 0, 0, 0, 0};
  littleEndian.insert(littleEndian.end(), good.begin() + 12, good.end());
  struct Case {
    const char* name;
    Bytes bytes;
    int64_t messages;
  } cases[] = {
      {"header only", Header(), 0},
      {"third word not 0", wrongThird, 0},
      {"little-endian", littleEndian, 0},
      {"shorter than the header", Bytes(good.begin(), good.begin() + 7), 0},
      {"one record", good, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l;
    l.Read(c.bytes);
    EXPECT_EQ(l.Count(), c.messages);
    EXPECT_TRUE(l.app.debugLog.Rows().empty());
  }
}

TEST(IosBinaryEventReader, ShortFinalRecordStopsWithALogRowAndKeepsWhatWasRead) {
  Bytes b = Header();
  AddRecord(b, kOptions, 1, 0);
  AddRecord(b, "BYE sip:x@h SIP/2.0\r\nCall-ID: b\r\nCSeq: 2 BYE\r\n", 1, 0);
  // Takes 100 bytes off the second record, leaving the 428 of 528 that the log row names.
  b.resize(b.size() - 100);
  Loaded l;
  l.Read(b);
  ASSERT_EQ(l.Count(), 1);
  ASSERT_FALSE(l.app.debugLog.Rows().empty());
  EXPECT_NE(l.app.debugLog.Rows().back().find("428 of 528 bytes"), std::string::npos);
}

TEST(IosBinaryEventReader, TimeOutOfRangeKeepsTheMessageWithNoTime) {
  Bytes b = Header();
  AddRecord(b, kOptions, 1, 0, UINT64_MAX);
  Loaded l;
  l.Read(b);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.At(0).GetEpochTimestamp(), 0);
  bool logged = false;
  for (const std::string& row : l.app.debugLog.Rows())
    logged |= row.find("out of range") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(IosBinaryEventReader, FileReadGivesTheSameAsTheBytes) {
  Bytes b = Header();
  for (int i = 0; i < 600; ++i) // more records than one read takes
    AddRecord(b, "MESSAGE sip:" + std::to_string(i) + "@h SIP/2.0\r\nCall-ID: m\r\n", i % 3 == 2,
              0);
  // Record 599 would complete the 200th message. Cutting it leaves 199, and the two fragments
  // waiting for it are dropped.
  b.resize(b.size() - 3);
  sorvane::testing::TempDir dir;
  const auto path = dir.Write("ev.bin", std::string(b.begin(), b.end()));
  Loaded fromFile, fromBytes;
  ArrayIterator none;
  auto file = std::make_shared<const SourceFile>(SourceFile{"ev.bin", path.string()});
  // The iterator holds no lines, so the messages can come only from the file at the path.
  ParseIosBinaryEventTrace(fromFile.app.ReaderContext(), none, file, MessagesToRead::All());
  fromBytes.Read(b);
  ASSERT_EQ(fromFile.Count(), 199); // the last record is cut short
  ASSERT_EQ(fromBytes.Count(), 199);
  for (size_t i = 0; i < 199; ++i)
    EXPECT_EQ(fromFile.At(i).GetMsgText(), fromBytes.At(i).GetMsgText());
  EXPECT_EQ(fromFile.app.debugLog.Rows().size(), fromBytes.app.debugLog.Rows().size());
}

// Random bytes after a valid header, valid traces cut anywhere, and valid
// traces with bytes changed: the reader reads inside the buffer and ends.
TEST(IosBinaryEventReader, SeededRandomAndTruncatedTracesEndWithoutFault) {
  std::mt19937_64 rng(0x105);
  Bytes base = Header();
  AddRecord(base, kInvite.substr(0, 100), 0, 0);
  AddRecord(base, kInvite.substr(100), 1, 1, UINT64_MAX - 5);
  AddRecord(base, "", 1, 0);
  Loaded l;
  const ParseContext ctx = l.app.ReaderContext();
  auto file = std::make_shared<const SourceFile>(SourceFile{"f", "f"});
  Bytes b;
  int64_t made = 0;
  for (int i = 0; i < 100'000; ++i) {
    const int kind = i % 20 == 0 ? 1 : i % 20 == 1 ? 2 : 0; // most inputs are random bytes
    switch (kind) {
    case 0: { // random records
      const size_t n = rng() % (2 * IosTraceBufferElement::kRecordSize);
      // Eight spare bytes let the loop write whole words past n; the second resize takes them off
      // again.
      b.resize(12 + n + 8);
      for (size_t k = 12; k < b.size(); k += 8) {
        const uint64_t r = rng();
        std::memcpy(&b[k], &r, std::min<size_t>(8, b.size() - k));
      }
      b.resize(12 + n);
      std::memcpy(b.data(), Header().data(), 12);
      // A random word is 1 about once in four billion draws, so without this hardly a random
      // record would complete a message. The length check leaves room for the whole first record.
      if (n >= 520 + 12 && rng() % 8 == 0) // now and then complete
        std::memcpy(&b[12 + 520], "\0\0\0\1", 4);
      break;
    }
    case 1: // cut short
      b.assign(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(rng() % base.size()));
      break;
    default: // bytes changed
      b = base;
      for (int k = 0; k < 8; ++k)
        b[rng() % b.size()] = static_cast<unsigned char>(rng());
      break;
    }
    ParseIosBinaryEventBytes(ctx, b, file);
    if (l.Count() > 1000) { // keep the run's memory small
      made += l.Count();
      l.app.state.msgList->ClearList();
    }
  }
  made += l.Count();
  // Fails if no input got as far as a message, when the loop would have tried little more than
  // rejection.
  EXPECT_GT(made, 0);
}

} // namespace
