#include "views/shared/command_router.h"

#include <algorithm>

namespace sorvane {

CommandRouter& CommandRouter::Shared() {
  static CommandRouter router;
  return router;
}

void CommandRouter::Bind(Owner owner, std::string_view name, Handler handler, Enabled enabled) {
  for (Binding& binding : bindings_) {
    if (binding.owner == owner && binding.name == name) {
      binding.handler = std::move(handler);
      binding.enabled = std::move(enabled);
      return;
    }
  }
  bindings_.push_back(Binding{owner, std::string(name), std::move(handler), std::move(enabled)});
}

void CommandRouter::UnbindAll(Owner owner) {
  std::erase_if(bindings_, [owner](const Binding& b) { return b.owner == owner; });
}

const CommandRouter::Binding* CommandRouter::Find(Owner owner, std::string_view name) const {
  for (const Binding& binding : bindings_)
    if (binding.owner == owner && binding.name == name && binding.handler)
      return &binding;
  return nullptr;
}

const CommandRouter::Binding* CommandRouter::FindFor(Owner activeWindow,
                                                     std::string_view name) const {
  const Binding* binding = activeWindow ? Find(activeWindow, name) : nullptr;
  return binding ? binding : Find(nullptr, name);
}

bool CommandRouter::HasHandler(Owner activeWindow, std::string_view name) const {
  return FindFor(activeWindow, name) != nullptr;
}

bool CommandRouter::IsEnabled(Owner activeWindow, std::string_view name) const {
  const Binding* binding = FindFor(activeWindow, name);
  return binding && (!binding->enabled || binding->enabled());
}

bool CommandRouter::Dispatch(Owner activeWindow, std::string_view name) const {
  const Binding* binding = FindFor(activeWindow, name);
  if (!binding)
    return false;
  // A handler may bind or unbind (open or close a window): run a copy.
  const Handler run = binding->handler;
  return run();
}

} // namespace sorvane
