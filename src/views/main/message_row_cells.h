// The eight cell texts of a message's row in the main window's list (also
// what the summary export writes) and the row's abnormal-cause colouring,
// chosen by the message class.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace sorvane {

class Message;

class MessageRowCells {
public:
  static constexpr int kColumnCount = 8;
  static constexpr std::array<std::string_view, kColumnCount> kHeadings = {
      "Timestamp", "Node/Interface", "Remote Device",       "Direction",
      "Protocol",  "Message Name",   "TCP Handle/From Tag", "Call Ref / ID",
  };
  // Proportional column widths (they add up to 9.55).
  static constexpr std::array<double, kColumnCount> kWidthShares = {1.7,   1.05, 1.05, 0.625,
                                                                    0.625, 1.5,  1.5,  1.5};

  // What a column usually shows, which its default width fits: the
  // directions and the protocols; none for the other columns.
  static constexpr std::array<std::string_view, 4> kUsualDirections = {"In", "Out", "RX", "TX"};
  static constexpr std::array<std::string_view, 9> kUsualProtocols = {
      "Q931", "H225", "RAS", "SCCP", "MGCP BH", "MGCP", "SIP", "H245", "Unknown"};
  static std::span<const std::string_view> UsualTexts(int column);

  // The text of one cell; empty for a column outside 0..7.
  static std::string CellText(const Message& msg, int column);
  // True for a Q.931 message that carries a cause other than normal call
  // clearing: its row is drawn in red.
  static bool IsAbnormalCause(const Message& msg);
};

} // namespace sorvane
