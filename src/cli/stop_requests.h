#pragma once

// While an apply sends its rows: Ctrl+C, Ctrl+Break or a termination signal
// asks it to stop after the row in flight, so that it can still say what it
// did; a second one ends the program at once.

namespace tessaro::cli {

class StopRequests {
public:
  StopRequests();  // takes the signals
  ~StopRequests(); // gives them back
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // Whether a stop was asked since construction.
  static bool Asked();
};

} // namespace tessaro::cli
