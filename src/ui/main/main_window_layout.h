// The main window's fixed layout: 36 controls at their design places in a
// 1000 x 687 window, each anchored to some edges, with their captions,
// starting states and tooltips. Controls that the list side already made are
// looked up by name and only placed; the others are made here.
#pragma once

#include <QString>

#include <span>
#include <string_view>

#include "views/main/anchor_layout.h"

class QWidget;

namespace sorvane {

class MainWindowLayout {
public:
  static constexpr int kDesignWidth = 1000;
  static constexpr int kDesignHeight = 687;

  enum class Kind {
    kListBox,
    kRoundRect,
    kLabel,
    kTextArea,
    kTextField,
    kTimer,
    kPushButton,
    kPopupMenu,
    kCheckbox,
    kSeparator,
    kCanvas,
  };
  enum Start : unsigned {
    kVisible = 0,
    kHidden = 1,
    kDisabled = 2,
    kTicked = 4,
    // The feature behind it is not built yet: disabled, with kNotAvailableTip.
    kNotBuilt = 8,
  };
  // The one tooltip of every control whose feature is not built yet.
  static constexpr std::string_view kNotAvailableTip = "Not available yet";

  struct Control {
    std::string_view name;
    Kind kind;
    std::string_view caption;
    AnchorLayout::Rect rect;
    unsigned anchors;
    int tab; // focus order; -1 for none
    unsigned start;
    std::string_view tooltip;
  };

  static std::span<const Control> Controls();
  static const Control* Find(std::string_view name);
  // False for a control marked kNotBuilt (and for a name not in the table).
  static bool IsBuilt(std::string_view name);

  // Makes every control of the table that `content` does not hold yet (by
  // object name) with its caption, state and tooltip.
  static void CreateMissing(QWidget* content);
  // Places every control for a content area of width x height. The list,
  // the splitter and the decode pane take only their horizontal place here.
  static void Place(QWidget* content, int width, int height);
  // Sets the keyboard focus order of the controls that take focus.
  static void SetTabOrder(QWidget* content);
};

} // namespace sorvane
