// The ladder diagram (message sequence chart): one column per endpoint, one
// arrow row per message, the margins and spacing that place them, the
// scroll shift and the row colours of calls. It paints its body, its column
// headers and its time strip on a DiagramSurface, only the rows and columns
// in view. It knows no window: the window reads its columns and rows and
// places its own controls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/instance_census.h"
#include "core/text.h"
#include "views/callflow/diagram_surface.h"

namespace sorvane {

class IpAddrDescriptionMap;

// One arrow of the diagram.
struct MscMessage : public CountedInstance<MscMessage> {
  static constexpr std::string_view kCensusName = "mscMessage";

  std::string srcNode;
  std::string destNode;
  std::string msgText;
  std::string protocol;
  std::string msgTimestamp;
  std::string msgDecode;
  std::string protocolReference;
  std::string filePath;
  int64_t fileLineNum = 0;
  std::string secondaryProtocolReference;
  bool highlighted = false;
};

struct CanvasSize {
  int64_t height = 0;
  int64_t width = 0;
};

// A pair of row colours: highColor for odd rows, lowColor for even rows.
struct ColorSet {
  Rgb highColor{255, 255, 255};
  Rgb lowColor{240, 240, 240};
};

// The 18 pastel sets of calls, handed out in turn.
class ColorSetList {
public:
  ColorSetList();
  // The set at the current position (the list's own object); then the next.
  const ColorSet& GetNextColorSet();
  size_t Count() const { return colors.size(); }

private:
  std::vector<ColorSet> colors;
  size_t counter = 0;
  size_t maxColor = 0;
};

class MscDraw {
public:
  static constexpr Rgb kHighlightColor{255, 255, 0};
  static constexpr Rgb kLabelColor{0, 0, 0};
  static constexpr Rgb kBlankColor{255, 255, 255};
  static constexpr Rgb kColumnLineColor{0, 0, 255};
  // The text of a column whose endpoint has no description.
  static constexpr std::string_view kNoDescription = "(click here to change)";
  // Text size of the header's move arrows.
  static constexpr int64_t kArrowTextSize = 32;
  // The top strip of the header (move arrows, check boxes) ends here.
  static constexpr int64_t kHeaderTopStrip = 22;
  // One horizontal scroll step.
  static constexpr int64_t kHorizontalStep = 50;

  void InitMarginsAndSpacing(int64_t leftMargin, int64_t topMargin, int64_t spaceBetweenLines,
                             int64_t spaceBetweenNodes);

  // --- building ---
  void AddDevice(std::string_view name);
  void AddMessage(MscMessage message);
  // True when a column of that name exists (letter case ignored).
  bool HasDevice(std::string_view name) const;

  // --- columns ---
  const std::vector<std::string>& Devices() const { return devices_; }
  // The column of an endpoint name, letter case ignored; the later of two
  // equal names; column 0 for a name that matches none.
  size_t ColumnOf(std::string_view name) const;
  // Merges column `remove` into column `keep` (both from 1): every arrow end
  // at `remove` moves to `keep`, `remove` leaves the columns and no column
  // stays ticked. False (and nothing changed) unless both are columns and differ.
  bool CombineColumns(int64_t keep, int64_t remove);
  // Exchanges columns i and i + 1 (from 0), ticks included; false when either is missing.
  bool SwapColumns(size_t i);
  // The tick of column i's check box (from 0): marks it for combining.
  bool ColumnTicked(size_t i) const { return i < columnTicked_.size() && columnTicked_[i]; }
  void SetColumnTicked(size_t i, bool ticked);
  // The columns whose lines lie less than `reach` pixels outside a canvas of
  // that width, first to last; empty (first > last) when none.
  void ColumnsInView(int64_t width, int64_t reach, int64_t& first, int64_t& last) const;
  // The x of column i's line (from 0).
  int64_t ColumnX(int64_t i) const { return leftMargin + i * spaceBetweenNodes + leftOffset; }
  // The column that owns a header x; the columns' count or more right of the last.
  int64_t HeaderColumnAt(int64_t x) const;
  // For a press in the header's top strip: true on the right side of the column.
  bool HeaderPressOnRightSide(int64_t x) const;

  // --- rows ---
  const std::vector<MscMessage>& Messages() const { return messages_; }
  size_t RowCount() const { return messages_.size(); }
  // The top of row n's band.
  int64_t RowY(int64_t n) const { return topMargin + n * spaceBetweenLines + topOffset; }
  // The row whose band holds a body y; -1 when none.
  int64_t RowAt(int64_t y) const;
  // Both ignore a row outside the arrows.
  void HighlightMessage(int64_t row);
  void UnhighlightMessage(int64_t row);

  CanvasSize GetCanvasSize() const;

  // --- painting ---
  void DrawDiagram(DiagramSurface& g);
  void DrawHeader(DiagramSurface& g, const IpAddrDescriptionMap& aliases) const;
  void DrawTimestamps(DiagramSurface& g) const;
  // The column name as the header shows it within `room` pixels: cut
  // around its middle with "…", down to the ellipsis alone at most.
  static std::string ShortenName(const DiagramSurface& g, std::string_view name, int64_t room);
  // The arrow colour of a protocol text.
  static Rgb ProtocolColor(std::string_view protocol);
  // The row colour, handing a new set to a call met for the first time.
  Rgb RowColor(int64_t n);
  size_t ColoredReferenceCount() const { return protocolReferenceToColorMap.size(); }

  // Margins, spacing and scroll shift (offsets zero or negative).
  int64_t leftMargin = 0;
  int64_t topMargin = 0;
  int64_t spaceBetweenLines = 0;
  int64_t spaceBetweenNodes = 0;
  int64_t leftOffset = 0;
  int64_t topOffset = 0;

private:
  // The rows whose bands can reach a surface of that height, first to last;
  // empty (first > last) when none.
  void VisibleRows(int64_t height, int64_t& first, int64_t& last) const;
  void RebuildColumnIndex();
  void DrawMessageBackgrounds(DiagramSurface& g, int64_t first, int64_t last);
  void DrawNodeLine(DiagramSurface& g, size_t i) const;
  void DrawMessage(DiagramSurface& g, int64_t n);
  void DrawArrow(DiagramSurface& g, int64_t x1, int64_t x2, int64_t y, std::string_view label,
                 int direction, Rgb arrowColor, Rgb patchColor) const;
  void DrawArrowToSelf(DiagramSurface& g, int64_t x, int64_t y, std::string_view label,
                       Rgb arrowColor, Rgb patchColor) const;
  void DrawLabel(DiagramSurface& g, int64_t x, int64_t y, std::string_view label,
                 Rgb patchColor) const;
  static void DrawArrowhead(DiagramSurface& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                            int64_t spread, int64_t overshoot);
  void DrawNodeLineHeader(DiagramSurface& g, size_t i, const IpAddrDescriptionMap& aliases) const;

  std::vector<std::string> devices_;
  std::vector<uint8_t> columnTicked_; // one per column
  std::vector<MscMessage> messages_;
  std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual> columnIndex_;
  std::unordered_map<std::string, const ColorSet*> protocolReferenceToColorMap;
  ColorSetList backgroundColorList;
};

} // namespace sorvane
