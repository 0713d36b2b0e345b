#pragma once

// A network adapter of this PC, as the cycle, the site's rules and both front
// ends know it: one shape everywhere.

#include <cstdint>
#include <string>

namespace tessaro {

struct Adapter {
  unsigned Index = 0; // the system's interface index; 0: unknown
  std::string Name;   // as the system shows it
  std::uint32_t Address = 0;
  int PrefixLength = 0;
};

// "name address/prefix", as messages and the window name an adapter.
std::string AdapterText(const Adapter& adapter);

} // namespace tessaro
