// The plain WebSocket client: a fixed handshake, frames built byte by byte.
#include "raw_ws.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

// Speaks the client side of a WebSocket over one blocking loopback TCP socket. Open must come
// first, since it makes the socket that the sending and reading calls use. Outgoing frames go
// straight to the socket, while incoming bytes gather in in_ through ReadSome until Open can cut
// off the response head or Receive a whole frame. WaitClosed reads the socket directly, past in_.
RawWebSocket::~RawWebSocket() { Close(); }

void RawWebSocket::Close() {
  if (fd_ >= 0) close(fd_);
  // Forgetting the descriptor lets the destructor run after an explicit Close without closing it
  // twice.
  fd_ = -1;
}

bool RawWebSocket::Open(int port, int receiveBuffer, const std::string& path) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  // Set before connect, because TCP settles its window scaling during the connection handshake.
  if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Protocol: parvona\r\n\r\n";
  if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return false;
  for (int rounds = 0; rounds < 50; ++rounds) {
    std::string text(in_.begin(), in_.end());
    size_t end = text.find("\r\n\r\n");
    if (end != std::string::npos) {
      // Only the response head goes; frames that arrived in the same read stay in in_ for Receive.
      in_.erase(in_.begin(), in_.begin() + static_cast<long>(end + 4));
      return text.rfind("HTTP/1.1 101", 0) == 0;
    }
    if (!ReadSome(100)) return false;
  }
  return false;
}

bool RawWebSocket::SendFrame(uint8_t opcode, const std::vector<uint8_t>& payload, bool fin, bool masked,
                             int64_t claimedLength, uint8_t reservedBits) {
  std::vector<uint8_t> frame;
  frame.push_back(static_cast<uint8_t>((fin ? 0x80 : 0) | (reservedBits & 0x70) | (opcode & 0x0f)));
  // A claimed length changes the header alone: the payload's real bytes still follow, however many
  // they are.
  uint64_t length = claimedLength >= 0 ? static_cast<uint64_t>(claimedLength) : payload.size();
  uint8_t maskBit = masked ? 0x80 : 0;
  if (length < 126) {
    frame.push_back(static_cast<uint8_t>(maskBit | length));
  } else if (length < 65536) {
    // A masked length of 300 (0x012C) goes out as 0xFE, 0x01, 0x2C: the mask bit with 126, then
    // the length, high byte first.
    frame.push_back(maskBit | 126);
    frame.push_back(static_cast<uint8_t>(length >> 8));
    frame.push_back(static_cast<uint8_t>(length));
  } else {
    frame.push_back(maskBit | 127);
    for (int i = 7; i >= 0; --i) frame.push_back(static_cast<uint8_t>(length >> (8 * i)));
  }
  const uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
  if (masked) frame.insert(frame.end(), mask, mask + 4);
  for (size_t i = 0; i < payload.size(); ++i) frame.push_back(masked ? payload[i] ^ mask[i % 4] : payload[i]);
  size_t sent = 0;
  // send may take only part of a large frame, so the rest is offered again.
  while (sent < frame.size()) {
    ssize_t n = send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Timeout, close and error all give false, so a caller that must tell them apart has to probe the
// socket.
bool RawWebSocket::ReadSome(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  uint8_t buffer[4096];
  ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  in_.insert(in_.end(), buffer, buffer + n);
  return true;
}

bool RawWebSocket::Receive(std::vector<uint8_t>& payload, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    while (in_.size() >= 2) {
      uint8_t opcode = in_[0] & 0x0f;
      uint64_t length = in_[1] & 0x7f;
      size_t header = 2;
      if (length == 126) {
        // An incomplete header or body stays in in_ until later reads complete it.
        if (in_.size() < 4) break;
        length = static_cast<uint64_t>(in_[2] << 8 | in_[3]);
        header = 4;
      } else if (length == 127) {
        if (in_.size() < 10) break;
        length = 0;
        for (int i = 0; i < 8; ++i) length = length << 8 | in_[2 + static_cast<size_t>(i)];
        header = 10;
      }
      if (in_.size() < header + length) break;
      std::vector<uint8_t> body(in_.begin() + static_cast<long>(header),
                                in_.begin() + static_cast<long>(header + length));
      // The frame is removed before its opcode is looked at, so text, ping and other skipped kinds
      // don't block the next one.
      in_.erase(in_.begin(), in_.begin() + static_cast<long>(header + length));
      if (opcode == 8) return false;  // the server closed
      if (opcode == 2) {
        payload = std::move(body);
        return true;
      }
    }
    if (!ReadSome(10) && fd_ >= 0) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        uint8_t probe;
        // A peek of zero bytes means the peer closed; a peeked byte stays queued for the next
        // ReadSome.
        if (recv(fd_, &probe, 1, MSG_PEEK) == 0) return false;
      }
    }
  }
  return false;
}

bool RawWebSocket::WaitClosed(int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      uint8_t buffer[4096];
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      // Data that arrives is dropped, so the close queued behind it can be seen; a receive error
      // counts as closed too.
      if (n <= 0) return true;
    }
  }
  return false;
}
