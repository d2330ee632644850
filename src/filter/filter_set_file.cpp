/*
 * Turns filter lines into JSON text and back, and moves that text to and from disk. Saving builds
 * the whole text before the file is touched. Loading reads the file under a size cap, parses it
 * into a separate vector, and appends to the caller's list only once every element has been read.
 * A failed check returns false through Fail, which carries the reason up.
 */
#include "filter/filter_set_file.h"

#include <nlohmann/json.hpp>

#include "core/file_io.h"
#include "core/json_read.h"

namespace sorvane {

namespace {

using Json = nlohmann::ordered_json;

// Gives false in every case, so a caller can return it directly; a null `error` just drops the
// text.
bool Fail(std::string* error, std::string text) {
  if (error)
    *error = std::move(text);
  return false;
}

} // namespace

std::string FilterSetText(const ActiveFilterList& lines) {
  Json file = Json::object();
  file["filterDataArray"] = lines.Export();
  file["filterDataVersion"] = 1;
  // The replace handler matters because the default one throws on invalid UTF-8.
  return file.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool SaveFilterSet(const ActiveFilterList& lines, const std::filesystem::path& path,
                   std::string* error) {
  FileSaveError failure;
  if (SaveFileReplacing(path, FilterSetText(lines), &failure))
    return true;
  return Fail(error, "Cannot save the filters to " + PathToUtf8(path) + ": " + failure.reason);
}

bool ParseFilterSet(std::string_view text, std::vector<FilterDataPtr>& out, std::string* reason) {
  if (text.empty())
    return Fail(reason, "the file is empty");
  if (!JsonNestingWithin(text))
    return Fail(reason, "the file nests more than " + std::to_string(kMaxJsonNesting) +
                            " arrays or objects deep");
  const Json file = ParseJson(text);
  if (file.is_discarded())
    return Fail(reason, "the file is not JSON");
  // On a value that is no object, find gives end(), so without this check a file holding just []
  // would be reported as lacking the member.
  if (!file.is_object())
    return Fail(reason, "the file holds no JSON object");
  const auto array = file.find("filterDataArray");
  if (array == file.end())
    return Fail(reason, "\"filterDataArray\" is missing");
  if (!array->is_array())
    return Fail(reason, "\"filterDataArray\" is not an array");
  std::vector<FilterDataPtr> read;
  read.reserve(array->size());
  for (size_t i = 0; i < array->size(); ++i) {
    const Json& element = (*array)[i];
    const std::string which = "filter line " + std::to_string(i + 1);
    if (!element.is_object())
      return Fail(reason, which + " is not an object");
    try {
      read.push_back(std::make_shared<FilterData>(element));
    } catch (const Json::exception& e) {
      return Fail(reason, which + ": " + e.what());
    }
  }
  out = std::move(read);
  return true;
}

bool LoadFilterSet(const std::filesystem::path& path, ActiveFilterList& lines, std::string* error) {
  const std::string name = PathToUtf8(path);
  auto fail = [&](const std::string& why) {
    return Fail(error, "Cannot load the filters from " + name + ": " + why);
  };
  std::string text, reason;
  if (!ReadFileCapped(path, kMaxFilterSetBytes, &text, &reason))
    return fail(reason);
  std::vector<FilterDataPtr> read;
  if (!ParseFilterSet(text, read, &reason))
    return fail(reason);
  for (FilterDataPtr& line : read)
    lines.Add(std::move(line));
  return true;
}

} // namespace sorvane
