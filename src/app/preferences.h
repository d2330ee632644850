// The preferences store: one JSON object of named values kept in the file
// "<name>/<name>.pref" under the user's application-data folder. Values are
// read where they are used; missing keys raise PreferenceNotFoundException.
// Keys the program does not know are kept and written back.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sorvane {

class PreferenceNotFoundException : public std::runtime_error {
public:
  explicit PreferenceNotFoundException(const std::string& key)
      : std::runtime_error("Preference value '" + key + "' does not exist.") {}
};

// A stored value of another JSON type than the one asked for.
class PreferenceTypeException : public std::runtime_error {
public:
  PreferenceTypeException(const std::string& key, const char* wanted)
      : std::runtime_error("Preference value '" + key + "' is not a " + wanted + ".") {}
};

// An existing preferences file that could not be read, or a folder that could
// not be created.
class PreferencesReadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Preferences {
public:
  explicit Preferences(std::string appName = "Sorvane");
  Preferences(const Preferences& other);
  Preferences(Preferences&&) noexcept;
  Preferences& operator=(const Preferences& other);
  Preferences& operator=(Preferences&&) noexcept;
  ~Preferences();

  // Reads "<appName>/<appName>.pref" under `appDataFolder`, creating the
  // folder when missing. True when the file existed and held a JSON object
  // (an empty or blank file counts as an empty object); False when there is
  // no file or its text is not a JSON object (or nests deeper than the JSON
  // reader allows), the content staying as it was.
  // Throws PreferencesReadError when the folder cannot be created or an
  // existing file cannot be read; the store then has no file, so Save leaves
  // that file alone.
  bool Load(const std::filesystem::path& appDataFolder);
  // Writes the whole object, indented, replacing the file in one step.
  // False when Load has not set a file or the write failed; `error` then
  // names the file and the reason.
  bool Save(std::string* error = nullptr) const;

  const nlohmann::ordered_json& Get(std::string_view key) const;
  void Set(std::string_view key, nlohmann::ordered_json value);
  bool Has(std::string_view key) const;
  bool GetBoolean(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  void SetBoolean(std::string_view key, bool value);
  void SetString(std::string_view key, std::string_view value);

  const nlohmann::ordered_json& Data() const { return *data_; }
  nlohmann::ordered_json& Data() { return *data_; }
  // The preferences file; empty until Load has run (or after a failed read).
  const std::filesystem::path& File() const { return file_; }

private:
  std::string appName_;
  std::filesystem::path file_;
  // Never null: the JSON library stays out of this header.
  std::unique_ptr<nlohmann::ordered_json> data_;
};

} // namespace sorvane
