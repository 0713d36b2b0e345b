#pragma once

// A network failure as the command line tells it: in English, with the
// socket error's number.

#include "request_cycle.h"

#include <string>

namespace tessaro::cli {

std::string NetworkFailureText(const NetworkFailure& failure);

} // namespace tessaro::cli
