#include "core/interned_text.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace sorvane
