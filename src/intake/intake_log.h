// Debug-log lines of the intake and the readers: the current local date and
// time followed directly by a message that begins with a blank.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

class App;

std::string NowText();
void LogIntake(App& app, std::string_view message);

} // namespace sorvane
