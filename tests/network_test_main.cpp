// Main of every test program that sends: it refuses to run outside a private
// network namespace, and gives the tests a Qt event loop.

#include "private_network.h"

#ifdef TESSARO_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

int main(int argc, char** argv) {
  const std::string why = tessaro::WhyNotPrivateNetwork();
  if (!why.empty()) {
    std::cerr << "Refusing to run: " << why << ".\nRun the tests through scripts/in-private-net.sh.\n";
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
#ifdef TESSARO_TEST_WIDGETS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
