#include "app/preferences.h"

namespace sorvane {

const nlohmann::ordered_json& Preferences::Get(std::string_view key) const {
  auto it = data_.find(std::string(key));
  if (it == data_.end())
    throw PreferenceNotFoundException(std::string(key));
  return *it;
}

bool Preferences::GetBoolean(std::string_view key) const {
  const auto& v = Get(key);
  if (!v.is_boolean())
    throw PreferenceNotFoundException(std::string(key));
  return v.get<bool>();
}

std::string Preferences::GetString(std::string_view key) const {
  const auto& v = Get(key);
  if (!v.is_string())
    throw PreferenceNotFoundException(std::string(key));
  return v.get<std::string>();
}

} // namespace sorvane
