// The window tests' program: the first argument names the test class.
#include <cstdio>
#include <cstring>

#include "ui/ui_tests.h"

namespace sorvane::uitest {

std::map<std::string, Runner>& Registry() {
  static std::map<std::string, Runner> registry;
  return registry;
}

} // namespace sorvane::uitest

int main(int argc, char** argv) {
  const auto& registry = sorvane::uitest::Registry();
  const auto found = argc > 1 ? registry.find(argv[1]) : registry.end();
  if (found == registry.end()) {
    std::fprintf(stderr, "usage: %s <test> [Qt Test arguments]\ntests:\n", argv[0]);
    for (const auto& [name, run] : registry)
      std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
  }
  // The class sees the program's name and the arguments after its own.
  std::memmove(argv + 1, argv + 2, sizeof(char*) * (argc - 1));
  int rest = argc - 1;
  return found->second(rest, argv);
}
