// Product material supplied with the build: the web site, the update feed,
// the author line and the licence text shown in the about box and the
// agreement dialog.
#pragma once

#include <string_view>

namespace sorvane {

inline constexpr std::string_view kProductName = "Sorvane";
inline constexpr std::string_view kProductWebsite = "https://www.sorvane.com";
inline constexpr std::string_view kUpdateFeedUrl =
    "https://updates.sorvane.com/updates/appcast.xml";
inline constexpr std::string_view kAuthorLine = "Written by the Sorvane developers";

// One line per paragraph: the text areas wrap it to their own width.
inline constexpr std::string_view kLicenceText =
    "SORVANE END USER LICENSE AGREEMENT\r\n"
    "\r\n"
    "This software is provided \"as is\", without warranty of any kind, express or "
    "implied, including but not limited to the warranties of merchantability, "
    "fitness for a particular purpose and noninfringement. In no event shall the "
    "authors or copyright holders be liable for any claim, damages or other "
    "liability, whether in an action of contract, tort or otherwise, arising from, "
    "out of or in connection with the software or the use or other dealings in the "
    "software.\r\n"
    "\r\n"
    "Trace files opened with this software may hold personal data such as telephone "
    "numbers and addresses. You are responsible for handling them according to the "
    "rules that apply to you.\r\n"
    "\r\n"
    "By pressing Accept you agree to these terms.\r\n";

} // namespace sorvane
