// Main of every test program that sends: outside a private network namespace
// it refuses to run any test but those of its socketless suites (named by
// tests/CMakeLists.txt), and it gives the tests a Qt event loop where they
// use Qt. Run by CTest on Linux (TESSARO_OWN_NETWORK=1), each test first
// enters a network namespace of its own, so tests that bind port 50002 run
// side by side.

#include "private_network.h"

#if defined(TESSARO_TEST_WIDGETS)
#include "language.h"

#include <QApplication>
#elif defined(TESSARO_TEST_QT)
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// A new network namespace for this process, set up as scripts/in-private-net.sh
// sets up its own: only "lo", up, with the limited broadcast routed onto it.
// Only from inside a private namespace, where the test runs as its root.
void EnterOwnNetwork() {
#ifdef __linux__
  if (const std::string why = tessaro::support::WhyNotPrivateNetwork(); !why.empty()) {
    std::cerr << "Refusing to run: " << why << ".\nRun the tests through scripts/in-private-net.sh.\n";
    std::exit(1);
  }
  if (::unshare(CLONE_NEWNET) != 0) {
    std::cerr << "No network namespace of its own: " << std::strerror(errno) << "\n";
    std::exit(1);
  }
  if (std::system("ip link set lo up && ip route add 255.255.255.255 dev lo") != 0) {
    std::cerr << "The test's own network could not be set up\n";
    std::exit(1);
  }
#endif
}

} // namespace

int main(int argc, char** argv) {
  // Before any thread starts: a namespace is a thread's, and new threads
  // take their creator's.
  if (const char* own = std::getenv("TESSARO_OWN_NETWORK"); own != nullptr && std::string(own) == "1") {
    EnterOwnNetwork();
  }
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateNetworkGate);
#ifdef TESSARO_TEST_WIDGETS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  // The window's own texts, as a Japanese PC shows them; a test of the
  // other language switches and back.
  tessaro::ui::UseLanguage(tessaro::ui::Language::Japanese);
#elif defined(TESSARO_TEST_QT)
  QCoreApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
