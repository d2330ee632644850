/*
 * Checks how named commands are routed to handlers bound to a window or to the whole application.
 * Dispatch tries the given window first and falls back to the application binding, and returns
 * false when neither exists. Owners and listeners are identified by address alone, so plain int
 * variables stand in for windows. Further tests cover rebinding, enabled predicates and listeners
 * that are told of binding changes.
 */
#include "views/shared/command_router.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

TEST(CommandRouterTest, ActiveWindowFirstThenApplication) {
  CommandRouter router;
  std::string ran;
  int windowA = 0, windowB = 0;
  router.BindApplication("ShowDebugLog", [&] {
    ran += "app;";
    return true;
  });
  router.Bind(&windowA, "ShowDebugLog", [&] {
    ran += "A;";
    return true;
  });
  router.Bind(&windowA, "FileClose", [&] {
    ran += "closeA;";
    return true;
  });

  EXPECT_TRUE(router.Dispatch(&windowA, "ShowDebugLog"));
  EXPECT_TRUE(router.Dispatch(&windowB, "ShowDebugLog"));
  EXPECT_TRUE(router.Dispatch(nullptr, "ShowDebugLog"));
  EXPECT_TRUE(router.Dispatch(&windowA, "FileClose"));
  // A window without its own Close handler gets nothing from another window.
  EXPECT_FALSE(router.Dispatch(&windowB, "FileClose"));
  EXPECT_FALSE(router.Dispatch(&windowA, "EditPaste"));
  // windowB has no binding and nullptr names no window, so both reach the application handler; the
  // two failed dispatches add nothing.
  EXPECT_EQ(ran, "A;app;app;closeA;");

  EXPECT_TRUE(router.HasHandler(&windowA, "FileClose"));
  router.UnbindAll(&windowA);
  EXPECT_FALSE(router.HasHandler(&windowA, "FileClose"));
  // The window's own binding is gone, but the application binding still answers for it.
  EXPECT_TRUE(router.HasHandler(&windowA, "ShowDebugLog"));
}

TEST(CommandRouterTest, RebindReplacesAndHandlerMayUnbindItself) {
  CommandRouter router;
  int owner = 0;
  int calls = 0;
  router.Bind(&owner, "FileClose", [&] { return false; });
  router.Bind(&owner, "FileClose", [&] {
    ++calls;
    // The handler removes its own binding while it runs, so Dispatch must cope with the entry
    // disappearing during the call.
    router.UnbindAll(&owner);
    return true;
  });
  EXPECT_TRUE(router.Dispatch(&owner, "FileClose"));
  EXPECT_FALSE(router.Dispatch(&owner, "FileClose"));
  EXPECT_EQ(calls, 1);
}

TEST(CommandRouterTest, EnabledPredicateGatesTheMenuButNotTheBinding) {
  CommandRouter router;
  bool ready = false;
  // The predicate reads ready through a reference and is asked anew by IsEnabled, so the change
  // below takes effect without a rebind.
  router.BindApplication(
      "CheckForUpdates", [] { return true; }, [&] { return ready; });
  EXPECT_TRUE(router.HasHandler(nullptr, "CheckForUpdates"));
  EXPECT_FALSE(router.IsEnabled(nullptr, "CheckForUpdates"));
  ready = true;
  EXPECT_TRUE(router.IsEnabled(nullptr, "CheckForUpdates"));
  // A command without any binding counts as disabled.
  EXPECT_FALSE(router.IsEnabled(nullptr, "About"));
}

TEST(CommandRouterTest, ListenersHearEveryBindingChangeUntilRemoved) {
  CommandRouter router;
  int owner = 0;
  int heard = 0, other = 0;
  router.AddListener(&heard, [&] { ++heard; });
  router.AddListener(&other, [&] {
    ++other;
    router.RemoveListener(&other); // a listener may leave while being told
  });
  router.Bind(&owner, "FileClose", [] { return true; });
  router.Bind(&owner, "FileClose", [] { return true; }); // a rebind also counts
  router.BindApplication("About", [] { return true; });
  router.UnbindAll(&owner);
  router.UnbindAll(&owner); // nothing left to drop: nothing to tell
  // Four changes are heard: the bind, the rebind, the application binding and the first UnbindAll.
  // The other listener left during the first one and so heard just that.
  EXPECT_EQ(heard, 4);
  EXPECT_EQ(other, 1);
  router.RemoveListener(&heard);
  router.BindApplication("About", [] { return true; });
  EXPECT_EQ(heard, 4);
}

} // namespace
} // namespace sorvane
