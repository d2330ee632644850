// The command router of the running application: owned by the Qt
// application object and gone with it, so each test program's application
// has a fresh one.
#pragma once

#include "views/shared/command_router.h"

namespace sorvane {

CommandRouter& ApplicationRouter();

} // namespace sorvane
