// Main of every test program that sends: outside a private network namespace
// it refuses to run any test but those of its socketless suites (named by
// tests/CMakeLists.txt), and it gives the tests a Qt event loop where they
// use Qt.

#include "private_network.h"

#if defined(TESSARO_TEST_WIDGETS)
#include <QApplication>
#elif defined(TESSARO_TEST_QT)
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

#ifndef TESSARO_SOCKETLESS_SUITES
#define TESSARO_SOCKETLESS_SUITES ""
#endif

bool Socketless(const std::string& suite) {
  std::istringstream suites(TESSARO_SOCKETLESS_SUITES);
  for (std::string name; std::getline(suites, name, ',');) {
    if (name == suite) {
      return true;
    }
  }
  return false;
}

// Looks at the tests chosen to run, once the filter has been applied and
// before the first one starts.
class PrivateNetworkGate : public ::testing::EmptyTestEventListener {
  void OnTestProgramStart(const ::testing::UnitTest& unit) override {
    std::string sending;
    for (int s = 0; s < unit.total_test_suite_count() && sending.empty(); ++s) {
      const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
      if (suite.should_run() && !Socketless(suite.name())) {
        sending = suite.name();
      }
    }
    if (sending.empty()) {
      return;
    }
    if (const std::string why = tessaro::support::WhyNotPrivateNetwork(); !why.empty()) {
      std::cerr << "Refusing to run " << sending << ": " << why
                << ".\nRun the tests through scripts/in-private-net.sh.\n";
      std::exit(1);
    }
  }
};

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateNetworkGate);
#ifdef TESSARO_TEST_WIDGETS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
#elif defined(TESSARO_TEST_QT)
  QCoreApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
