// The main of every Qt Test binary: runs the registered test classes, or only the one named
// by --only, passing the remaining arguments to Qt Test.
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "testing/qt/qt_test_registry.h"

namespace morvane::qttest {

namespace {

struct Registered {
  const char* name;
  TestFactory make;
};

std::vector<Registered>& registry() {
  static std::vector<Registered> tests;
  return tests;
}

}  // namespace

int register_test(const char* name, TestFactory make) {
  registry().push_back({name, make});
  return 0;
}

}  // namespace morvane::qttest

int main(int argc, char** argv) {
  std::string only;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
      continue;
    }
    args.push_back(argv[i]);
  }
  int qt_argc = static_cast<int>(args.size());
  QApplication app(qt_argc, args.data());
  int failed = 0;
  bool ran = false;
  for (const auto& t : morvane::qttest::registry()) {
    if (!only.empty() && only != t.name) continue;
    ran = true;
    std::unique_ptr<QObject> test(t.make());
    failed += QTest::qExec(test.get(), qt_argc, args.data());
  }
  if (!ran) {
    std::fprintf(stderr, "no test class named %s\n", only.c_str());
    return 1;
  }
  return failed == 0 ? 0 : 1;
}
