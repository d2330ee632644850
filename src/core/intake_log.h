// Debug-log lines of the intake and the readers: the current local date and
// time followed directly by a message that begins with a blank.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

class DebugLog;

std::string NowText();
void LogIntake(DebugLog& log, std::string_view message);

} // namespace sorvane
