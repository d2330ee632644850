// Quitting from any window: every window closes, also one whose close
// otherwise only hides it (it asks ApplicationQuitting), and then the event
// loop ends. The application's own Quit event (QCoreApplication::quit, the
// platform's quit) counts as a quit too once it is watched.
#pragma once

#include <functional>

namespace sorvane {

// True while a quit is closing the windows.
bool ApplicationQuitting();
// Makes the application object's Quit events close the windows as a quit;
// once per application object, further calls do nothing.
void WatchApplicationQuit();
// Closes every window, then ends the event loop; false, with the loop left
// running, when a window refused to close.
bool QuitApplication();
// What ends the event loop once the windows are closed (tests count it);
// empty: QCoreApplication::quit.
void SetEventLoopEnd(std::function<void()> end);

} // namespace sorvane
