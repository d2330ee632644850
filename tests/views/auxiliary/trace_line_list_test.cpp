/*
 * Writes small plain and gzip files to a temp directory, reads them back through
 * TraceLineList::ReadFile and compares the resulting lines. Marker replacement needs no file: it
 * is checked on single strings through Unmask and on a whole text through FromText.
 */
#include "views/auxiliary/trace_line_list.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/temp_dir_test_util.h"

using namespace sorvane;

namespace {

using Env = TraceLineList::CallingEnvironment;

// The static directory is made on the first call and shared by later ones, so file names must
// differ between tests.
std::filesystem::path TempFile(const std::string& name) {
  static const std::filesystem::path dir = sorvane::testing::FreshTempDir("trace-line-list-test");
  return dir / name;
}

std::filesystem::path WritePlain(const std::string& name, const std::string& bytes) {
  const auto path = TempFile(name);
  // Binary mode keeps "\r\n" as given. The temporary stream closes at the end of the statement, so
  // the bytes are written before the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::filesystem::path WriteGzip(const std::string& name, const std::string& bytes) {
  const auto path = TempFile(name);
  gzFile gz = gzopen(path.c_str(), "wb");
  gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
  // Closing writes out the pending compressed data, so it must come before the file is read.
  gzclose(gz);
  return path;
}

std::vector<std::string> Lines(const TraceLineList& list) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < list.LineCount(); ++i)
    lines.emplace_back(list.Line(i));
  return lines;
}

} // namespace

TEST(TraceLineList, PlainCrLfAndGzipFilesGiveTheSameLines) {
  // A break at the end of the text opens one more, empty line: four breaks give five entries.
  const std::vector<std::string> want = {"first", "second", "", "fourth", ""};
  // In the gzip text "\n\r" counts as two breaks: "\n" ends "second" and the lone "\r" ends the
  // empty third line.
  for (const auto& path : {WritePlain("lf.txt", "first\nsecond\n\nfourth\n"),
                           WritePlain("crlf.txt", "first\r\nsecond\r\n\r\nfourth\r\n"),
                           WriteGzip("gz.txt.gz", "first\r\nsecond\n\rfourth\n")}) {
    const auto read = TraceLineList::ReadFile(path, {});
    EXPECT_TRUE(read.opened) << path;
    EXPECT_EQ(read.error, "") << path;
    EXPECT_EQ(Lines(*read.lines), want) << path;
  }
}

TEST(TraceLineList, MissingFileIsNotOpened) {
  const auto read = TraceLineList::ReadFile(TempFile("does-not-exist.txt"), {});
  EXPECT_FALSE(read.opened);
  // Even an unopened file yields a list object, an empty one; the assertion stops the test before
  // a null pointer would be used.
  ASSERT_TRUE(read.lines);
  EXPECT_EQ(read.lines->LineCount(), 0u);
}

TEST(TraceLineList, MarkersAreUnmaskedFromTheCallingEnvironment) {
  // Marker names match in any case, so {!A!} finds "a". The value of "b" looks like a marker
  // itself, to show that replacement does not recurse.
  const Env env = {{"a", "x"}, {"b", "{!a!}"}};
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"from {!a!} to {!A!} via {!a!}", "from x to x via x"},
      {"kept {!unknown!} and {!a!}", "kept {!unknown!} and x"},
      // Each search goes on in the line as read: a value is not unmasked again.
      {"{!b!}", "{!a!}"},
      {"open {!a and closed !}", "open {!a and closed !}"},
      {"{!a!", "{!a!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TraceLineList::Unmask(c.line, env), c.shown) << c.line;
    EXPECT_EQ(TraceLineList::Unmask(c.line, {}), c.line) << c.line;
  }
  const auto list = TraceLineList::FromText("one {!a!}\ntwo\nthree {!a!} {!z!}", env);
  EXPECT_EQ(Lines(*list), (std::vector<std::string>{"one x", "two", "three x {!z!}"}));
}
