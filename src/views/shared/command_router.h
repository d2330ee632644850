// Menu commands by item name. The application binds its handlers once; each
// window binds its own under its own key. A chosen item runs the handler of
// the window in front when it has one for that name, else the application's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvane {

class CommandRouter {
public:
  // True when the command was handled.
  using Handler = std::function<bool()>;
  // Whether a bound command can run now (none: always).
  using Enabled = std::function<bool()>;
  // Identifies the window that bound a handler; null stands for the application.
  using Owner = const void*;
  // Told after every Bind and UnbindAll (a menu bar re-evaluates its items).
  using Listener = std::function<void()>;

  void Bind(Owner owner, std::string_view name, Handler handler, Enabled enabled = {});
  void BindApplication(std::string_view name, Handler handler, Enabled enabled = {}) {
    Bind(nullptr, name, std::move(handler), std::move(enabled));
  }
  // Drops every handler of a window (when it is destroyed).
  void UnbindAll(Owner owner);

  // One listener per key; a second one under the same key replaces it.
  void AddListener(const void* key, Listener listener);
  void RemoveListener(const void* key);

  bool HasHandler(Owner activeWindow, std::string_view name) const;
  // A handler is bound and its command can run now.
  bool IsEnabled(Owner activeWindow, std::string_view name) const;
  // Runs the handler for `name`: the active window's first, then the
  // application's. False when none is bound or the handler declined.
  bool Dispatch(Owner activeWindow, std::string_view name) const;

private:
  struct Binding {
    Owner owner;
    std::string name;
    Handler handler;
    Enabled enabled;
  };
  const Binding* Find(Owner owner, std::string_view name) const;
  const Binding* FindFor(Owner activeWindow, std::string_view name) const;
  void NotifyListeners();

  std::vector<Binding> bindings_;
  std::vector<std::pair<const void*, Listener>> listeners_;
};

} // namespace sorvane
