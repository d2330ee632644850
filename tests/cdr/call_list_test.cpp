/*
 * Tests the list of calls: its numbering, its walking cursor, its reports of bad numbers and its
 * sort by time. Call numbers count from 1, while indexes are values attached to calls that may
 * differ from the numbers. Small helpers build calls from either source, a trace or a CDR file,
 * and read the list back through its own walk.
 */
#include "cdr/call_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../views/calls/cdr_fixture.h"
#include "core/debug_log.h"
#include "core/time_model.h"

using namespace sorvane;

namespace {

// A record from another trace reader: only its origination, in ms from 1904.
CdrPtr TraceCall(int64_t msec1904) {
  auto r = std::make_shared<CdrDataStruct>();
  r->SetOriginationFromMsec(msec1904);
  return r;
}

// A CDR-file record at a Unix second (UTC, shifted by `offset`).
CdrPtr FileCall(std::string_view unixSeconds, int64_t offset = 0) {
  auto r = std::make_shared<CdrDataStruct>();
  r->gmtOffsetSecs = offset;
  r->ProcessRawCdrData(test::CdrLine({{"dateTimeOrigination", unixSeconds}}));
  return r;
}

// Collects plain pointers so that tests compare identity, not content. They own nothing, so the
// calls must be kept alive elsewhere. The walk leaves the cursor past the end.
std::vector<CdrDataStruct*> Order(CallList& list) {
  std::vector<CdrDataStruct*> out;
  list.ResetSearchPosition();
  while (CdrPtr c = list.GetNextCall())
    out.push_back(c.get());
  return out;
}

} // namespace

TEST(CallListTest, NumbersIndexesAndTheWalk) {
  CallList list;
  // A null call is not added, so the count stays 0.
  list.AddCall(nullptr);
  EXPECT_EQ(list.GetNumCalls(), 0);
  EXPECT_EQ(list.GetNextCall(), nullptr);
  auto a = TraceCall(1), b = TraceCall(2), c = TraceCall(3);
  list.AddCallWithIndex(a, 7);
  list.AddCallWithIndex(b, 9);
  // Added without an index, the call takes its number, 3, as its index.
  list.AddCall(c);
  EXPECT_EQ(list.GetCallIndexN(2), 9);
  EXPECT_EQ(list.GetCallNumByIndex(9), 2);
  EXPECT_EQ(list.GetCallNumByIndex(8), 0);
  EXPECT_EQ(list.GetCallNumByIndex(3), 3);
  EXPECT_EQ(list.GetCallByIndex(7), a);
  EXPECT_EQ(list.GetCallN(0), nullptr);
  EXPECT_EQ(list.GetCallIndexN(0), 0);

  // A walk gives the calls in order, then none with index 0 until a reset.
  list.ResetSearchPosition();
  int64_t index = -1;
  EXPECT_EQ(list.GetIndexForCurrentCall(), 7);
  EXPECT_EQ(list.GetNextCallAndIndex(index), a);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(list.GetNextCall(), b);
  EXPECT_EQ(list.GetNextCall(), c);
  // The second round shows that the walk stays at the end and does not start over.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.GetNextCallAndIndex(index), nullptr);
    EXPECT_EQ(index, 0);
  }

  CallList copy;
  copy.CopyFromCallList(list);
  EXPECT_EQ(copy.GetNextCall(), nullptr) << "a copy leaves the cursor past the end";
  EXPECT_EQ(copy.GetCallIndexN(1), 7);
  EXPECT_EQ(copy.GetCallIndexN(2), 9);
  // Sorting renumbers the indexes from 1, so 7 and 9 become 1 and 2 and index 9 is no longer
  // found. Copying alone had kept them.
  copy.SortByTimestamp();
  EXPECT_EQ(copy.GetNextCall(), nullptr) << "a sort leaves the cursor past the end";
  EXPECT_EQ(copy.GetCallIndexN(1), 1);
  EXPECT_EQ(copy.GetCallIndexN(2), 2);
  EXPECT_EQ(copy.GetCallNumByIndex(9), 0);
}

TEST(CallListTest, NumbersAboveTheCountAreReported) {
  DebugLog log;
  CallList list(&log);
  EXPECT_EQ(list.GetCallN(1), nullptr);
  EXPECT_EQ(list.GetCallIndexN(1), 0);
  EXPECT_EQ(list.GetCallN(0), nullptr);
  // Two rows for three calls: both lookups of number 1 are reported, while number 0 gives null
  // without a row.
  ASSERT_EQ(log.Rows().size(), 2u);
  EXPECT_EQ(log.Rows()[0], "n greater than numCalls in GetCallN. n = 1 numCalls = 0");
}

// Trace calls (ms on the trace clock) and CDR-file calls (UTC shifted into
// the trace clock) sort on one scale by milliseconds, never as texts.
TEST(CallListTest, SortsTraceAndImportedCallsByMilliseconds) {
  const int64_t hour = 3600;
  // 2026-12-17 10:00:00 UTC is 1797501600; the trace runs at UTC+1.
  const int64_t traceTenAm = (1797501600 + kSeconds1904To1970 + hour) * 1000;
  struct Row {
    const char* name;
    CdrPtr call;
  };
  const Row rows[] = {
      {"file 10:00:30 UTC", FileCall("1797501630", hour)},
      {"trace 11:00:10 local", TraceCall(traceTenAm + 10'000)},
      {"file 9:59:59 UTC", FileCall("1797501599", hour)},
      {"trace 11:00:40 local", TraceCall(traceTenAm + 40'000)},
      {"file 999 s (a short text)", FileCall("999")},
      {"trace no time", TraceCall(0)},
  };
  CallList list;
  for (const Row& r : rows)
    list.AddCall(r.call);
  list.SortByTimestamp();
  // On the trace clock the file calls fall at 10:59:59 and 11:00:30, between and around the trace
  // calls at 11:00:10 and 11:00:40. Compared as text, "999" would come after "1797501599"; as a
  // time it comes far earlier.
  const std::vector<CdrDataStruct*> expected = {rows[5].call.get(), rows[4].call.get(),
                                                rows[2].call.get(), rows[1].call.get(),
                                                rows[0].call.get(), rows[3].call.get()};
  EXPECT_EQ(Order(list), expected);
}

TEST(CallListTest, EqualTimesKeepTheirOrder) {
  CallList list;
  std::vector<CdrDataStruct*> expected;
  for (int i = 0; i < 20; ++i) {
    auto c = TraceCall(i % 2 ? 5000 : 1000);
    list.AddCall(c);
  }
  // Builds the expected order before the sort, while At, which counts from 0, still follows
  // insertion: the even positions with time 1000, then the odd ones with 5000.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = pass == 0 ? 0 : 1; i < 20; i += 2)
      expected.push_back(list.At(static_cast<size_t>(i)).get());
  list.SortByTimestamp();
  EXPECT_EQ(Order(list), expected);
}
