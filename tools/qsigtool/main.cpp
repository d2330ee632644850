// qsigtool: decodes the QSIG operations of a Q.931 Facility element.
#include <iostream>
#include <string>
#include <vector>

#include "line_protocol.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  return sorvane::qsigtool::RunQsigtool(args, std::cin, std::cout);
}
