// App's preference start-up steps.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/app.h"
#include "core/text.h"

namespace sorvane {

namespace {

// One key and its default; isText tells which of text and flag counts, and the other is ignored.
struct PreferenceDefault {
  std::string_view key;
  bool isText;
  std::string_view text;
  bool flag;
};

// In the order the defaults are written.
static constexpr std::array<PreferenceDefault, 5> kPreferenceDefaults = {{
    {"GMTHourOffset", true, "00", false},
    {"GMTMinuteOffset", true, "00", false},
    {"SortWithTimezone", false, "", true},
    {"RemoveDuplicateMessageInMsd", false, "", true},
    {"EulaAccepted", false, "", false},
}};

// The order in which the keys are checked after loading.
static constexpr std::array<size_t, 5> kCheckOrder = {4, 2, 0, 1, 3};

void WriteDefault(Preferences& prefs, const PreferenceDefault& d) {
  if (d.isText)
    prefs.SetString(d.key, d.text);
  else
    prefs.SetBoolean(d.key, d.flag);
}

} // namespace

void App::LoadPreferences(const std::filesystem::path& appDataFolder) {
  // The new store drops what the constructor or an earlier load had set, so every default has to
  // be written again below.
  prefs = Preferences("Sorvane");
  bool loaded = false;
  try {
    loaded = prefs.Load(appDataFolder);
  } catch (const std::exception& e) {
    std::string row = "Could not read the preferences, running on the defaults: ";
    row.append(e.what());
    LogDebug(row);
  }
  if (!loaded)
    for (const auto& d : kPreferenceDefaults)
      WriteDefault(prefs, d);
  // This pass also serves a file that was read but lacks keys, or is blank. The catch takes a
  // wrong type as well as a missing key: a GMTHourOffset stored as the number 2 is not text, so it
  // becomes "00", while the readable values stay.
  for (size_t i : kCheckOrder) {
    const auto& d = kPreferenceDefaults[i];
    try {
      if (d.isText)
        (void)prefs.GetString(d.key);
      else
        (void)prefs.GetBoolean(d.key);
    } catch (const std::exception&) {
      WriteDefault(prefs, d);
    }
  }
}

} // namespace sorvane
