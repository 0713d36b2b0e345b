// Main of every test program that sends: it refuses to run outside a private
// network namespace, and gives the tests a Qt event loop where they use Qt.

#include "private_network.h"

#if defined(TESSARO_TEST_WIDGETS)
#include <QApplication>
#elif defined(TESSARO_TEST_QT)
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

#include <iostream>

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
#elif defined(TESSARO_TEST_QT)
  QCoreApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
