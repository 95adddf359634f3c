// Registers Qt Test classes so one binary holds several: MORVANE_QT_TEST(Class) at file scope,
// at the start of its line, after the class (the build reads that line to name the CTest test).
#pragma once

#include <QObject>

namespace morvane::qttest {

using TestFactory = QObject* (*)();

// Returns a dummy value so registration can run in a static initialiser.
int register_test(const char* name, TestFactory make);

}  // namespace morvane::qttest

#define MORVANE_QT_TEST(Class)                                \
  [[maybe_unused]] static const int morvane_qt_test_##Class = \
      morvane::qttest::register_test(#Class, []() -> QObject* { return new Class; });
