#pragma once

// Tells whether this process runs in a private network namespace made for
// tests: no default route and no interface but "lo" and the "tsr*" test links
// that our scripts create. Everything that sends for a test checks this first,
// so nothing it sends can reach a real network.

#include <string>

namespace tessaro::support {

// Empty when private; otherwise why not.
std::string WhyNotPrivateNetwork();

} // namespace tessaro::support
