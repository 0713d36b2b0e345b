#pragma once

// The errors of the endpoint. Error numbers are Windows Sockets numbers on
// every host, so a message reads the same everywhere.

#include <stdexcept>
#include <string>

namespace tessaro::net {

class EIdException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class EIdCouldNotBindSocket : public EIdException {
public:
  EIdCouldNotBindSocket();
};

class EIdPackageSizeTooBig : public EIdException {
public:
  EIdPackageSizeTooBig();
};

class EIdNotAllBytesSent : public EIdException {
public:
  EIdNotAllBytesSent();
};

class EIdSocketError : public EIdException {
public:
  explicit EIdSocketError(int number);
  int LastError() const { return number_; }

private:
  int number_;
};

class EIdNotASocket : public EIdSocketError {
public:
  using EIdSocketError::EIdSocketError;
};

constexpr int WsaENotSock = 10038;
constexpr int WsaEMsgSize = 10040;
constexpr int WsaEInval = 10022;
constexpr int WsaENetUnreach = 10051;

// "Socket エラー # <number>\r\n<text>"; the text is empty for unknown numbers.
std::string SocketErrorMessage(int number);

// Throws EIdNotASocket for 10038 and EIdSocketError otherwise.
[[noreturn]] void RaiseSocketError(int number);

} // namespace tessaro::net
