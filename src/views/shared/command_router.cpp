/*
 * Keeps a flat list of command bindings, each held under a window key and a name, and finds the
 * one to run for a chosen item. Lookups try the active window first and then the null owner, which
 * is the application. Changes to the bindings end in a call to the listeners, whose list is kept
 * apart from the bindings.
 */
#include "views/shared/command_router.h"

#include <algorithm>

namespace sorvane {

void CommandRouter::Bind(Owner owner, std::string_view name, Handler handler, Enabled enabled) {
  for (Binding& binding : bindings_) {
    // Rebinding the same pair replaces the entry in place, so a pair has at most one binding and
    // Find can stop at its first match.
    if (binding.owner == owner && binding.name == name) {
      binding.handler = std::move(handler);
      binding.enabled = std::move(enabled);
      NotifyListeners();
      return;
    }
  }
  bindings_.push_back(Binding{owner, std::string(name), std::move(handler), std::move(enabled)});
  NotifyListeners();
}

void CommandRouter::UnbindAll(Owner owner) {
  if (std::erase_if(bindings_, [owner](const Binding& b) { return b.owner == owner; }) > 0)
    NotifyListeners();
}

void CommandRouter::AddListener(const void* key, Listener listener) {
  for (auto& entry : listeners_) {
    if (entry.first == key) {
      entry.second = std::move(listener);
      return;
    }
  }
  listeners_.emplace_back(key, std::move(listener));
}

void CommandRouter::RemoveListener(const void* key) {
  std::erase_if(listeners_, [key](const auto& entry) { return entry.first == key; });
}

void CommandRouter::NotifyListeners() {
  // A listener may add or remove listeners: each key is looked up again.
  std::vector<const void*> keys;
  keys.reserve(listeners_.size());
  for (const auto& entry : listeners_)
    keys.push_back(entry.first);
  for (const void* key : keys) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [key](const auto& entry) { return entry.first == key; });
    if (it == listeners_.end() || !it->second)
      continue;
    // The copy keeps the function alive if the listener replaces or removes its own entry while it
    // runs.
    const Listener tell = it->second;
    tell();
  }
}

// An entry with an empty handler counts as unbound, so a window bound that way falls back to the
// application's command.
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
  // A window's disabled binding still hides the application's: the result is then false, with no
  // second lookup.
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
