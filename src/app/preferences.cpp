/*
 * Holds named values in one JSON object and moves them between memory and a file. Load settles
 * which file the store belongs to, and Save refuses to write until it has done so. The typed
 * getters go through Get, and the setters through Set, which change memory alone until Save runs.
 */
#include "app/preferences.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/file_io.h"
#include "core/json_read.h"

namespace sorvane {

namespace {

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::error_code ec;
  // Some platforms let a folder be opened like a file, so it is ruled out before the stream is
  // made.
  if (std::filesystem::is_directory(file, ec))
    throw PreferencesReadError("Cannot read " + PathToUtf8(file) + ": it is a folder");
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open())
    throw PreferencesReadError("Cannot open " + PathToUtf8(file));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    throw PreferencesReadError("Cannot read " + PathToUtf8(file));
  return text;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

} // namespace

Preferences::Preferences(std::string appName)
    : appName_(std::move(appName)),
      data_(std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::object())) {}
Preferences::Preferences(const Preferences& other)
    : appName_(other.appName_), file_(other.file_),
      data_(std::make_unique<nlohmann::ordered_json>(*other.data_)) {}
// The moved-from store gets a new empty object, because the other methods use data_ without a null
// check.
Preferences::Preferences(Preferences&& other) noexcept
    : appName_(std::move(other.appName_)), file_(std::move(other.file_)),
      data_(std::exchange(other.data_, std::make_unique<nlohmann::ordered_json>(
                                           nlohmann::ordered_json::object()))) {}
Preferences& Preferences::operator=(const Preferences& other) {
  // The copy is complete before anything here changes, so a failed copy leaves this store as it
  // was.
  if (this != &other)
    *this = Preferences(other);
  return *this;
}
Preferences& Preferences::operator=(Preferences&& other) noexcept {
  appName_ = std::move(other.appName_);
  file_ = std::move(other.file_);
  std::swap(data_, other.data_);
  return *this;
}
Preferences::~Preferences() = default;

bool Preferences::Load(const std::filesystem::path& appDataFolder) {
  // Cleared first, so that each throw below leaves no file and Save cannot overwrite one that was
  // not read.
  file_.clear();
  const std::filesystem::path folder = appDataFolder / appName_;
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec)
      throw PreferencesReadError("Cannot create " + PathToUtf8(folder) + ": " + ec.message());
  }
  const std::filesystem::path file = folder / (appName_ + ".pref");
  if (!std::filesystem::exists(file, ec)) {
    // Remembered although nothing was read, so that the first Save can create the file.
    file_ = file;
    return false;
  }
  const std::string text = ReadWholeFile(file);
  // Set once the read has worked but before parsing: text that is not a JSON object gives false,
  // yet Save still has its target.
  file_ = file;
  if (IsBlank(text)) {
    *data_ = nlohmann::ordered_json::object();
    return true;
  }
  auto parsed = ParseJson(text);
  // Only an object can hold the named values; anything else counts as damaged.
  if (parsed.is_discarded() || !parsed.is_object())
    return false;
  *data_ = std::move(parsed);
  return true;
}

bool Preferences::Save(std::string* error) const {
  if (file_.empty()) {
    if (error)
      *error = "Cannot save the preferences: the preferences file could not be read at start, "
               "so it is left as it is.";
    return false;
  }
  FileSaveError failure;
  if (SaveFileReplacing(file_, data_->dump(2) + '\n', &failure))
    return true;
  if (error)
    *error = "Cannot save the preferences to " + PathToUtf8(file_) + ": " + failure.reason;
  return false;
}

const nlohmann::ordered_json& Preferences::Get(std::string_view key) const {
  // The reference given back points into the store. ordered_json keeps its members in a vector, so
  // adding a key can move them; don't hold the reference across a Set.
  auto it = data_->find(std::string(key));
  if (it == data_->end())
    throw PreferenceNotFoundException(std::string(key));
  return *it;
}

void Preferences::Set(std::string_view key, nlohmann::ordered_json value) {
  (*data_)[std::string(key)] = std::move(value);
}

bool Preferences::Has(std::string_view key) const {
  return data_->contains(std::string(key));
}

void Preferences::SetBoolean(std::string_view key, bool value) {
  Set(key, value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

bool Preferences::GetBoolean(std::string_view key) const {
  const auto& v = Get(key);
  // Nothing is converted: a stored 1 or "true" raises the type exception.
  if (!v.is_boolean())
    throw PreferenceTypeException(std::string(key), "boolean");
  return v.get<bool>();
}

std::string Preferences::GetString(std::string_view key) const {
  const auto& v = Get(key);
  if (!v.is_string())
    throw PreferenceTypeException(std::string(key), "text");
  return v.get<std::string>();
}

} // namespace sorvane
