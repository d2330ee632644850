/*
 * Finds the handler for a command name, first among the active window's bindings and then among
 * those with a null owner, which serve every window. Bind, UnbindAll and the lookups work on one
 * flat list.
 */
#include "app/command_router.h"

#include <algorithm>

namespace sorvane {

CommandRouter& CommandRouter::Shared() {
  static CommandRouter router;
  return router;
}

void CommandRouter::Bind(Owner owner, std::string_view name, Handler handler) {
  // Replacing in place keeps one binding for each owner and name.
  for (Binding& binding : bindings_) {
    if (binding.owner == owner && binding.name == name) {
      binding.handler = std::move(handler);
      return;
    }
  }
  bindings_.push_back(Binding{owner, std::string(name), std::move(handler)});
}

void CommandRouter::UnbindAll(Owner owner) {
  std::erase_if(bindings_, [owner](const Binding& b) { return b.owner == owner; });
}

const CommandRouter::Handler* CommandRouter::Find(Owner owner, std::string_view name) const {
  // A binding with an empty handler is passed over, so Dispatch can still reach the null owner's.
  for (const Binding& binding : bindings_)
    if (binding.owner == owner && binding.name == name && binding.handler)
      return &binding.handler;
  return nullptr;
}

bool CommandRouter::HasHandler(Owner activeWindow, std::string_view name) const {
  return (activeWindow && Find(activeWindow, name)) || Find(nullptr, name);
}

bool CommandRouter::Dispatch(Owner activeWindow, std::string_view name) const {
  const Handler* handler = activeWindow ? Find(activeWindow, name) : nullptr;
  if (!handler)
    handler = Find(nullptr, name);
  if (!handler)
    return false;
  // A handler may bind or unbind (open or close a window): run a copy.
  const Handler run = *handler;
  // A false result from a window's handler is final; the null owner's is not tried.
  return run();
}

} // namespace sorvane
