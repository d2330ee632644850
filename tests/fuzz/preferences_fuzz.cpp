// The preferences file read at start-up, and the values read from it.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "app/app.h"
#include "fuzz_util.h"
#include "views/app/preference_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  const std::filesystem::path folder = fuzz::ScratchFolder() / "prefs";
  std::error_code ec;
  // The folder must exist before the write, since an output stream creates no directories.
  // WriteScratch puts its name under the same scratch folder, so the file lands inside the folder
  // given to LoadPreferences.
  std::filesystem::create_directories(folder / "Sorvane", ec);
  fuzz::WriteScratch("prefs/Sorvane/Sorvane.pref", fuzz::AsText(data, size));
  App app;
  app.LoadPreferences(folder);
  (void)app.DefaultUtcOffsetSeconds();
  (void)app.SortWithTimezone();
  (void)PreferenceSettings::Read(app.prefs);
  return 0;
}
