#pragma once

// How a command searches: the reply window, the rounds, and how many
// controllers end it early; the options that set them.

#include "discovery_packet.h"

#include <QCommandLineParser>

namespace tessaro::cli {

// How to search: the reply window, how many searches one after the other,
// and how many distinct controllers end it early (0: none).
struct SearchOptions {
  int WaitMs = ReplyWindowMs;
  int Rounds = 1;
  int Expect = 0;
};

void AddAllInterfacesOption(QCommandLineParser& parser);

// --wait, --rounds and --all-interfaces; --expect too when `expect`.
void AddSearchOptions(QCommandLineParser& parser, bool expect);
SearchOptions SearchOptionsOf(const QCommandLineParser& parser);

} // namespace tessaro::cli
