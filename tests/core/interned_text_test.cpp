#include "core/interned_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sorvane {
namespace {

TEST(InternedText, EqualTextsShareOneCopyThatStaysPut) {
  const std::string& first = InternText("10.48.1.7");
  EXPECT_EQ(&InternText(std::string("10.48.") + "1.7"), &first);
  EXPECT_NE(&InternText("10.48.1.8"), &first);
  EXPECT_NE(&InternText("10.48.1.7 "), &first); // bytes, blanks and case count
  EXPECT_NE(&InternText("INVITE"), &InternText("invite"));
  EXPECT_EQ(&InternText(""), &InternedText().str());

  // Many more texts (past the per-thread cache and the pool's growth) leave
  // the first copy where and what it was.
  for (int i = 0; i < 20000; ++i)
    InternText("value-" + std::to_string(i));
  EXPECT_EQ(&InternText("10.48.1.7"), &first);
  EXPECT_EQ(first, "10.48.1.7");
}

TEST(InternedText, ReadsAndAssignsAsAString) {
  InternedText t;
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t, "");
  t = "Out";
  EXPECT_EQ(t, "Out");
  EXPECT_EQ(t.size(), 3u);
  const std::string& asString = t;
  EXPECT_EQ(asString, "Out");
  const std::string_view asView = t;
  EXPECT_EQ(asView, "Out");

  InternedText u;
  u.assign(std::string("O") + "ut");
  EXPECT_EQ(t, u);
  EXPECT_EQ(&t.str(), &u.str());
  u = "In";
  EXPECT_FALSE(t == u);
  u.clear();
  EXPECT_TRUE(u.empty());
  EXPECT_EQ(t, "Out"); // a copy is not touched by the other's change
}

// Threads interning the same texts at once end with one copy per text.
TEST(InternedText, ThreadsShareOneCopyPerText) {
  constexpr int kThreads = 4, kTexts = 3000;
  std::vector<std::vector<const std::string*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &seen] {
      for (int i = 0; i < kTexts; ++i)
        seen[t].push_back(&InternText("thread-text-" + std::to_string(i)));
    });
  for (std::thread& t : threads)
    t.join();
  for (int t = 1; t < kThreads; ++t)
    EXPECT_EQ(seen[t], seen[0]);
  for (int i = 0; i < kTexts; ++i)
    ASSERT_EQ(*seen[0][i], "thread-text-" + std::to_string(i));
}

// A scope's texts go to its pool and leave with it; the program's pool is
// back in use after the scope, and a pool made after one was freed (maybe at
// its address) never gets a copy of the freed one from the thread's cache.
TEST(InternedText, ScopedPoolHoldsItsTextsUntilItGoes) {
  const std::string& outside = InternText("pool-text-outside");
  const size_t baseTexts = InternedTextCount(), baseBytes = InternedTextBytes();
  {
    auto pool = std::make_shared<InternPool>();
    const InternScope scope(pool);
    const InternedText fromPool("pool-text-outside");
    EXPECT_NE(&fromPool.str(), &outside);
    EXPECT_TRUE(fromPool == InternedText("pool-text-outside")); // the same pool's copy
    for (int i = 0; i < 1000; ++i)
      InternText("pool-text-" + std::to_string(i));
    EXPECT_EQ(pool->Count(), 1001u);
    EXPECT_EQ(InternedTextCount(), baseTexts + 1001);
    EXPECT_GT(InternedTextBytes(), baseBytes + pool->Count() * sizeof(std::string));
    {
      const InternScope program(nullptr);
      EXPECT_EQ(&InternText("pool-text-outside"), &outside);
    }
    EXPECT_EQ(&InternText("pool-text-outside"), &fromPool.str());
  }
  // The scope kept the pool; it is gone with the scope.
  EXPECT_EQ(InternedTextCount(), baseTexts);
  EXPECT_EQ(InternedTextBytes(), baseBytes);
  EXPECT_EQ(&InternText("pool-text-outside"), &outside);

  for (int round = 0; round < 3; ++round) {
    auto pool = std::make_shared<InternPool>();
    const InternScope scope(pool);
    const std::string& copy = InternText("pool-text-7");
    EXPECT_EQ(copy, "pool-text-7");
    EXPECT_EQ(pool->Count(), 1u) << round;
  }
}

// The last text kept is the copy the current pool holds: a new text, a
// pool of a scope and the program's pool again each give their own copy,
// and a copy of a pool that has gone is not handed out.
TEST(InternedText, LastInternedGivesTheCurrentPoolsCopy) {
  LastInterned last;
  EXPECT_EQ(&last.Get("10.1.1.1").str(), &InternText("10.1.1.1"));
  EXPECT_EQ(&last.Get("10.1.1.1").str(), &InternText("10.1.1.1"));
  EXPECT_EQ(&last.Get("10.1.1.2").str(), &InternText("10.1.1.2"));
  EXPECT_EQ(last.Get("").str(), "");
  EXPECT_EQ(last.Get("10.1.1").str(), "10.1.1");
  for (int round = 0; round < 3; ++round) {
    auto pool = std::make_shared<InternPool>();
    const InternScope scope(pool);
    const std::string& copy = last.Get("10.1.1.2").str();
    EXPECT_EQ(&copy, &InternText("10.1.1.2")) << round;
    EXPECT_EQ(&last.Get("10.1.1.2").str(), &copy) << round;
    EXPECT_EQ(pool->Count(), 1u) << round;
  }
  // Back in the program's pool after the scopes' pools went.
  EXPECT_EQ(&last.Get("10.1.1.2").str(), &InternText("10.1.1.2"));
}

// A pool's strings stand in blocks: counts just under, at and past a block
// and many blocks, a text longer than a block, texts that differ only past
// the hashed words, and the empty text all read back as interned and stay put.
TEST(InternedText, PoolKeepsEveryTextPutAcrossItsBlocks) {
  for (const size_t count : {size_t{63}, size_t{64}, size_t{65}, size_t{129}, size_t{5000}}) {
    auto pool = std::make_shared<InternPool>();
    const InternScope scope(pool);
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i)
      texts.push_back(i % 7 == 0   ? std::string(3000 + i, 'a' + i % 26) // longer than a block
                      : i % 7 == 1 ? "same-prefix-same-prefix-" + std::to_string(i)
                                   : std::to_string(i));
    std::vector<const std::string*> copies;
    for (const std::string& text : texts)
      copies.push_back(&InternText(text));
    EXPECT_EQ(pool->Count(), count);
    EXPECT_EQ(&InternText(""), &InternedText().str()); // the empty text is no entry
    EXPECT_EQ(pool->Count(), count);
    for (size_t i = 0; i < count; ++i) {
      ASSERT_EQ(*copies[i], texts[i]) << count << " " << i;
      // Found again, past the thread's cache too (every other text in between).
      ASSERT_EQ(&InternText(std::string(texts[i])), copies[i]) << count << " " << i;
    }
    EXPECT_EQ(pool->Count(), count);
  }
}

// Texts of two pools are equal when their bytes are.
TEST(InternedText, TextsOfTwoPoolsCompareByTheirBytes) {
  const InternedText program("compare-me");
  auto pool = std::make_shared<InternPool>();
  const InternScope scope(pool);
  const InternedText pooled("compare-me");
  const InternedText other("compare-you");
  EXPECT_NE(&program.str(), &pooled.str());
  EXPECT_TRUE(program == pooled);
  EXPECT_FALSE(program == other);
}

} // namespace
} // namespace sorvane
