#include "stop_requests.h"

#include <atomic>
#include <csignal>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tessaro::cli {

namespace {

std::atomic<bool> stopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

constexpr char StopMessage[] = "tessaro2-cli: stopping after the row in flight; no further row will be sent "
                               "(once more stops at once)\n";

#ifdef _WIN32

BOOL WINAPI AskStop(DWORD event) {
  if ((event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) || stopAsked.exchange(true)) {
    return FALSE; // the next handler, and in the end the default: the process ends
  }
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), StopMessage, sizeof StopMessage - 1, &written, nullptr);
  return TRUE;
}

} // namespace

StopRequests::StopRequests() {
  stopAsked = false;
  ::SetConsoleCtrlHandler(AskStop, TRUE);
}

StopRequests::~StopRequests() { ::SetConsoleCtrlHandler(AskStop, FALSE); }

#else

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(Signals)];

extern "C" void AskStop(int) {
  stopAsked = true;
  // Any second signal, of whichever kind, has its default effect; one the
  // caller ignores stays ignored.
  for (std::size_t i = 0; i < std::size(Signals); ++i) {
    if (previous[i].sa_handler != SIG_IGN) {
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      sigaction(Signals[i], &fallback, nullptr);
    }
  }
  // write(2) is safe in a handler; what it returns changes nothing here.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, StopMessage, sizeof StopMessage - 1);
}

} // namespace

StopRequests::StopRequests() {
  stopAsked = false;
  struct sigaction action {};
  action.sa_handler = AskStop;
  sigemptyset(&action.sa_mask);
  // A write or a send the signal lands in goes on instead of failing.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(Signals); ++i) {
    sigaction(Signals[i], nullptr, &previous[i]);
    // What the caller ignores (SIGHUP under nohup, SIGINT for a background
    // job) stays ignored.
    if (previous[i].sa_handler != SIG_IGN) {
      sigaction(Signals[i], &action, nullptr);
    }
  }
}

StopRequests::~StopRequests() {
  for (std::size_t i = 0; i < std::size(Signals); ++i) {
    sigaction(Signals[i], &previous[i], nullptr);
  }
}

#endif

bool StopRequests::Asked() { return stopAsked; }

} // namespace tessaro::cli
