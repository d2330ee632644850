/*
 * Checks how the main window's message list becomes export text and reaches the disk: column
 * widths, padding, the summary table, the joined decodes, the suggested file name and the
 * replacing write. Summary tests feed TableRows, a fixed table behind the RowSource interface,
 * while detail tests fill a MessageList with DecodedMessage objects whose text is given. The
 * summary and one detail text are compared byte for byte with golden files below
 * SORVANE_TEST_DATA, so a changed blank or line end fails a test. The write test works in a
 * temporary folder that it removes at its end.
 */
#include "views/main/message_list_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/file_io.h"
#include "core/message.h"
#include "core/message_list.h"
#include "core/save_failure_test_util.h"
#include "core/temp_dir_test_util.h"

namespace sorvane {
namespace {

using Cells = std::vector<std::array<std::string, 8>>;

// Holds its own copy of the cells, so a temporary TableRows can go straight into an export call.
// CellText indexes without a check: row must lie in 0 to RowCount() - 1 and column in 0 to 7.
class TableRows : public MessageListExport::RowSource {
public:
  explicit TableRows(Cells cells) : cells_(std::move(cells)) {}
  int64_t RowCount() const override { return static_cast<int64_t>(cells_.size()); }
  std::string CellText(int64_t row, int column) const override { return cells_[row][column]; }

private:
  Cells cells_;
};

// A message whose decode is given; it records the file-name flag it was asked with.
class DecodedMessage : public Message {
public:
  explicit DecodedMessage(std::string decode) : decode_(std::move(decode)) {}
  std::string Decode(bool withFileName) override {
    askedWithFileName = withFileName;
    return decode_;
  }
  // Starts as true, so a false after the export proves that Decode was called with false and not
  // merely that nothing called it.
  bool askedWithFileName = true;

private:
  std::string decode_;
};

// Binary mode keeps CR and LF as they are on Windows too. A file that cannot be opened reads as an
// empty string, so a missing golden file shows up as a failed comparison.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The second row mixes empty cells with a letter beyond ASCII, so the golden summary covers both.
const Cells kTwoRows = {
    {"10/01/2024 09:15:02.125", "10.1.1.1", "10.2.2.2", "IN", "SIP", "INVITE", "a1b2c3",
     "7f3e@10.1.1.1"},
    {"10/01/2024 09:15:02.540", "Se0/0/0:23", "", "OUT", "Q.931", "SETUP", "", "0x0042 Straße"},
};

TEST(MessageListExportTest, WidthsStartAtHeadingsAndGrowToLongestCellInBytes) {
  // Without rows the widths are those of the headings alone, which are the lower bound for the
  // check below.
  EXPECT_EQ(MessageListExport::CalculateTextWidths(TableRows({})),
            (std::vector<int64_t>{9, 16, 9, 9, 8, 12, 21, 13}));
  Cells cells(1);
  cells[0][1] = std::string(30, 'x');
  cells[0][7] = "Straße";  // 7 bytes: below the heading
  cells[0][5] = "ÄÖÜÄÖÜÄ"; // 14 bytes, 7 letters
  // Column 1 grows from 16 to 30. Column 5 grows from 12 to 14 because its seven letters take two
  // bytes each; counted in letters it would have stayed at 12.
  EXPECT_EQ(MessageListExport::CalculateTextWidths(TableRows(cells)),
            (std::vector<int64_t>{9, 30, 9, 9, 8, 14, 21, 13}));
}

TEST(MessageListExportTest, PaddingAndRepeat) {
  struct Case {
    std::string_view text;
    int64_t width;
    std::string expected;
  } cases[] = {
      {"abc", 6, "abc   "}, {"abcdef", 3, "abcdef"}, {"", 4, "    "},
      {"ab", 2, "ab"},      {"ß", 3, "ß "}, // two bytes
  };
  // Text that reaches or exceeds the width comes back uncut: abcdef keeps its six letters in width
  // 3. The two bytes of ß leave room for one blank in width 3.
  for (const Case& c : cases)
    EXPECT_EQ(MessageListExport::GeneratePaddedString(c.text, c.width), c.expected) << c.text;
  EXPECT_EQ(MessageListExport::Repeat("ab", 0), "");
  // A negative count gives an empty string, just as zero does.
  EXPECT_EQ(MessageListExport::Repeat("ab", -3), "");
  EXPECT_EQ(MessageListExport::Repeat("", 5), "");
  EXPECT_EQ(MessageListExport::Repeat("ab", 1), "ab");
  EXPECT_EQ(MessageListExport::Repeat("ab", 5), "ababababab");
}

TEST(MessageListExportTest, SummaryMatchesGoldenFile) {
  const std::string summary = MessageListExport::BuildSummary(TableRows(kTwoRows));
  EXPECT_EQ(summary, ReadFile(std::filesystem::path(SORVANE_TEST_DATA) / "export/summary.txt"));
  // Three lines, each ending in the three blanks after the last field.
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 3);
  EXPECT_NE(summary.find("   \n"), std::string::npos);
}

TEST(MessageListExportTest, DetailsMatchGoldenFileWithoutSourceLine) {
  MessageList shown;
  auto first = std::make_shared<DecodedMessage>("SIP INVITE\nFrom: <sip:1000@a>\nCall-ID: 7f3e\n");
  auto second = std::make_shared<DecodedMessage>("Q.931 SETUP\nCalled: 2000 – Straße\n");
  auto hidden = std::make_shared<DecodedMessage>("not shown");
  shown.AddMessage(first);
  shown.AddMessage(second);
  shown.AddMessage(hidden);
  // The list box shows two rows: the third message is not exported.
  const std::string details = MessageListExport::BuildDetails(shown, 2);
  EXPECT_EQ(details, ReadFile(std::filesystem::path(SORVANE_TEST_DATA) / "export/detail.txt"));
  EXPECT_FALSE(first->askedWithFileName);
  EXPECT_FALSE(second->askedWithFileName);
}

// Each decode ends with an empty line, whether or not its last line has a
// line end; text beyond ASCII stays UTF-8, byte for byte.
TEST(MessageListExportTest, EachDecodeEndsWithAnEmptyLineAndStaysUtf8) {
  // A decode without a final LF first gets one lineEnd, then one more for the empty line. With CR
  // LF, A is followed by two CR LF pairs, while B keeps its own LF and gets a single pair. An
  // empty decode adds one line end, not two.
  const struct {
    const char* what;
    std::vector<std::string> decodes;
    std::string_view lineEnd;
    std::string expected;
  } cases[] = {
      {"ends with a line end", {"A\nB\n", "C\n"}, "\n", "A\nB\n\nC\n\n"},
      {"SIP time line without a line end",
       {"INVITE sip:a@b SIP/2.0\nTimestamp: 1\nUTC Timestamp:1", "SETUP\n"},
       "\n",
       "INVITE sip:a@b SIP/2.0\nTimestamp: 1\nUTC Timestamp:1\n\nSETUP\n\n"},
      {"CR LF", {"A", "B\n"}, "\r\n", "A\r\n\r\nB\n\r\n"},
      {"non-ASCII decode",
       {"From: \"Jürgen Straße – 東京\" <sip:1@a>"},
       "\n",
       "From: \"Jürgen Straße – 東京\" <sip:1@a>\n\n"},
      {"empty decode", {""}, "\n", "\n"},
  };
  for (const auto& c : cases) {
    MessageList shown;
    for (const std::string& d : c.decodes)
      shown.AddMessage(std::make_shared<DecodedMessage>(d));
    EXPECT_EQ(
        MessageListExport::BuildDetails(shown, static_cast<int64_t>(c.decodes.size()), c.lineEnd),
        c.expected)
        << c.what;
  }
}

TEST(MessageListExportTest, FileNameHasNoLeadingZeros) {
  CivilTime t;
  t.year = 2026, t.month = 3, t.day = 5, t.hour = 9, t.minute = 7, t.second = 2;
  EXPECT_EQ(MessageListExport::SuggestedFileName(MessageListExport::kSummaryPrefix, t),
            "sorvane-summary-export_2026-3-5_9-7-2.txt");
  t.month = 11, t.day = 12, t.hour = 14, t.minute = 30, t.second = 5;
  // This call hands over a function that yields the time instead of the time itself; the layout of
  // the name must be the same.
  EXPECT_EQ(
      MessageListExport::SuggestedFileName(MessageListExport::kDetailPrefix, [&] { return t; }),
      "sorvane-detail-export_2026-11-12_14-30-5.txt");
  t.hour = 0, t.minute = 0, t.second = 0;
  // Midnight still writes a single 0 for each part, so the name keeps all its fields.
  EXPECT_EQ(MessageListExport::SuggestedFileName("p_", t), "p_2026-11-12_0-0-0.txt");
}

TEST(MessageListExportTest, AtomicWriteReplacesAndReportsFailure) {
  const auto dir = sorvane::testing::FreshTempDir("export-write-test");
  const auto file = dir / "out.txt";
  std::string error;
  ASSERT_TRUE(MessageListExport::WriteFileAtomically(file, "old contents\n", &error)) << error;
  // The new text is shorter than the old one, so leftovers of the first write would show in the
  // comparison.
  ASSERT_TRUE(MessageListExport::WriteFileAtomically(file, "Straße\n", &error)) << error;
  EXPECT_EQ(ReadFile(file), "Straße\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt.part"));

  EXPECT_FALSE(MessageListExport::WriteFileAtomically(dir / "missing" / "x.txt", "x", &error));
  EXPECT_FALSE(error.empty());
  // A folder in the way: nothing replaced, reason given.
  std::filesystem::create_directories(dir / "taken");
  // Emptied so that the reason checked below comes from this call and not from the one before.
  error.clear();
  EXPECT_FALSE(MessageListExport::WriteFileAtomically(dir / "taken", "x", &error));
  EXPECT_FALSE(error.empty());
  // The user's file and the system's reason, never the temporary file.
  const auto underFile = test::PathUnderAFile(dir, "x.txt");
  EXPECT_FALSE(MessageListExport::WriteFileAtomically(underFile, "x", &error));
  // The parent of this path is a plain file, which the system reports as ENOTDIR.
  EXPECT_EQ(error, "Cannot create " + PathToUtf8(underFile) + ": " +
                       std::generic_category().message(ENOTDIR));
#if !defined(_WIN32)
  {
    // 100,000 bytes exceed the limit of 1000, so the write fails with EFBIG. The braces end the
    // life of the limit object before the checks that follow.
    const test::FileSizeLimit full(1000);
    EXPECT_FALSE(MessageListExport::WriteFileAtomically(file, std::string(100'000, 'x'), &error));
  }
  EXPECT_EQ(error,
            "Cannot write " + PathToUtf8(file) + ": " + std::generic_category().message(EFBIG));
  // A failed write must leave the earlier contents in place and no partial file beside them.
  EXPECT_EQ(ReadFile(file), "Straße\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt.part"));
#endif
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace sorvane
