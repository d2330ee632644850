#include "input/line_store.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

} // namespace
} // namespace sorvane
