/*
 * Turns a NetworkFailure into one English sentence, chosen by its cause. For a socket error the
 * number is looked up in a fixed table and the text found is added to it; the other causes have a
 * sentence of their own and leave the number out.
 */
#include "network_failure_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tessaro {
namespace {

// Windows Sockets numbers, on every host, as the endpoint reports them.
constexpr std::array<std::pair<int, const char*>, 38> SocketErrorTexts = {{
    {10004, "a system call was interrupted"},
    {10009, "the file handle is not valid"},
    {10013, "permission denied"},
    {10014, "bad address"},
    {10022, "invalid argument"},
    {10024, "too many open files"},
    {10035, "the operation would block"},
    {10036, "an operation is now in progress"},
    {10037, "an operation is already in progress"},
    {10038, "not a socket"},
    {10039, "a destination address is required"},
    {10040, "the message is too long"},
    {10041, "wrong protocol type for the socket"},
    {10042, "bad protocol option"},
    {10043, "protocol not supported"},
    {10044, "socket type not supported"},
    {10045, "operation not supported on the socket"},
    {10046, "protocol family not supported"},
    {10047, "address family not supported by the protocol family"},
    {10048, "the address is already in use"},
    {10049, "cannot assign the requested address"},
    {10050, "the network is down"},
    {10051, "the network is unreachable"},
    {10052, "the network dropped the connection on reset"},
    {10053, "the software caused the connection to abort"},
    {10054, "the connection was reset by the peer"},
    {10055, "no buffer space is available"},
    {10056, "the socket is already connected"},
    {10057, "the socket is not connected"},
    {10058, "cannot send or receive after the socket was shut down"},
    {10059, "too many references"},
    {10060, "the connection timed out"},
    {10061, "the connection was refused"},
    {10062, "too many levels of symbolic links"},
    {10063, "the file name is too long"},
    {10064, "the host is down"},
    {10065, "no route to the host"},
    {10066, "the directory is not empty"},
}};

} // namespace

// The switch has no default: a cause that returns nothing inside it reaches the general text at
// the end, so the function always returns a message.
std::string NetworkFailureText(const NetworkFailure& failure) {
  switch (failure.Why) {
  case NetworkFailure::Cause::PortInUse:
    // RequestCycle reports a failed bind under this cause with 0 as the socket error, so there is
    // no number to show.
    return "UDP port " + std::to_string(HostUdpPort) +
           " is in use by another program: the Tessaro2 window or another tessaro2-cli; close it and try again";
  case NetworkFailure::Cause::SocketError: {
    // Searches by the first of each pair, so the table needs no order. 10048 gives "socket error
    // 10048: the address is already in use"; a number not listed, such as 12345, gives "socket
    // error 12345" alone. Keep the array's size equal to its entries: a larger one would add pairs
    // of 0 and a null text, which an error of 0 would then find.
    const auto known = std::ranges::find(SocketErrorTexts, failure.SocketError, &std::pair<int, const char*>::first);
    return "socket error " + std::to_string(failure.SocketError) +
           (known != SocketErrorTexts.end() ? std::string(": ") + known->second : std::string());
  }
  case NetworkFailure::Cause::NotSentWhole:
    // Covers both a datagram sent in part and one too big to send, which RequestCycle reports
    // under this one cause.
    return "a datagram could not be sent whole";
  case NetworkFailure::Cause::NoAdapter:
    // Broadcast puts this cause in place of a socket error when no adapter is connected. The
    // failure still carries the socket's number, but the text leaves it out.
    return "no network adapter is connected: check the cable or the Wi-Fi";
  case NetworkFailure::Cause::Other:
    break;
  }
  return "the network endpoint failed: the system refused what it needs to listen on UDP port " +
         std::to_string(HostUdpPort);
}

} // namespace tessaro
