#include "input/line_store.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "input/gzip_test_util.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const LineStore& store) {
  std::vector<std::string> out;
  for (size_t i = 0; i < store.LineCount(); ++i)
    out.emplace_back(store.Line(i));
  return out;
}

fs::path TempFile(const std::string& name, const std::string& bytes, bool gzip = false) {
  const fs::path path = fs::temp_directory_path() / ("sorvane_line_store_" + name);
  if (gzip) {
    gzFile gz = gzopen(path.string().c_str(), "wb");
    gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);
  } else if (FILE* f = std::fopen(path.string().c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// Every line end becomes LF, also when a CR LF pair is split between two
// reads; the text is read in pieces of 1, 2, 3 and 7 bytes and at once.
TEST(LineStore, LineEndsNormaliseAcrossReadPieces) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n\r\n", {"", "", ""}},
      {"x\r", {"x", ""}},
      {"ab\r\ncd\r\nef", {"ab", "cd", "ef"}},
      {"\r\r\r", {"", "", "", ""}},
  };
  int n = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(*LineStore::FromText(c.text)), c.lines) << c.text;
    const fs::path path = TempFile(std::to_string(n++), c.text);
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, LineStore::kReadChunk}) {
      auto read = LineStore::ReadFile(path, {}, chunk);
      ASSERT_TRUE(read.opened);
      EXPECT_EQ(Lines(*read.store), c.lines) << c.text << " in pieces of " << chunk;
    }
    fs::remove(path);
  }
}

TEST(LineStore, LargeAndCompressedFilesReadLikeThePlainText) {
  // Over 4 MB: the buffer takes whole 2 MB pages.
  std::string text;
  for (int i = 0; text.size() < (5u << 20); ++i)
    text.append("00000001.00")
        .append(std::to_string(i % 10))
        .append(" |line ")
        .append(std::to_string(i))
        .append(i % 3 ? "\r\n" : "\n");
  std::string normalised;
  for (char ch : text)
    if (ch != '\r')
      normalised.push_back(ch);
  const fs::path plain = TempFile("large", text);
  const fs::path packed = TempFile("large.gz", text, true);
  for (const fs::path& path : {plain, packed}) {
    for (size_t chunk : {size_t{65'537}, LineStore::kReadChunk}) {
      auto read = LineStore::ReadFile(path, {}, chunk);
      ASSERT_TRUE(read.opened);
      EXPECT_TRUE(read.error.empty()) << read.error;
      EXPECT_EQ(read.store->Text(), normalised) << path << " " << chunk;
      ASSERT_EQ(read.store->LineCount(), LineStore::FromText(normalised)->LineCount());
      EXPECT_EQ(read.store->Line(1), "00000001.001 |line 1");
      EXPECT_EQ(read.store->LineAt(read.store->Text().size() - 1),
                read.store->LineCount() - 2); // the text ends with a line end
    }
  }
  fs::remove(plain);
  fs::remove(packed);

  auto missing = LineStore::ReadFile(fs::temp_directory_path() / "sorvane_line_store_missing");
  EXPECT_FALSE(missing.opened);
  EXPECT_FALSE(missing.error.empty());
  EXPECT_EQ(missing.store->LineCount(), 0u);
  EXPECT_EQ(missing.store->Line(0), "");
}

std::string ReadBytes(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  FILE* f = std::fopen(path.string().c_str(), "rb");
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  return bytes;
}

// A gzip file cut short keeps all the text zlib can inflate from what is
// there, the cut last line included; the error is zlib's own, without the path.
TEST(LineStore, CutGzipKeepsAllTextInflatedBeforeTheCut) {
  std::string text;
  uint32_t seed = 12345;
  for (int i = 0; text.size() < (5u << 20); ++i) {
    seed = seed * 1103515245u + 12345u;
    text.append("1,2,").append(std::to_string(i)).append(",").append(std::to_string(seed));
    text.append(",\"").append(std::to_string(seed % 977)).append("\",caller").append("\n");
  }
  const fs::path whole = TempFile("cut_whole.gz", text, true);
  const std::string packed = ReadBytes(whole);
  fs::remove(whole);
  for (double fraction : {0.002, 0.34, 0.67, 0.999}) {
    const std::string cut = packed.substr(0, static_cast<size_t>(packed.size() * fraction));
    const std::string prefix = test::InflatePrefix(cut);
    ASSERT_LT(prefix.size(), text.size());
    ASSERT_EQ(prefix, text.substr(0, prefix.size()));
    const size_t lineEnds = static_cast<size_t>(std::count(prefix.begin(), prefix.end(), '\n'));
    const fs::path path = TempFile("cut.gz", cut);
    for (size_t chunk : {size_t{65'537}, LineStore::kReadChunk}) {
      auto read = LineStore::ReadFile(path, {}, chunk);
      ASSERT_TRUE(read.opened);
      EXPECT_EQ(read.error, "unexpected end of file") << fraction;
      EXPECT_EQ(read.store->Text().size(), prefix.size()) << fraction << " " << chunk;
      EXPECT_TRUE(read.store->Text() == prefix) << fraction << " " << chunk;
      // Every complete line, and the cut one after them.
      EXPECT_EQ(read.store->LineCount(), lineEnds + 1) << fraction << " " << chunk;
    }
    fs::remove(path);
  }
}

// A compressed file whose text passes the limit is refused whole, with the
// limit in the reason; at the limit it is read. Plain files have no limit.
TEST(LineStore, InflateLimitRefusesCompressedTextPastIt) {
  const std::string text(3u << 20, '\0');
  const fs::path packed = TempFile("zeros.gz", text, true);
  const fs::path plain = TempFile("zeros", text);
  struct Case {
    size_t limit;
    bool refused;
  } cases[] = {
      {1u << 20, true}, {text.size() - 1, true}, {text.size(), false}, {text.size() + 1, false}};
  for (const Case& c : cases) {
    auto read = LineStore::ReadFile(packed, {}, LineStore::kReadChunk, c.limit);
    ASSERT_TRUE(read.opened);
    if (c.refused) {
      EXPECT_NE(read.error.find("more than "), std::string::npos) << read.error;
      EXPECT_EQ(read.store->Text().size(), 0u);
      EXPECT_EQ(read.store->LineCount(), 0u);
    } else {
      EXPECT_EQ(read.error, "") << c.limit;
      EXPECT_EQ(read.store->Text().size(), text.size()) << c.limit;
    }
    auto direct = LineStore::ReadFile(plain, {}, LineStore::kReadChunk, c.limit);
    EXPECT_EQ(direct.error, "");
    EXPECT_EQ(direct.store->Text().size(), text.size());
  }
  EXPECT_NE(LineStore::ReadFile(packed, {}, LineStore::kReadChunk, 1u << 20).error.find("1 MB"),
            std::string::npos);
  fs::remove(packed);
  fs::remove(plain);
}

} // namespace
} // namespace sorvane
