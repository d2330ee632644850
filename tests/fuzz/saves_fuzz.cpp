// What the program writes and reads back: preferences and filter sets made
// from the input, saved to a file and loaded again, must keep their values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include "app/preferences.h"
#include "filter/filter_set_file.h"
#include "fuzz_util.h"
#include "parsers/webex/webex_cp_sip_flavour.h"

namespace {

using namespace sorvane;
using Json = nlohmann::ordered_json;

// Texts are written as UTF-8: what the program stores is well formed.
std::string Text(FuzzedDataProvider& in) {
  const std::string raw = in.ConsumeRandomLengthString(64);
  std::string buffer;
  // The result is copied into a string of its own, because raw and buffer both end with this
  // function.
  return std::string(WellFormedUtf8(raw, buffer));
}

Json Value(FuzzedDataProvider& in, int depth) {
  // At depth 0 the range stops at 5, leaving out arrays and objects, so nesting ends. A start of 6
  // allows at most six containers inside each other. Once the input is used up the provider
  // returns the lowest value, here null.
  switch (in.ConsumeIntegralInRange<int>(0, depth > 0 ? 7 : 5)) {
  case 0:
    return nullptr;
  case 1:
    return in.ConsumeBool();
  case 2:
    return in.ConsumeIntegral<int64_t>();
  case 3:
    return in.ConsumeIntegral<uint64_t>();
  case 4: {
    const double d = in.ConsumeFloatingPoint<double>();
    // JSON has no infinity or NaN; the library writes them as null, which would read back as a
    // different value.
    return std::isfinite(d) ? Json(d) : Json(0);
  }
  case 5:
    return Text(in);
  case 6: {
    Json array = Json::array();
    for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n)
      array.push_back(Value(in, depth - 1));
    return array;
  }
  default: {
    Json object = Json::object();
    // A repeated key overwrites the earlier member, so the object may end up with fewer members
    // than n.
    for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n)
      object[Text(in)] = Value(in, depth - 1);
    return object;
  }
  }
}

// Aborting makes the fuzzer keep the input as a crash. Callers count on this not returning: they
// go on to use the result without another check.
void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void PreferencesRoundTrip(FuzzedDataProvider& in) {
  const std::filesystem::path folder = fuzz::ScratchFolder() / "saves";
  std::error_code ec;
  // Clears what an earlier input saved, so that each run starts without a stored file. Load is
  // still called, as it is what tells prefs the folder; Save takes no path.
  std::filesystem::remove_all(folder, ec);
  Preferences prefs;
  (void)prefs.Load(folder);
  for (int n = in.ConsumeIntegralInRange<int>(0, 8); n > 0; --n) {
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      prefs.SetBoolean(
          in.PickValueInArray({"SortWithTimezone", "RemoveDuplicateMessageInMsd", "EulaAccepted"}),
          in.ConsumeBool());
      break;
    case 1:
      prefs.SetString(in.PickValueInArray({"GMTHourOffset", "GMTMinuteOffset"}), Text(in));
      break;
    default:
      // Free keys with values of any JSON type, next to the named settings above.
      prefs.Set(Text(in), Value(in, 6));
    }
  }
  std::string error;
  if (!prefs.Save(&error))
    Fail(error.c_str());
  Preferences again;
  if (!again.Load(folder))
    Fail("the saved preferences cannot be read");
  if (again.Data() != prefs.Data())
    Fail("the preferences read back differ from those saved");
}

void FilterSetRoundTrip(FuzzedDataProvider& in) {
  ActiveFilterList lines;
  for (int n = in.ConsumeIntegralInRange<int>(1, 6); n > 0; --n) {
    auto line = std::make_shared<FilterData>();
    // These three lists name the fields by hand. A field missing from them would keep its default
    // in every line, and its loss in the file would go unnoticed.
    for (bool* b : {&line->filterByCallref, &line->filterByCorrelationTag, &line->filterByDirection,
                    &line->filterByIpAddress, &line->filterByMessageType, &line->filterByNodeId,
                    &line->filterByProtocol, &line->filterBySipCallId, &line->filterBySipFromTag,
                    &line->filterByTcpHandle, &line->filterByTimestamp, &line->filterBySipSessionId,
                    &line->useFilterText})
      *b = in.ConsumeBool();
    for (std::string* s :
         {&line->callRefText, &line->ipAddress, &line->protocol, &line->direction,
          &line->messageType, &line->filterText, &line->tcpHandle, &line->sipCallId,
          &line->sipFromTag, &line->nodeId, &line->sipSessionId, &line->correlationTag})
      *s = Text(in);
    for (int64_t* v : {&line->callRefValue, &line->timestampStart, &line->timestampEnd})
      *v = in.ConsumeIntegral<int64_t>();
    lines.Add(line);
  }
  const std::filesystem::path file = fuzz::ScratchFolder() / "saved.qfl";
  std::string error;
  if (!SaveFilterSet(lines, file, &error))
    Fail(error.c_str());
  ActiveFilterList again;
  if (!LoadFilterSet(file, again, &error))
    Fail(error.c_str());
  // Checked before the loop, which uses the same index on both lists.
  if (again.Size() != lines.Size())
    Fail("the filter set read back has another number of lines");
  for (int64_t i = 0; i < lines.Size(); ++i) {
    // Get returns pointers, so both are dereferenced to compare contents; the two lists hold
    // separate objects.
    if (!(*again.Get(i) == *lines.Get(i)))
      Fail("a filter line read back differs from the one saved");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // The first choice drawn decides which round trip runs, and the rest of the input feeds that one
  // alone.
  if (in.ConsumeBool())
    PreferencesRoundTrip(in);
  else
    FilterSetRoundTrip(in);
  return 0;
}
