/*
 * Moves the four settings between the preference store and a plain value, and pushes a changed
 * time setting into the loaded trace. Reading is forgiving field by field. Applying writes all
 * four to the store first, saves them, and then works on the message list with the offsets read
 * back from the store. The list is changed in place, so the returned pointer is the app's own
 * list.
 */
#include "views/app/preference_settings.h"

#include "app/app.h"
#include "core/conversions.h"
#include "core/text.h"

namespace sorvane {

int FindListIndex(std::span<const std::string_view> rows, std::string_view text) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (EqualsNoCase(rows[i], text))
      return static_cast<int>(i);
  return -1;
}

namespace {

// A std::exception ends only the lambda it was thrown in: the assignment after the failed getter
// does not run, so that member keeps its default and the reads that follow are unaffected.
template <typename Read> void ReadOr(Read read) {
  try {
    read();
  } catch (const std::exception&) {
  }
}

std::string OffsetRowOrZero(std::span<const std::string_view> rows, const std::string& text) {
  const int i = FindListIndex(rows, text);
  return i < 0 ? std::string("00") : std::string(rows[static_cast<size_t>(i)]);
}

} // namespace

PreferenceSettings PreferenceSettings::Read(const Preferences& prefs) {
  PreferenceSettings s;
  ReadOr([&] { s.sortWithTimezone = prefs.GetBoolean("SortWithTimezone"); });
  ReadOr([&] {
    s.gmtHourOffset = OffsetRowOrZero(kGMTOffsetHours, prefs.GetString("GMTHourOffset"));
  });
  ReadOr([&] {
    s.gmtMinuteOffset = OffsetRowOrZero(kGMTOffsetMinutes, prefs.GetString("GMTMinuteOffset"));
  });
  ReadOr([&] { s.removeDuplicateMessageInMsd = prefs.GetBoolean("RemoveDuplicateMessageInMsd"); });
  return s;
}

bool PreferenceSettings::TimeSettingsDiffer(const PreferenceSettings& other) const {
  return sortWithTimezone != other.sortWithTimezone || gmtHourOffset != other.gmtHourOffset ||
         gmtMinuteOffset != other.gmtMinuteOffset;
}

std::shared_ptr<MessageList> ApplyPreferenceSettings(App& app, const PreferenceSettings& original,
                                                     const PreferenceSettings& chosen,
                                                     std::string* saveError) {
  Preferences& prefs = app.prefs;
  prefs.SetBoolean("SortWithTimezone", chosen.sortWithTimezone);
  prefs.SetString("GMTHourOffset", chosen.gmtHourOffset);
  prefs.SetString("GMTMinuteOffset", chosen.gmtMinuteOffset);
  prefs.SetBoolean("RemoveDuplicateMessageInMsd", chosen.removeDuplicateMessageInMsd);
  std::string error;
  // A failed save does not end the function: a changed offset or sorting switch is still applied
  // to the loaded trace.
  const bool saved = prefs.Save(&error);
  if (saveError)
    *saveError = saved ? std::string() : std::move(error);

  if (!chosen.TimeSettingsDiffer(original) || !app.state.msgList)
    return nullptr;
  MessageList& list = *app.state.msgList;
  std::string offsetText = prefs.GetString("GMTHourOffset");
  // The two rows join into one text, so "+05" and "30" become "+05:30".
  offsetText.append(":").append(prefs.GetString("GMTMinuteOffset"));
  const int64_t offset = FindUtcOffsetSeconds(offsetText);
  list.ResetSearchPosition();
  const auto count = static_cast<size_t>(list.GetNumMessages());
  for (size_t i = 0; i < count; ++i) {
    Message& m = *list.At(i);
    if (m.usingGlobalGmtOffset)
      m.SetNewGmtOffset(offset);
  }
  list.SortByTimestamp(app.SortWithTimezone());
  return app.state.msgList;
}

} // namespace sorvane
