/*
 * Lays out a ladder diagram, paints it, and maps pixel positions back to columns and rows.
 * Messages hold endpoint names, not column numbers; an arrow finds its columns through
 * columnIndex_ when it is painted, so a change to devices_ must be followed by a matching index.
 * Drawing places things through ColumnX and RowY, which include the scroll offsets, and
 * HeaderColumnAt and RowAt undo the same sums. Painting the body can change state, because
 * RowColor gives a call its colours when one of its rows is first asked for; the header and the
 * time strip change nothing in the diagram.
 */
#include "views/callflow/msc_draw.h"

#include <algorithm>
#include <cmath>

#include "core/ip_addr_description_map.h"

namespace sorvane {

namespace {

constexpr Rgb kPalette[] = {
    {255, 204, 204}, {204, 255, 255}, {230, 255, 204}, {229, 204, 255}, {255, 255, 179},
    {255, 230, 204}, {204, 255, 230}, {255, 204, 242}, {204, 217, 255}, {255, 229, 229},
    {229, 255, 255}, {242, 255, 229}, {242, 229, 255}, {255, 255, 229}, {255, 242, 229},
    {229, 255, 242}, {255, 229, 249}, {229, 236, 255},
};

constexpr struct {
  std::string_view protocol;
  Rgb color;
} kProtocolColors[] = {
    {"SIP", {153, 0, 0}},      {"MGCP", {0, 153, 153}}, {"SCCP", {0, 0, 153}},
    {"MGCP BH", {77, 0, 153}}, {"H225", {0, 153, 0}},   {"Q931", {153, 0, 153}},
    {"H245", {153, 153, 0}},   {"RAS", {0, 0, 153}},
};

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kLeftArrow = "\xE2\x86\x90";
constexpr std::string_view kRightArrow = "\xE2\x86\x92";

const ColorSet kDefaultSet{};

// Rounds the quotient down, where plain division rounds toward zero. With 30-pixel rows, a point 5
// pixels above row 0 gives -5 / 30 = 0 and would count as row 0; the correction makes it -1. The
// divisor must not be zero, so callers test the spacing first.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0)))
    --q;
  return q;
}

// Byte offsets of the UTF-8 characters of a text, and its length as the last entry.
std::vector<size_t> CharStarts(std::string_view s) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
      starts.push_back(i);
  // The extra entry lets a cut at the very end use the same table. "aé" gives 0, 1, 3: two
  // characters, one less than the number of entries.
  starts.push_back(s.size());
  return starts;
}

} // namespace

// Each pastel fills both halves of its set, so the rows of a coloured call do not alternate as the
// default rows do.
ColorSetList::ColorSetList() {
  for (const Rgb& c : kPalette)
    colors.push_back(ColorSet{c, c});
  counter = 0;
  maxColor = colors.size() - 1;
}

// RowColor keeps the address of the returned set for later paints, so colors must not grow or be
// reordered after construction. The counter goes from index 17 back to 0, so the 19th request gets
// the first set again.
const ColorSet& ColorSetList::GetNextColorSet() {
  const ColorSet& result = colors[counter];
  counter = counter == maxColor ? 0 : counter + 1;
  return result;
}

// Also clears the scroll shift, which puts the diagram back at its top left corner.
void MscDraw::InitMarginsAndSpacing(int64_t left, int64_t top, int64_t lines, int64_t nodes) {
  leftMargin = left;
  topMargin = top;
  spaceBetweenLines = lines;
  spaceBetweenNodes = nodes;
  topOffset = 0;
  leftOffset = 0;
}

// Adds to the names, the ticks and the index together, since they must agree on positions. A
// repeated name still gets its own column, and the index then points at the newer one.
void MscDraw::AddDevice(std::string_view name) {
  devices_.emplace_back(name);
  columnTicked_.push_back(0);
  columnIndex_.insert_or_assign(std::string(name), devices_.size() - 1);
}

void MscDraw::AddMessage(MscMessage message) {
  message.highlighted = false;
  messages_.push_back(std::move(message));
}

bool MscDraw::HasDevice(std::string_view name) const {
  return columnIndex_.find(name) != columnIndex_.end();
}

size_t MscDraw::ColumnOf(std::string_view name) const {
  auto it = columnIndex_.find(name);
  return it == columnIndex_.end() ? 0 : it->second;
}

// Goes left to right and overwrites, so the later of two equal names wins here just as it does in
// AddDevice.
void MscDraw::RebuildColumnIndex() {
  columnIndex_.clear();
  for (size_t i = 0; i < devices_.size(); ++i)
    columnIndex_.insert_or_assign(devices_[i], i);
}

// The arrow ends are renamed first, then the column is erased, which can shift the kept one: keep
// 3, remove 1 leaves the kept column at position 2. Callers must not reuse positions from before
// the call.
bool MscDraw::CombineColumns(int64_t keep, int64_t remove) {
  const auto n = static_cast<int64_t>(devices_.size());
  if (keep < 1 || keep > n || remove < 1 || remove > n || keep == remove)
    return false;
  const std::string keepName = devices_[keep - 1];
  const std::string removeName = devices_[remove - 1];
  for (MscMessage& m : messages_) {
    if (EqualsNoCase(m.srcNode, removeName))
      m.srcNode = keepName;
    if (EqualsNoCase(m.destNode, removeName))
      m.destNode = keepName;
  }
  devices_.erase(devices_.begin() + (remove - 1));
  columnTicked_.assign(devices_.size(), 0);
  RebuildColumnIndex();
  return true;
}

// Messages need no change, because they name their endpoints; the new index alone moves their
// arrows.
bool MscDraw::SwapColumns(size_t i) {
  if (i + 1 >= devices_.size())
    return false;
  std::swap(devices_[i], devices_[i + 1]);
  std::swap(columnTicked_[i], columnTicked_[i + 1]);
  RebuildColumnIndex();
  return true;
}

void MscDraw::SetColumnTicked(size_t i, bool ticked) {
  if (i < columnTicked_.size())
    columnTicked_[i] = ticked ? 1 : 0;
}

void MscDraw::ColumnsInView(int64_t width, int64_t reach, int64_t& first, int64_t& last) const {
  const auto n = static_cast<int64_t>(devices_.size());
  first = 0;
  last = n - 1;
  // Without spacing the lines all share one x, so the full range stands; with no columns that
  // range is 0 to -1, which is empty.
  if (spaceBetweenNodes <= 0 || n == 0)
    return;
  // Lines at x with -reach < x < width + reach, where x = base + k * spacing.
  const int64_t base = leftMargin + leftOffset;
  // Both bounds are strict, hence the + 1 here and the rounded-up quotient less 1 below. With base
  // 100, spacing 200, width 500 and reach 50, first is -1 + 1 = 0 and last is 3 - 1 = 2: the lines
  // at 100, 300 and 500 qualify, the one at 700 does not.
  first = std::max<int64_t>(0, FloorDiv(-reach - base, spaceBetweenNodes) + 1);
  last = std::min<int64_t>(n - 1, -FloorDiv(-(width + reach - base), spaceBetweenNodes) - 1);
}

int64_t MscDraw::HeaderColumnAt(int64_t x) const {
  if (spaceBetweenNodes <= 0)
    return 0;
  const double s = static_cast<double>(spaceBetweenNodes);
  // Columns meet halfway between their lines. With the first line at 100 and spacing 200, x = 199
  // gives 0.995, cut to column 0, and x = 201 gives 1.005, column 1.
  return static_cast<int64_t>((static_cast<double>(x - leftOffset - leftMargin) - s / 2) / s + 1);
}

bool MscDraw::HeaderPressOnRightSide(int64_t x) const {
  if (spaceBetweenNodes <= 0)
    return false;
  const double s = static_cast<double>(spaceBetweenNodes);
  const auto r = static_cast<int64_t>(static_cast<double>(x - leftOffset - leftMargin) - s / 2) %
                 spaceBetweenNodes;
  // The remainder counts from the boundary between two columns, so past half a spacing means right
  // of the line. With spacing 200, a press 190 right of the first line leaves 90, the left side of
  // column 1; 210 leaves 110, its right side. A negative remainder belongs to the first column,
  // which has no left arrow, so it counts as right.
  return static_cast<double>(r) > s / 2 || r < 0;
}

int64_t MscDraw::RowAt(int64_t y) const {
  if (spaceBetweenLines <= 0)
    return -1;
  const int64_t row = FloorDiv(y - topMargin - topOffset, spaceBetweenLines);
  return row >= 0 && row < static_cast<int64_t>(messages_.size()) ? row : -1;
}

void MscDraw::HighlightMessage(int64_t row) {
  if (row >= 0 && row < static_cast<int64_t>(messages_.size()))
    messages_[static_cast<size_t>(row)].highlighted = true;
}

void MscDraw::UnhighlightMessage(int64_t row) {
  if (row >= 0 && row < static_cast<int64_t>(messages_.size()))
    messages_[static_cast<size_t>(row)].highlighted = false;
}

// Leaves the scroll offsets out, so the size stays the same while scrolling. Three columns 200
// apart with a left margin of 100 are 600 wide: two gaps and a margin on each side.
CanvasSize MscDraw::GetCanvasSize() const {
  CanvasSize size;
  size.height = static_cast<int64_t>(messages_.size()) * spaceBetweenLines + topMargin;
  size.width = 2 * leftMargin + (static_cast<int64_t>(devices_.size()) - 1) * spaceBetweenNodes;
  return size;
}

Rgb MscDraw::ProtocolColor(std::string_view protocol) {
  for (const auto& row : kProtocolColors)
    if (EqualsNoCase(row.protocol, protocol))
      return row.color;
  return {0, 0, 0};
}

// Sets are handed out in the order in which rows are asked for, so a call's colour depends on what
// was painted first. Later requests find the set in the map and stay stable.
Rgb MscDraw::RowColor(int64_t n) {
  const MscMessage* m = n >= 0 && n < static_cast<int64_t>(messages_.size())
                            ? &messages_[static_cast<size_t>(n)]
                            : nullptr;
  const ColorSet* set = &kDefaultSet;
  if (m && !m->protocolReference.empty()) {
    auto ref = protocolReferenceToColorMap.find(m->protocolReference);
    if (ref != protocolReferenceToColorMap.end()) {
      // The set is read before the insertion, which may rehash the map and invalidate ref.
      // Recording the secondary reference lets a later row that carries it as its primary one
      // share these colours; try_emplace leaves an existing entry alone.
      set = ref->second;
      protocolReferenceToColorMap.try_emplace(m->secondaryProtocolReference, set);
    } else if (auto sec = protocolReferenceToColorMap.find(m->secondaryProtocolReference);
               sec != protocolReferenceToColorMap.end()) {
      set = sec->second;
    } else {
      set = &backgroundColorList.GetNextColorSet();
      protocolReferenceToColorMap.emplace(m->protocolReference, set);
      protocolReferenceToColorMap.try_emplace(m->secondaryProtocolReference, set);
    }
  }
  // Tested after the lookup, so a highlighted row still claims its call's set and highlighting
  // does not change which colours later calls receive.
  if (m && m->highlighted)
    return kHighlightColor;
  return n % 2 == 0 ? set->lowColor : set->highColor;
}

void MscDraw::VisibleRows(int64_t height, int64_t& first, int64_t& last) const {
  first = 0;
  last = -1;
  if (spaceBetweenLines <= 0 || messages_.empty())
    return;
  // With top at -90, 30-pixel rows and a height of 60, first is 90 / 30 = 3 and last is 150 / 30 =
  // 5. Row 2 ends exactly at 0 and is left out; row 5 begins exactly at 60 and is still included.
  const int64_t top = topMargin + topOffset;
  // Bands that end above the surface or begin below it are out of view.
  first = std::max<int64_t>(0, FloorDiv(-top, spaceBetweenLines));
  last = std::min<int64_t>(static_cast<int64_t>(messages_.size()) - 1,
                           FloorDiv(height - top, spaceBetweenLines));
}

void MscDraw::DrawDiagram(DiagramSurface& g) {
  const int64_t width = g.Width();
  const int64_t height = g.Height();
  int64_t first = 0;
  int64_t last = -1;
  VisibleRows(height, first, last);
  // The order is back to front: bands would cover the column lines, and the lines must be there
  // before the labels paint their patches over them.
  DrawMessageBackgrounds(g, first, last);
  if (spaceBetweenNodes > 0) {
    const int64_t firstCol =
        std::max<int64_t>(0, FloorDiv(-leftMargin - leftOffset, spaceBetweenNodes));
    const int64_t lastCol =
        std::min<int64_t>(static_cast<int64_t>(devices_.size()) - 1,
                          FloorDiv(width - leftMargin - leftOffset, spaceBetweenNodes));
    for (int64_t c = firstCol; c <= lastCol; ++c)
      DrawNodeLine(g, static_cast<size_t>(c));
  }
  for (int64_t n = first; n <= last; ++n)
    DrawMessage(g, n);
  // The closing line under the last row, scrolled with the rows.
  const int64_t closing = RowY(static_cast<int64_t>(messages_.size()));
  if (closing >= 0 && closing <= height)
    g.DrawLine(0, closing, width - 1, closing);
}

void MscDraw::DrawMessageBackgrounds(DiagramSurface& g, int64_t first, int64_t last) {
  const SurfaceStateSaver saver(g);
  const int64_t width = g.Width();
  const int64_t height = g.Height();
  for (int64_t n = first; n <= last; ++n) {
    const int64_t y = RowY(n);
    if (y + spaceBetweenLines <= 0 || y > height)
      continue;
    g.SetForeColor(RowColor(n));
    g.FillRect(0, y, width, spaceBetweenLines);
  }
  g.SetForeColor(kBlankColor);
  // Clears what the bands leave open above and below the rows, so old pixels do not remain after
  // scrolling. Without messages both edges are RowY(0), and the two fills together cover the whole
  // surface.
  const int64_t above = std::min(RowY(0), height);
  if (above > 0)
    g.FillRect(0, 0, width, above);
  const int64_t below = std::max<int64_t>(0, RowY(static_cast<int64_t>(messages_.size())));
  if (below < height)
    g.FillRect(0, below, width, height - below);
}

void MscDraw::DrawNodeLine(DiagramSurface& g, size_t i) const {
  const SurfaceStateSaver saver(g);
  const int64_t x = ColumnX(static_cast<int64_t>(i));
  // From 15 pixels above row 0 to the bottom of the last row, cut to the surface.
  const int64_t top = std::max<int64_t>(RowY(0) - 15, -1);
  // Both ends are cut to one pixel outside the surface, which keeps the coordinates small however
  // many rows there are.
  const int64_t bottom =
      std::min<int64_t>(RowY(static_cast<int64_t>(messages_.size())), g.Height() + 1);
  if (top > bottom)
    return;
  g.SetForeColor(kColumnLineColor);
  g.DrawLine(x, top, x, bottom);
}

void MscDraw::DrawMessage(DiagramSurface& g, int64_t n) {
  const int64_t y = RowY(n);
  if (y + spaceBetweenLines <= 0 || y > g.Height())
    return;
  const MscMessage& m = messages_[static_cast<size_t>(n)];
  const auto s = static_cast<int64_t>(ColumnOf(m.srcNode));
  const auto d = static_cast<int64_t>(ColumnOf(m.destNode));
  const Rgb arrowColor = ProtocolColor(m.protocol);
  // Asks for the same colour as the band behind the row, so the label's patch blends into it.
  const Rgb patchColor = RowColor(n);
  if (s == d) {
    DrawArrowToSelf(g, ColumnX(s), y, m.msgText, arrowColor, patchColor);
    return;
  }
  // Direction 1 puts the head at the left end, 2 at the right end.
  const int direction = d < s ? 1 : 2;
  // The smaller x goes first whichever way the message runs, so the label starts at the left
  // column and the direction alone decides where the head goes.
  DrawArrow(g, ColumnX(std::min(s, d)), ColumnX(std::max(s, d)), y, m.msgText, direction,
            arrowColor, patchColor);
}

// The patch hides column lines that would run through the text. It leaves the label colour set, so
// callers hold a SurfaceStateSaver and choose the arrow colour afterwards.
void MscDraw::DrawLabel(DiagramSurface& g, int64_t x, int64_t y, std::string_view label,
                        Rgb patchColor) const {
  const auto w = static_cast<int64_t>(g.TextWidth(label));
  const auto h = static_cast<int64_t>(g.TextHeight());
  g.SetForeColor(patchColor);
  g.FillRect(x + 15, y + 3, w, h);
  g.SetForeColor(kLabelColor);
  g.DrawText(label, static_cast<double>(x + 15), static_cast<double>(y + 15));
}

void MscDraw::DrawArrow(DiagramSurface& g, int64_t x1, int64_t x2, int64_t y,
                        std::string_view label, int direction, Rgb arrowColor,
                        Rgb patchColor) const {
  const SurfaceStateSaver saver(g);
  DrawLabel(g, x1, y, label, patchColor);
  g.SetForeColor(arrowColor);
  const int64_t ya = y + 20;
  // DrawArrowhead also draws the shaft, toward its second point, so the ends are swapped for a
  // head on the left. Direction 3 puts a head at both ends.
  if (direction == 1 || direction == 3)
    DrawArrowhead(g, x2, ya, x1, ya, 4, 2);
  if (direction == 2 || direction == 3)
    DrawArrowhead(g, x1, ya, x2, ya, 4, 2);
}

void MscDraw::DrawArrowToSelf(DiagramSurface& g, int64_t x, int64_t y, std::string_view label,
                              Rgb arrowColor, Rgb patchColor) const {
  const SurfaceStateSaver saver(g);
  DrawLabel(g, x, y, label, patchColor);
  g.SetForeColor(arrowColor);
  // The head lies on the bottom edge of the loop, at y + 20, and points right at the column line.
  // The loop spans x - 25 to x + 10, which keeps it clear of the label at x + 15.
  DrawArrowhead(g, x - 15, y + 20, x, y + 20, 4, 2);
  g.DrawRoundRect(x - 25, y + 5, 35, 15, 20, 20);
}

void MscDraw::DrawArrowhead(DiagramSurface& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                            int64_t spread, int64_t overshoot) {
  const double dir = x2 > x1 ? 1.0 : -1.0;
  // Equal x values would divide by zero. The arctangent alone cannot tell left from right, so dir
  // supplies that.
  const double angle =
      x1 == x2 ? 0.0 : std::atan(static_cast<double>(y1 - y2) / static_cast<double>(x1 - x2));
  g.DrawLine(x1, y1, x2, y2);
  const double wing = static_cast<double>(spread) / 10.0;
  const double ox = static_cast<double>(x2);
  const double oy = static_cast<double>(y2);
  // The tip goes past the end point and the wings lie 10 pixels behind it, turned by spread / 10
  // radians. For a line to the right ending at (300, 100) with spread 4 and overshoot 2, the
  // corners are (302, 100), (290, 103) and (290, 96).
  const auto tipX = static_cast<int64_t>(ox + overshoot * dir * std::cos(angle));
  const auto tipY = static_cast<int64_t>(oy + overshoot * dir * std::sin(angle));
  const auto w1x = static_cast<int64_t>(ox - 10 * dir * std::cos(angle - wing));
  const auto w1y = static_cast<int64_t>(oy - 10 * dir * std::sin(angle - wing));
  const auto w2x = static_cast<int64_t>(ox - 10 * dir * std::cos(angle + wing));
  const auto w2y = static_cast<int64_t>(oy - 10 * dir * std::sin(angle + wing));
  g.FillTriangle(tipX, tipY, w1x, w1y, w2x, w2y);
}

std::string MscDraw::ShortenName(const DiagramSurface& g, std::string_view name, int64_t room) {
  if (static_cast<int64_t>(g.TextWidth(name)) <= room)
    return std::string(name);
  const std::vector<size_t> starts = CharStarts(name);
  const auto length = static_cast<int64_t>(starts.size()) - 1;
  for (int64_t k = 1;; ++k) {
    // Keeps c characters at each end and one fewer on each further try: a 10-character name is
    // tried with 4 + 4, then 3 + 3. Reaching zero ends the loop, even if the ellipsis alone is
    // wider than the room. Counting characters keeps the cuts out of UTF-8 sequences.
    const int64_t c = (length - 2 * k) / 2;
    if (c <= 0)
      return std::string(kEllipsis);
    std::string shortened(name.substr(0, starts[static_cast<size_t>(c)]));
    shortened.append(kEllipsis);
    shortened.append(name.substr(starts[static_cast<size_t>(length - c)]));
    if (static_cast<int64_t>(g.TextWidth(shortened)) <= room)
      return shortened;
  }
}

void MscDraw::DrawHeader(DiagramSurface& g, const IpAddrDescriptionMap& aliases) const {
  const int64_t width = g.Width();
  const int64_t height = g.Height();
  {
    // The inner block restores the caller's colour before the names and the bottom line are drawn
    // with it.
    const SurfaceStateSaver saver(g);
    g.SetForeColor(kBlankColor);
    g.FillRect(0, 0, width, height);
  }
  if (spaceBetweenNodes > 0) {
    // A description may reach into the neighbouring columns: one more on each side.
    const int64_t firstCol =
        std::max<int64_t>(0, FloorDiv(-leftMargin - leftOffset, spaceBetweenNodes) - 1);
    const int64_t lastCol =
        std::min<int64_t>(static_cast<int64_t>(devices_.size()) - 1,
                          FloorDiv(width - leftMargin - leftOffset, spaceBetweenNodes) + 1);
    for (int64_t c = firstCol; c <= lastCol; ++c)
      DrawNodeLineHeader(g, static_cast<size_t>(c), aliases);
  }
  g.DrawLine(0, height - 1, width, height - 1);
}

void MscDraw::DrawNodeLineHeader(DiagramSurface& g, size_t i,
                                 const IpAddrDescriptionMap& aliases) const {
  const int64_t height = g.Height();
  const auto x = static_cast<double>(ColumnX(static_cast<int64_t>(i)));
  const std::string& stored = devices_[i];
  std::string description = aliases.GetDescriptionForIp(stored);
  if (description.empty())
    description = kNoDescription;
  // The 4 pixels keep neighbouring names apart. The description is looked up by the full name and
  // is not shortened.
  const std::string name = ShortenName(g, stored, spaceBetweenNodes - 4);
  const auto w = static_cast<int64_t>(g.TextWidth(name));
  const auto dw = static_cast<int64_t>(g.TextWidth(description));
  g.DrawText(description, x - static_cast<double>(dw) / 2, static_cast<double>(height - 27));
  g.DrawText(name, x - static_cast<double>(w) / 2, static_cast<double>(height - 5));

  const SurfaceStateSaver saver(g);
  g.SetTextSize(kArrowTextSize);
  // Measured after the size change, since the width depends on it. The left arrow then ends 25
  // pixels before the line, as far as the right one starts after it.
  const auto aw = static_cast<int64_t>(g.TextWidth(kLeftArrow));
  if (i > 0)
    g.DrawText(kLeftArrow, x - static_cast<double>(aw) - 25, 21);
  if (i + 1 < devices_.size())
    g.DrawText(kRightArrow, x + 25, 21);
}

void MscDraw::DrawTimestamps(DiagramSurface& g) const {
  const int64_t width = g.Width();
  const int64_t height = g.Height();
  {
    const SurfaceStateSaver saver(g);
    g.SetForeColor(kBlankColor);
    g.FillRect(0, 0, width, height);
  }
  int64_t first = 0;
  int64_t last = -1;
  VisibleRows(height, first, last);
  for (int64_t r = first; r <= last; ++r) {
    // The same 15 pixels as the label baseline in DrawLabel, so a timestamp lines up with its
    // message text.
    const int64_t y = RowY(r) + 15;
    if (y >= 0 && y <= height)
      g.DrawText(messages_[static_cast<size_t>(r)].msgTimestamp, 10, static_cast<double>(y));
  }
  // The right border down to the closing line, which continues the body's.
  const int64_t closing = RowY(static_cast<int64_t>(messages_.size()));
  g.DrawLine(width - 1, 0, width - 1, std::clamp<int64_t>(closing, 0, height));
  if (closing >= 0 && closing <= height)
    g.DrawLine(0, closing, width - 1, closing);
}

} // namespace sorvane
