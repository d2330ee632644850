// The preferences store: one JSON object of named values, read where the
// values are used. Missing keys raise PreferenceNotFoundException.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvane {

class PreferenceNotFoundException : public std::runtime_error {
public:
  explicit PreferenceNotFoundException(const std::string& key)
      : std::runtime_error("Preference not found: " + key) {}
};

class Preferences {
public:
  bool Has(std::string_view key) const { return data_.contains(std::string(key)); }
  bool GetBoolean(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  void SetBoolean(std::string_view key, bool value) { data_[std::string(key)] = value; }
  void SetString(std::string_view key, std::string_view value) {
    data_[std::string(key)] = std::string(value);
  }
  const nlohmann::ordered_json& Data() const { return data_; }
  nlohmann::ordered_json& Data() { return data_; }

private:
  const nlohmann::ordered_json& Get(std::string_view key) const;
  nlohmann::ordered_json data_ = nlohmann::ordered_json::object();
};

} // namespace sorvane
