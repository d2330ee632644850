// The four preferences the preferences window edits, the texts its two
// offset pop-ups offer, and what its OK button does with a new choice.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace sorvane {

class App;
class MessageList;
class Preferences;

// Zones reach +14 (Kiribati) and +13 (Tonga, Samoa). The rows of -12..+12
// keep their places, so a stored text selects the row it always did.
inline constexpr std::array<std::string_view, 27> kGMTOffsetHours = {
    "-12", "-11", "-10", "-09", "-08", "-07", "-06", "-05", "-04",
    "-03", "-02", "-01", "00",  "+01", "+02", "+03", "+04", "+05",
    "+06", "+07", "+08", "+09", "+10", "+11", "+12", "+13", "+14",
};
inline constexpr std::array<std::string_view, 4> kGMTOffsetMinutes = {"00", "15", "30", "45"};

// Index (from 0) of the first row equal to `text`, letter case ignored; -1 when none.
int FindListIndex(std::span<const std::string_view> rows, std::string_view text);

struct PreferenceSettings {
  bool sortWithTimezone = true;
  std::string gmtHourOffset = "00";
  std::string gmtMinuteOffset = "00";
  bool removeDuplicateMessageInMsd = true;

  // The stored values; one that cannot be read, or an offset that is not one
  // of the pop-up texts, takes its fallback (ticked, "00").
  static PreferenceSettings Read(const Preferences& prefs);
  // True when the sorting switch or one of the offsets differs.
  bool TimeSettingsDiffer(const PreferenceSettings& other) const;
};

// Stores and saves `chosen`; a failed save leaves its message in
// `saveError` (empty when the save worked). When a time setting differs from
// `original` and a trace is loaded, gives every message that follows the
// default offset the new one, sorts the list again and returns it for the
// main window to show again; otherwise returns null.
std::shared_ptr<MessageList> ApplyPreferenceSettings(App& app, const PreferenceSettings& original,
                                                     const PreferenceSettings& chosen,
                                                     std::string* saveError = nullptr);

} // namespace sorvane
