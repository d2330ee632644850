/*
 * Sets up the program's root object and builds what a reader works with. The preference defaults
 * are set at construction, so an App works before any file is loaded. ReaderContext works out the
 * default offset when it is called, so a later change of the preference needs a new context.
 */
#include "app/app.h"

#include "core/conversions.h"
#include "parsers/sip_flavours/sip_flavour_table.h"

namespace sorvane {

App::App() {
  prefs.SetString("GMTHourOffset", "00");
  prefs.SetString("GMTMinuteOffset", "00");
  prefs.SetBoolean("SortWithTimezone", true);
  prefs.SetBoolean("RemoveDuplicateMessageInMsd", true);
  prefs.SetBoolean("EulaAccepted", false);
  // The log is declared before the updater and so is destroyed after it.
  updater.SetDebugLog(&debugLog);
  updater.SetRunningVersion(ShortVersion);
}

int64_t App::DefaultUtcOffsetSeconds() const {
  try {
    return FindUtcOffsetSeconds(prefs.GetString("GMTHourOffset") + ":" +
                                prefs.GetString("GMTMinuteOffset"));
  } catch (const PreferenceNotFoundException&) {
    return 0;
  }
}

bool App::SortWithTimezone() const {
  try {
    return prefs.GetBoolean("SortWithTimezone");
  } catch (const PreferenceNotFoundException&) {
    return true;
  }
}

ParseContext App::ReaderContext() {
  return ParseContext{state,
                      pickLists,
                      debugLog,
                      deviceAliasList,
                      callingEnvironment,
                      DefaultSipFlavours(),
                      Qsig(),
                      DefaultUtcOffsetSeconds(),
                      cdrTimes};
}

} // namespace sorvane
