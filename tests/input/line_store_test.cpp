#include "input/line_store.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/temp_dir_test_util.h"
#include "input/gzip_test_util.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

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
  static const fs::path dir = testing::FreshTempDir("sorvane_line_store");
  const fs::path path = dir / name;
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

const std::string kLongThenCr = std::string(90, 'x') + "\n" + std::string(30, 'y') + "\n" +
                                "a\r\nb\rc\n" + std::string(70, 'z') + "\n";

std::vector<std::string> LongThenCrLines() {
  return {std::string(90, 'x'), std::string(30, 'y'), "a", "b", "c", std::string(70, 'z'), ""};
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
      // The first CR past the first 64 bytes, and LF-only lines after it.
      {kLongThenCr.c_str(), LongThenCrLines()},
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

// Several gzip members, as `cat a.gz b.gz` makes them.
std::string Members(const std::vector<std::string>& texts) {
  std::string bytes;
  int n = 0;
  for (const std::string& text : texts) {
    const fs::path one = TempFile("member" + std::to_string(n++) + ".gz", text, true);
    bytes += ReadBytes(one);
    fs::remove(one);
  }
  return bytes;
}

// The buffer grows from its first size by half again each time it is full,
// and never past one byte over the limit: texts just under, at and over every
// growth step and the limit are read whole or refused, in one gzip member or
// in several, and the buffer stays within the limit.
TEST(LineStore, BufferGrowsInStepsUpToTheInflateLimitAndNoFurther) {
  const size_t first = 4096, limit = 20'000;
  std::vector<size_t> steps;
  for (size_t c = first; steps.empty() || steps.back() <= limit;
       c = LineStore::NextCapacity(c, true, limit))
    steps.push_back(c);
  ASSERT_EQ(steps, (std::vector<size_t>{4096, 6144, 9216, 13824, 20001}));
  EXPECT_EQ(LineStore::NextCapacity(20001, true, limit), 20001u);
  EXPECT_EQ(LineStore::NextCapacity(20001, false, limit), 30001u); // plain text has no limit
  steps.push_back(limit);
  for (size_t step : steps) {
    for (size_t size : {step - 1, step, step + 1}) {
      std::string text;
      for (size_t i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i * 7919 % 100'003) + "\n";
      text.resize(size);
      const std::string head = text.substr(0, size / 3);
      const fs::path one = TempFile("steps.gz", text, true);
      const fs::path three = TempFile(
          "steps3.gz",
          Members({head, text.substr(head.size(), size / 3), text.substr(head.size() + size / 3)}));
      for (const fs::path& path : {one, three}) {
        for (size_t chunk : {size_t{1000}, LineStore::kReadChunk}) {
          auto read = LineStore::ReadFile(
              path, {}, {.chunk = chunk, .maxInflated = limit, .firstCapacity = first});
          ASSERT_TRUE(read.opened);
          if (size > limit) {
            EXPECT_NE(read.error.find("more than 20000 bytes"), std::string::npos) << read.error;
            EXPECT_EQ(read.store->Text(), "");
          } else {
            EXPECT_EQ(read.error, "") << size;
            EXPECT_TRUE(read.store->Text() == text) << path << " " << size << " " << chunk;
            EXPECT_LE(read.store->BufferCapacity(), limit + 64) << size;
          }
        }
      }
      fs::remove(one);
      fs::remove(three);
    }
  }
}

// A bomb (a small file of zeros that inflates far past the limit) is refused
// with a buffer no larger than the limit; what a gzip file with several
// members holds before a cut is kept, with the cut reported.
TEST(LineStore, GzipBombIsRefusedAtTheLimitAndCutMembersKeepTheirText) {
  std::string zeros(size_t{8} << 20, '\0');
  const fs::path bomb = TempFile("bomb.gz", zeros, true);
  ASSERT_LT(fs::file_size(bomb), 64u << 10);
  auto read = LineStore::ReadFile(bomb, {}, {.maxInflated = size_t{5} << 20});
  EXPECT_NE(read.error.find("more than 5 MB"), std::string::npos) << read.error;
  EXPECT_EQ(read.store->Text().size(), 0u);
  fs::remove(bomb);

  const std::string first = "first member\nsecond line\n", second(300'000, 'x');
  const std::string both = Members({first, second});
  const fs::path cut = TempFile("cut_members.gz", both.substr(0, both.size() - 100));
  auto partial = LineStore::ReadFile(cut);
  ASSERT_TRUE(partial.opened);
  EXPECT_EQ(partial.error, "unexpected end of file");
  const std::string_view text = partial.store->Text();
  ASSERT_GT(text.size(), first.size());
  EXPECT_EQ(text.substr(0, first.size()), first);
  EXPECT_EQ(text.substr(first.size()), std::string(text.size() - first.size(), 'x'));
  fs::remove(cut);
}

// What zlib's own file reader gives for the bytes of a file: the text and
// whether it reports an error.
std::pair<std::string, bool> ZlibReads(const fs::path& path) {
  gzFile gz = gzopen(path.string().c_str(), "rb");
  std::string out;
  char piece[1 << 16];
  int got = 0;
  while ((got = gzread(gz, piece, sizeof piece)) > 0)
    out.append(piece, static_cast<size_t>(got));
  int errnum = Z_OK;
  gzerror(gz, &errnum);
  gzclose(gz);
  return {out, errnum != Z_OK};
}

// A compressed file reads the same whether it is inflated at once or piece
// by piece through zlib (a first buffer too small for the text takes the
// latter), and the same as zlib's own reader gives, whatever follows its
// last member: more members, bytes that start none, a broken member.
TEST(LineStore, CompressedFilesReadAlikeInflatedAtOnceOrInPieces) {
  const std::string first = "01/02/2026 10:00:00.000 first\r\nsecond\n";
  std::string second;
  for (int i = 0; i < 20'000; ++i)
    second += "line " + std::to_string(i * 7919 % 100'003) + (i % 2 ? "\r\n" : "\n");
  const std::string one = Members({first}), two = Members({first, second});
  struct Case {
    const char* name;
    std::string bytes;
    bool error;
  } cases[] = {
      {"one member", one, false},
      {"two members", two, false},
      {"bytes that start no member", two + "trailing text", false},
      {"one byte of a member's start", one + "\x1f", false},
      {"zero padding", one + std::string(512, '\0'), false},
      {"a broken member", one + "\x1f\x8b\x08\x00broken", true},
      {"a member cut short", two + two.substr(0, two.size() / 2), true},
  };
  for (const Case& c : cases) {
    const fs::path path = TempFile("alike.gz", c.bytes);
    const auto [expected, zlibError] = ZlibReads(path);
    ASSERT_EQ(zlibError, c.error) << c.name;
    std::string normalised;
    for (size_t i = 0; i < expected.size(); ++i)
      if (expected[i] != '\r')
        normalised.push_back(expected[i]);
      else if (i + 1 == expected.size() || expected[i + 1] != '\n')
        normalised.push_back('\n');
    for (size_t firstCapacity : {size_t{0}, size_t{16}}) {
      int pulses = 0;
      auto read = LineStore::ReadFile(path, [&pulses] { ++pulses; },
                                      {.chunk = 4096, .firstCapacity = firstCapacity});
      ASSERT_TRUE(read.opened);
      EXPECT_EQ(!read.error.empty(), c.error) << c.name << " " << read.error;
      EXPECT_TRUE(read.store->Text() == normalised) << c.name << " " << firstCapacity;
      EXPECT_EQ(read.store->LineCount(), LineStore::FromText(normalised)->LineCount()) << c.name;
      // The pulse comes between pieces of text on either way.
      EXPECT_GE(pulses, static_cast<int>(normalised.size() / 4096)) << c.name;
    }
    fs::remove(path);
  }
}

// The line starts sit in blocks: the first grows by doubling up to a full
// block, then whole blocks follow. Stores of just under, at and just over
// each step read every line right; released in pieces, each cut at a block
// edge or between, the lines after the cut still read right and LineAt
// finds them (a read of a start given back aborts under AddressSanitizer).
TEST(LineStore, LineStartsReadRightAcrossEachBlockStepAndReleasedInPieces) {
  using Starts = LineStarts<uint32_t>;
  std::vector<size_t> steps;
  for (size_t n = Starts::kFirstBlock; n <= Starts::kBlock; n *= 2)
    steps.push_back(n);
  steps.push_back(2 * Starts::kBlock);
  auto lineText = [](size_t i) { return std::to_string(i) + std::string(i % 23, 'x'); };
  for (const size_t step : steps) {
    // One start per line and one past the end: `entries` starts in all.
    for (const size_t entries : {step - 1, step, step + 1}) {
      const size_t lines = entries - 1;
      std::string text;
      for (size_t i = 0; i < lines; ++i)
        text.append(lineText(i)).append(i + 1 < lines ? "\n" : "");
      const auto store = LineStore::FromText(text);
      ASSERT_EQ(store->LineCount(), lines) << entries;
      for (size_t i = 0; i < lines; ++i)
        if (store->Line(i) != lineText(i))
          FAIL() << entries << " " << i;
      EXPECT_EQ(store->LineAt(text.size() - 1), lines - 1);
      if (step < Starts::kBlock)
        continue;
      // Cuts at and beside every block edge, and in a block's middle.
      std::vector<size_t> cuts;
      for (size_t edge = Starts::kBlock / 2; edge <= lines + 1; edge += Starts::kBlock / 2)
        for (const size_t cut : {edge - 1, edge, edge + 1})
          if (cut < lines) // the last line stays
            cuts.push_back(cut);
      for (const size_t cut : cuts) {
        store->ReleaseBefore(cut);
        for (size_t i = cut; i < std::min(cut + 3, lines); ++i) {
          ASSERT_EQ(store->Line(i), lineText(i)) << entries << " cut " << cut;
          const size_t start = static_cast<size_t>(store->Line(i).data() - store->Text().data());
          ASSERT_EQ(store->LineAt(start), i) << entries << " cut " << cut;
          ASSERT_EQ(store->LineAt(start + store->Line(i).size()), i);
        }
        if (store->ReleasedBytes() > 0) {
          // An offset in the text given back names the last line that starts
          // in it or at its end (text is given back by whole pages, so that
          // line may have lost its first bytes); every later line is whole.
          const size_t first = store->LineAt(0);
          const char* const kept = store->Text().data() + store->ReleasedBytes();
          EXPECT_LE(store->Line(first).data(), kept) << entries << " cut " << cut;
          if (first + 1 < lines) {
            EXPECT_GT(store->Line(first + 1).data(), kept) << entries << " cut " << cut;
          }
        }
      }
      EXPECT_EQ(store->Line(lines - 1), lineText(lines - 1));
      EXPECT_EQ(store->LineAt(text.size() - 1), lines - 1);
    }
  }
}

// A file read in pieces puts the same starts in the same blocks; cuts going
// back are ignored.
TEST(LineStore, LineStartsOfAFileReadInPiecesAndCutsGoingBack) {
  std::string text;
  std::vector<std::string> expected;
  for (size_t i = 0; expected.size() < 2 * LineStarts<uint32_t>::kBlock + 7; ++i) {
    expected.push_back(std::string("l") + std::to_string(i));
    text.append(expected.back()).append(i % 2 ? "\r\n" : "\n");
  }
  expected.emplace_back();
  const fs::path path = TempFile("starts", text);
  auto read = LineStore::ReadFile(path, {}, 4093);
  fs::remove(path);
  ASSERT_TRUE(read.opened);
  const LineStore& store = *read.store;
  ASSERT_EQ(Lines(store), expected);
  constexpr size_t kBlock = LineStarts<uint32_t>::kBlock;
  for (const size_t cut : {kBlock + 5, size_t{10}, 2 * kBlock + 1, kBlock}) {
    store.ReleaseBefore(cut);
    for (size_t i = 2 * kBlock + 1; i < expected.size(); ++i)
      ASSERT_EQ(store.Line(i), expected[i]) << cut;
  }
}

// Lines of `bytes` bytes in all, every line `width` long with its line end;
// from `crFrom` on, every other line ends with CR LF.
std::string NumberedLines(size_t bytes, size_t crFrom = std::string::npos, size_t width = 64) {
  std::string text;
  text.reserve(bytes);
  for (size_t i = 0; text.size() < bytes; ++i) {
    const bool cr = text.size() >= crFrom && i % 2;
    std::string line = "line " + std::to_string(i) + " ";
    line.resize(std::min(width - 1 - cr, bytes - text.size() - 1), '.');
    text.append(line).append(cr ? "\r\n" : "\n");
  }
  text.resize(bytes);
  return text;
}

// `text` with CR LF and a lone CR as LF.
std::string WithoutCr(std::string_view text) {
  std::string out(text);
  size_t w = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r')
      out[w++] = text[i];
    else if (i + 1 == text.size() || text[i + 1] != '\n')
      out[w++] = '\n';
  out.resize(w);
  return out;
}

// `text` split at every LF, as the store gives its lines.
std::vector<std::string> SplitAtLf(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty())
    return lines;
  for (size_t from = 0;;) {
    const size_t lf = text.find('\n', from);
    lines.emplace_back(text.substr(from, lf == std::string_view::npos ? lf : lf - from));
    if (lf == std::string_view::npos)
      return lines;
    from = lf + 1;
  }
}

// Texts of every length up to past three 64-byte steps, LF lines with a CR,
// a CR LF or an LF at every place; the CR also as the last byte of a read
// piece with its LF in the next. The last line with no LF is kept.
TEST(LineStore, LineEndsAtEveryPlaceOfTextsOfEveryLength) {
  for (size_t size = 0; size <= 200; ++size) {
    std::string lines(size, 'x');
    for (size_t i = 0; i < size; ++i)
      if (i % 9 == 4 || i % 64 == 63)
        lines[i] = '\n';
    for (size_t at = 0; at <= size; ++at)
      for (const char* end : {"\r", "\r\n", "\n"}) {
        std::string text = lines;
        text.replace(std::min(at, size), std::strlen(end) <= size - at ? std::strlen(end) : 0, end);
        SCOPED_TRACE(::testing::Message() << "size " << size << ", at " << at << ", end "
                                          << (end[1]           ? "CR LF"
                                              : end[0] == '\r' ? "CR"
                                                               : "LF"));
        const std::vector<std::string> expected = SplitAtLf(WithoutCr(text));
        ASSERT_EQ(Lines(*LineStore::FromText(text)), expected);
        if (size % 67 != 66 || end[0] != '\r')
          continue;
        const fs::path path = TempFile("every_place", text);
        for (const size_t chunk : {at + 1, size_t{64}}) {
          auto read = LineStore::ReadFile(path, {}, chunk);
          ASSERT_TRUE(read.opened);
          ASSERT_EQ(Lines(*read.store), expected) << "in pieces of " << chunk;
        }
        fs::remove(path);
      }
  }
}

// Lines shorter than the store guesses from the text's size: the first
// block of starts grows past its first room, then more blocks follow.
TEST(LineStore, ShortLinesOutgrowTheRoomMadeFromTheSize) {
  constexpr size_t kBlock = LineStarts<uint32_t>::kBlock;
  for (const size_t count : {size_t{5000}, kBlock - 1, kBlock, 3 * kBlock + 5}) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
      text.append(1, static_cast<char>('0' + i % 10)).append(i % 3 ? "\n" : "\r\n");
    const auto store = LineStore::FromText(text);
    ASSERT_EQ(store->LineCount(), count + 1);
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(store->Line(i), std::string(1, static_cast<char>('0' + i % 10)))
          << count << " " << i;
    EXPECT_EQ(store->Line(count), "");
  }
}

// Dates `path` an hour back: a file at rest, not a log being written.
void MakeResting(const fs::path& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

#if defined(__linux__)
// Whether the process maps `path` now.
bool MapsFile(const fs::path& path) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps)
    return false;
  char line[4096];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, maps))
    found = std::string_view(line).find(path.string()) != std::string_view::npos;
  std::fclose(maps);
  return found;
}
#endif

// A large plain file at rest is read as the text it holds at every size
// about the steps of its storage: whole pages, whole 2 MB pages, a byte
// either side, with CR LF line ends starting past the first 64 KB; bytes
// written to it while it is read are read too.
TEST(LineStore, LargePlainFilesReadWholeAtEverySizeAndWhileTheyGrow) {
  constexpr size_t kMb = size_t{1} << 20;
  for (const size_t size :
       {4 * kMb - 1, 4 * kMb, 4 * kMb + 1, 6 * kMb, 6 * kMb + 4095, 6 * kMb + 4097}) {
    const std::string text = NumberedLines(size);
    const std::string crLf = NumberedLines(size, 100'000);
    for (const std::string* bytes : std::initializer_list<const std::string*>{&text, &crLf}) {
      const fs::path path = TempFile("plain_large", *bytes);
      MakeResting(path);
      auto read = LineStore::ReadFile(path, {}, 1'000'003);
      ASSERT_TRUE(read.opened);
      EXPECT_TRUE(read.error.empty()) << read.error;
      ASSERT_TRUE(read.store->Text() == WithoutCr(*bytes)) << size;
      const auto expected = LineStore::FromText(*bytes);
      ASSERT_EQ(read.store->LineCount(), expected->LineCount()) << size;
      for (size_t i = 0; i < expected->LineCount(); i += 997)
        ASSERT_EQ(read.store->Line(i), expected->Line(i)) << size << " line " << i;
      const size_t last = expected->LineCount() - 1;
      EXPECT_EQ(read.store->Line(last), expected->Line(last)) << size;
#if defined(__linux__)
      const bool mapped = MapsFile(path);
      read.store.reset();
      EXPECT_FALSE(MapsFile(path)) << "the file stays mapped after its store";
      if (bytes == &text && size >= 4 * kMb) {
        EXPECT_TRUE(mapped) << size;
      }
#endif
      fs::remove(path);
    }
  }

  // Bytes written once the file's size was taken.
  const std::string first = NumberedLines(5 << 20), more = "appended 1\nappended 2";
  const fs::path path = TempFile("growing", first);
  MakeResting(path);
  bool appended = false;
  auto read = LineStore::ReadFile(path, [&] {
    if (std::exchange(appended, true))
      return;
    FILE* f = std::fopen(path.string().c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fwrite(more.data(), 1, more.size(), f);
    std::fclose(f);
  });
  ASSERT_TRUE(read.opened);
  EXPECT_TRUE(read.store->Text() == first + more);
  EXPECT_EQ(read.store->Line(read.store->LineCount() - 1), "appended 2");
  fs::remove(path);
}

// A file cut short while its text is held (a log rotated by truncation)
// costs the text past the cut at most: cut while it is read, the text ends
// at the cut; cut after, a file at rest reads zeros past it or the bytes as
// they were, and nothing faults. A file written a moment ago is a live log
// to the reader: cut after, its text stays whole.
TEST(LineStore, FileCutShortWhileHeldReadsOnWithoutFaulting) {
  constexpr size_t kSize = size_t{9} << 20, kCut = (size_t{3} << 20) + 123;
  const std::string text = NumberedLines(kSize);
  for (const bool resting : {true, false})
    for (const bool whileRead : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "resting " << resting << ", while read " << whileRead);
      const fs::path path = TempFile("cut_while_held", text);
      if (resting)
        MakeResting(path);
      bool cut = false;
      auto read = LineStore::ReadFile(
          path,
          [&] {
            if (whileRead && !std::exchange(cut, true))
              fs::resize_file(path, kCut);
          },
          2'000'000);
      ASSERT_TRUE(read.opened);
      if (whileRead) {
        ASSERT_EQ(read.store->Text().size(), kCut);
        EXPECT_TRUE(read.store->Text() == std::string_view(text).substr(0, kCut));
      } else {
        fs::resize_file(path, kCut);
        const std::string_view held = read.store->Text();
        ASSERT_EQ(held.size(), kSize);
        EXPECT_TRUE(held.substr(0, kCut) == std::string_view(text).substr(0, kCut));
        if (!resting) {
          EXPECT_TRUE(held == text);
        }
        for (size_t i = kCut; i < held.size(); ++i)
          ASSERT_TRUE(held[i] == text[i] || held[i] == '\0') << i;
        for (size_t i = 0; i < read.store->LineCount(); ++i)
          ASSERT_LE(read.store->Line(i).size(), 64u);
      }
      read.store.reset();
      fs::remove(path);
    }
}

// Only a regular file is opened: a pipe (whose opening would wait for a
// writer) and a device (which never ends) are refused with the reason.
TEST(LineStore, OnlyRegularFilesAreOpened) {
  const fs::path dir = testing::FreshTempDir("sorvane_line_store_kinds");
  struct Case {
    fs::path path;
    std::string reason;
  } cases[] = {
    {dir, "it is a folder, not a regular file"},
#if !defined(_WIN32)
    {dir / "fifo", "it is a pipe, not a regular file"},
    {"/dev/zero", "it is a device, not a regular file"},
#endif
  };
#if !defined(_WIN32)
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
#endif
  for (const Case& c : cases) {
    auto read = LineStore::ReadFile(c.path);
    EXPECT_FALSE(read.opened) << c.path;
    EXPECT_EQ(read.error, c.reason) << c.path;
    EXPECT_EQ(read.store->LineCount(), 0u);
  }
  fs::remove_all(dir);
}

} // namespace
} // namespace sorvane
