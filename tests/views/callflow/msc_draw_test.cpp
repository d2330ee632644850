#include "views/callflow/msc_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ip_addr_description_map.h"
#include "views/callflow/recording_surface.h"

namespace sorvane {
namespace {

using testing::RecordingSurface;

constexpr Rgb kGrey{240, 240, 240};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kFirstSet{255, 204, 204};
constexpr Rgb kSecondSet{204, 255, 255};
constexpr Rgb kThirdSet{230, 255, 204};

MscMessage Arrow(std::string src, std::string dest, std::string ref = {}, std::string sec = {},
                 std::string protocol = "SIP") {
  MscMessage m;
  m.srcNode = std::move(src);
  m.destNode = std::move(dest);
  m.msgText = "M";
  m.protocol = std::move(protocol);
  m.protocolReference = std::move(ref);
  m.secondaryProtocolReference = std::move(sec);
  m.msgTimestamp = "10:00:00.000";
  return m;
}

MscDraw Diagram(std::vector<std::string> columns, std::vector<MscMessage> arrows) {
  MscDraw msc;
  msc.InitMarginsAndSpacing(75, 0, 25, 150);
  for (const std::string& c : columns)
    msc.AddDevice(c);
  for (MscMessage& m : arrows)
    msc.AddMessage(std::move(m));
  return msc;
}

// The colours of the row bands in the order they were painted.
std::vector<Rgb> BandColors(const RecordingSurface& g, int64_t rowHeight) {
  std::vector<Rgb> colors;
  for (const auto& op : g.Of("fill"))
    if (op.a == 0 && op.d == rowHeight)
      colors.push_back(op.color);
  return colors;
}

TEST(MscDrawTest, CanvasSizeFollowsColumnsAndRows) {
  EXPECT_EQ(Diagram({}, {}).GetCanvasSize().width, 0);
  EXPECT_EQ(Diagram({}, {}).GetCanvasSize().height, 0);
  std::vector<MscMessage> ten(10, Arrow("A", "B"));
  const CanvasSize size = Diagram({"A", "B", "C"}, ten).GetCanvasSize();
  EXPECT_EQ(size.width, 450);
  EXPECT_EQ(size.height, 250);
}

TEST(MscDrawTest, RowsOutsideTheArrowsAreNeitherHighlightedNorFound) {
  MscDraw msc = Diagram({"A", "B"}, {Arrow("A", "B"), Arrow("B", "A")});
  msc.HighlightMessage(2);
  msc.HighlightMessage(-1);
  msc.UnhighlightMessage(7);
  for (const MscMessage& m : msc.Messages())
    EXPECT_FALSE(m.highlighted);
  msc.HighlightMessage(1);
  EXPECT_TRUE(msc.Messages()[1].highlighted);

  EXPECT_EQ(msc.RowAt(0), 0);
  EXPECT_EQ(msc.RowAt(49), 1);
  EXPECT_EQ(msc.RowAt(50), -1);
  EXPECT_EQ(msc.RowAt(-1), -1);
  msc.topOffset = -25;
  EXPECT_EQ(msc.RowAt(0), 1);
}

TEST(MscDrawTest, CombiningMovesArrowEndsIgnoringCaseAndDropsTheColumn) {
  MscDraw msc = Diagram({"A", "B", "C", "D", "E"},
                        {Arrow("d", "A"), Arrow("B", "D"), Arrow("B", "E"), Arrow("D", "b")});
  ASSERT_TRUE(msc.CombineColumns(2, 4));
  EXPECT_EQ(msc.Devices(), (std::vector<std::string>{"A", "B", "C", "E"}));
  const auto& m = msc.Messages();
  EXPECT_EQ(m[0].srcNode, "B");
  EXPECT_EQ(m[1].destNode, "B"); // now an arrow to itself
  EXPECT_EQ(m[2].destNode, "E");
  EXPECT_EQ(m[3].srcNode, "B");
  EXPECT_EQ(msc.ColumnOf("E"), 3u);

  // Numbers outside the columns or equal ones change nothing.
  for (auto [keep, remove] : {std::pair{0, 1}, {1, 5}, {2, 2}})
    EXPECT_FALSE(msc.CombineColumns(keep, remove));
  EXPECT_EQ(msc.Devices().size(), 4u);
}

TEST(MscDrawTest, ColumnLookupIgnoresCaseAndTakesTheLaterOfEqualNames) {
  MscDraw msc = Diagram({"cm-a", "10.1.1.1", "CM-A"}, {});
  EXPECT_TRUE(msc.HasDevice("Cm-A"));
  EXPECT_EQ(msc.ColumnOf("cm-A"), 2u);
  EXPECT_EQ(msc.ColumnOf("nowhere"), 0u);
  ASSERT_TRUE(msc.SwapColumns(1));
  EXPECT_EQ(msc.ColumnOf("CM-A"), 1u);
  EXPECT_EQ(msc.ColumnOf("10.1.1.1"), 2u);
  EXPECT_FALSE(msc.SwapColumns(2));
}

// Ticks belong to columns: a swap carries them, a combine clears them all.
TEST(MscDrawTest, TicksFollowSwappedColumnsAndCombiningClearsThem) {
  MscDraw msc = Diagram({"A", "B", "C"}, {});
  msc.SetColumnTicked(0, true);
  msc.SetColumnTicked(7, true); // no such column
  ASSERT_TRUE(msc.SwapColumns(0));
  EXPECT_FALSE(msc.ColumnTicked(0));
  EXPECT_TRUE(msc.ColumnTicked(1));
  EXPECT_FALSE(msc.ColumnTicked(7));
  msc.SetColumnTicked(2, true);
  ASSERT_TRUE(msc.CombineColumns(2, 3));
  for (size_t k = 0; k < 3; ++k)
    EXPECT_FALSE(msc.ColumnTicked(k)) << k;
}

// Lines at 75 + 150 k, shifted by the scroll: the columns whose 20-pixel box
// reaches a 400-pixel header.
TEST(MscDrawTest, ColumnsInViewFollowTheScroll) {
  MscDraw msc = Diagram(std::vector<std::string>(100, "x"), {});
  const struct {
    int64_t leftOffset;
    int64_t width;
    int64_t first;
    int64_t last;
  } cases[] = {
      {0, 400, 0, 2},        // 75, 225, 375
      {0, 366, 0, 2},        // 375 is 9 pixels right of the edge
      {0, 365, 0, 1},        // 10 pixels: out of view
      {-85, 400, 1, 2},      // -10, 140, 290: the first box ends left of the edge
      {-84, 400, 0, 2},      // -9: its last pixel is in view
      {-50, 400, 0, 2},      // 25, 175, 325
      {-14900, 400, 99, 99}, // the last line at 25
      {-15100, 400, 1, 0},   // every line left of the view
      {-1000, 0, 7, 6},      // no width: -25 and 125 are both out
  };
  for (const auto& c : cases) {
    msc.leftOffset = c.leftOffset;
    int64_t first = -1;
    int64_t last = -1;
    msc.ColumnsInView(c.width, 10, first, last);
    if (c.first > c.last) {
      EXPECT_GT(first, last) << c.leftOffset << " " << c.width;
      continue;
    }
    EXPECT_EQ(first, c.first) << c.leftOffset << " " << c.width;
    EXPECT_EQ(last, c.last) << c.leftOffset << " " << c.width;
  }
}

TEST(MscDrawTest, HeaderPressesFindTheirColumnAndSide) {
  // Lines at 75, 225 and 375.
  const MscDraw msc = Diagram({"A", "B", "C"}, {});
  const struct {
    int64_t x;
    int64_t column;
    bool right;
  } cases[] = {
      {70, 0, true},   {80, 0, true},  {149, 0, true}, {150, 1, false},
      {225, 1, false}, {226, 1, true}, {0, 0, false},  {451, 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(msc.HeaderColumnAt(c.x), c.column) << c.x;
    EXPECT_EQ(msc.HeaderPressOnRightSide(c.x), c.right) << c.x;
  }
}

TEST(MscDrawTest, ColorSetsComeInPaletteOrderAndWrapToTheSameObject) {
  ColorSetList list;
  const ColorSet* first = &list.GetNextColorSet();
  EXPECT_EQ(first->lowColor, kFirstSet);
  EXPECT_EQ(first->highColor, kFirstSet);
  for (int i = 1; i < 18; ++i)
    EXPECT_NE(&list.GetNextColorSet(), first);
  EXPECT_EQ(&list.GetNextColorSet(), first);
}

TEST(MscDrawTest, RowColoursFollowCallsInTheOrderRowsArePainted) {
  // Rows 0 and 1: no reference (grey, white). Row 2 opens call X (set 0);
  // row 3 is a new reference whose secondary X is known (set 0, not added);
  // row 4 has row 3's reference and a new secondary (set 1); row 5 is
  // highlighted on call X.
  MscDraw msc = Diagram({"A", "B"}, {Arrow("A", "B"), Arrow("B", "A"), Arrow("A", "B", "X", "X"),
                                     Arrow("A", "B", "Y", "X"), Arrow("A", "B", "Y", "Z"),
                                     Arrow("A", "B", "X", "X")});
  msc.HighlightMessage(5);
  RecordingSurface g(600, 400);
  msc.DrawDiagram(g);
  EXPECT_EQ(BandColors(g, 25),
            (std::vector<Rgb>{kGrey, kWhite, kFirstSet, kFirstSet, kSecondSet, kYellow}));
  // The label patch takes the band's colour; the label stays black.
  const auto fills = g.Of("fill");
  const auto texts = g.Of("text");
  EXPECT_EQ(texts.back().color, (Rgb{0, 0, 0}));
  EXPECT_EQ(fills.back().color, kYellow);

  // Scrolling down to a new call gives it the next set; a new diagram starts again.
  MscDraw other = Diagram({"A"}, {Arrow("A", "A", "Q", "Q")});
  RecordingSurface h(600, 400);
  other.DrawDiagram(h);
  EXPECT_EQ(BandColors(h, 25).front(), kFirstSet);
  EXPECT_EQ(other.RowColor(0), kFirstSet);
  MscDraw third = Diagram({"A"}, {Arrow("A", "A", "P", "P"), Arrow("A", "A", "R", "R")});
  EXPECT_EQ(third.RowColor(1), kFirstSet);
  EXPECT_EQ(third.RowColor(0), kSecondSet);
  EXPECT_EQ(third.RowColor(3), kWhite); // a row past the arrows: the default set
  (void)kThirdSet;
}

TEST(MscDrawTest, PaintsOnlyTheRowsInViewWithTheClosingLineScrolled) {
  std::vector<MscMessage> many(100000, Arrow("A", "B", "call", "call"));
  MscDraw msc = Diagram({"A", "B", "C"}, std::move(many));
  msc.topOffset = -25 * 99990; // rows 99990 to 99999 in view
  RecordingSurface g(500, 400);
  msc.DrawDiagram(g);
  EXPECT_EQ(BandColors(g, 25).size(), 10u);
  EXPECT_EQ(g.Of("tri").size(), 10u);
  EXPECT_EQ(msc.ColoredReferenceCount(), 1u);
  // The closing line lies under the last row, 250 pixels down, across the surface.
  bool closing = false;
  for (const auto& op : g.Of("line"))
    closing = closing || (op.a == 0 && op.b == 250 && op.c == 499 && op.d == 250);
  EXPECT_TRUE(closing);
  // White below it.
  const auto fills = g.Of("fill");
  bool white = false;
  for (const auto& op : fills)
    white = white || (op.color == kWhite && op.b == 250 && op.d == 150);
  EXPECT_TRUE(white);

  RecordingSurface strip(110, 400);
  msc.DrawTimestamps(strip);
  const auto times = strip.Of("text");
  ASSERT_EQ(times.size(), 10u);
  EXPECT_EQ(times.front().b, 15);
  EXPECT_EQ(times.front().a, 10);
}

TEST(MscDrawTest, ArrowsPointTheirWayAndSelfMessagesLoop) {
  MscDraw msc =
      Diagram({"A", "B", "C"}, {Arrow("A", "C"), Arrow("b", "a"), Arrow("C", "c", "", "", "MGCP")});
  RecordingSurface g(800, 200);
  msc.DrawDiagram(g);
  const auto tris = g.Of("tri");
  ASSERT_EQ(tris.size(), 3u);
  // Right-pointing, ending at 375 on row 0; left-pointing, ending at 75 on row 1.
  EXPECT_EQ(
      std::vector<int64_t>({tris[0].a, tris[0].b, tris[0].c, tris[0].d, tris[0].e, tris[0].f}),
      std::vector<int64_t>({377, 20, 365, 23, 365, 16}));
  EXPECT_EQ(
      std::vector<int64_t>({tris[1].a, tris[1].b, tris[1].c, tris[1].d, tris[1].e, tris[1].f}),
      std::vector<int64_t>({73, 45, 84, 41, 84, 48}));
  EXPECT_EQ(tris[0].color, (Rgb{153, 0, 0}));
  EXPECT_EQ(tris[2].color, (Rgb{0, 153, 153}));
  const auto loops = g.Of("round");
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(std::vector<int64_t>({loops[0].a, loops[0].b, loops[0].c, loops[0].d}),
            std::vector<int64_t>({350, 55, 35, 15}));
  // Labels start 15 pixels right of the left end, whichever way the arrow points.
  const auto texts = g.Of("text");
  EXPECT_EQ(texts[0].a, 90);
  EXPECT_EQ(texts[1].a, 90);
  EXPECT_EQ(texts[2].a, 390);
  // Column lines: blue, 15 above row 0 to the bottom of the last row.
  const auto lines = g.Of("line");
  EXPECT_EQ(lines[0].color, (Rgb{0, 0, 255}));
  EXPECT_EQ(std::vector<int64_t>({lines[0].a, lines[0].b, lines[0].c, lines[0].d}),
            std::vector<int64_t>({75, -1, 75, 75}));
  // The surface's colour is as it was.
  EXPECT_EQ(g.ForeColor(), (Rgb{0, 0, 0}));
}

TEST(MscDrawTest, ProtocolColoursIgnoreCase) {
  EXPECT_EQ(MscDraw::ProtocolColor("sip"), (Rgb{153, 0, 0}));
  EXPECT_EQ(MscDraw::ProtocolColor("MGCP BH"), (Rgb{77, 0, 153}));
  EXPECT_EQ(MscDraw::ProtocolColor("RAS"), (Rgb{0, 0, 153}));
  EXPECT_EQ(MscDraw::ProtocolColor(""), (Rgb{0, 0, 0}));
}

TEST(MscDrawTest, HeaderShowsDescriptionsShortNamesAndMoveArrows) {
  const std::string v6 = "2001:0db8:85a3:0000:0000:8a2e:0370:7334";
  MscDraw msc = Diagram({"10.1.1.1", v6, "CM-A"}, {});
  IpAddrDescriptionMap aliases;
  aliases.SetDescriptionForIp("cm-a", "Publisher");
  RecordingSurface g(781, 62);
  msc.DrawHeader(g, aliases);
  std::vector<std::string> texts;
  for (const auto& op : g.Of("text"))
    texts.push_back(op.text);
  const std::string left = "\xE2\x86\x90", right = "\xE2\x86\x92";
  EXPECT_EQ(texts, (std::vector<std::string>{"(click here to change)", "10.1.1.1", right,
                                             "(click here to change)",
                                             "2001:0db8\xE2\x80\xA6"
                                             "0370:7334",
                                             left, right, "Publisher", "CM-A", left}));
  // At 7 pixels a character the long name keeps 9 characters a side (133 pixels).
  const auto name = g.Of("text")[4];
  EXPECT_EQ(name.b, 57);
  EXPECT_EQ(g.Of("text")[3].b, 35);
  EXPECT_EQ(g.Of("text")[2].c, 32); // the arrows' size, put back afterwards
  EXPECT_EQ(g.TextSize(), 12);

  // Scrolled right by two steps everything moves 100 pixels left.
  msc.leftOffset = -100;
  RecordingSurface h(781, 62);
  msc.DrawHeader(h, aliases);
  EXPECT_EQ(h.Of("text")[1].a, g.Of("text")[1].a - 100);
}

TEST(MscDrawTest, ShorteningStopsAtTheEllipsis) {
  RecordingSurface g(100, 62);
  EXPECT_EQ(MscDraw::ShortenName(g, "abcdefgh", 56), "abcdefgh");
  EXPECT_EQ(MscDraw::ShortenName(g, "abcdefgh", 55), "abc\xE2\x80\xA6"
                                                     "fgh");
  EXPECT_EQ(MscDraw::ShortenName(g, "abcdefgh", 3), "\xE2\x80\xA6");
}

} // namespace
} // namespace sorvane
