// The window tests are one program: each file registers its test class under
// its own name, and `ui_tests <name> [Qt Test arguments]` runs that class.
#pragma once

#include <QApplication>
#include <QtTest>

#include <functional>
#include <map>
#include <string>

namespace sorvane::uitest {

// Runs one test class with the arguments left after the name.
using Runner = std::function<int(int& argc, char** argv)>;

std::map<std::string, Runner>& Registry();

struct Registration {
  Registration(const char* name, Runner run) { Registry().emplace(name, std::move(run)); }
};

// What QTEST_MAIN does for a widget test: the application, then the class.
template <typename TestClass> int RunWithApplication(int& argc, char** argv) {
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TestClass test;
  return QTest::qExec(&test, argc, argv);
}

} // namespace sorvane::uitest

// Registers `TestClass` under `name` (the file's name without .cpp).
#define SORVANE_UI_TEST(name, TestClass)                                                           \
  static const ::sorvane::uitest::Registration name##_registration(                                \
      #name, ::sorvane::uitest::RunWithApplication<TestClass>)
