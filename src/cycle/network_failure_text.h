#pragma once

// A network failure in English, with the socket error's number: as the
// command line tells it, and the English window.

#include "request_cycle.h"

#include <string>

namespace tessaro {

std::string NetworkFailureText(const NetworkFailure& failure);

} // namespace tessaro
