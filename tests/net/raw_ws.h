// A deliberately plain WebSocket client for tests that must send what no library would:
// broken frames, huge lengths, text, or nothing at all while never reading.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class RawWebSocket {
 public:
  ~RawWebSocket();
  // Connects to 127.0.0.1:port and upgrades on `path`; false when the server refused.
  // `receiveBuffer` > 0 shrinks the socket's receive buffer (a client that never reads fills it
  // quickly).
  bool Open(int port, int receiveBuffer = 0, const std::string& path = "/ws/create");
  // One frame as given: FIN flag, opcode, masked or not, any payload; `claimedLength` >= 0
  // writes that length in the header instead of the payload's.
  bool SendFrame(uint8_t opcode, const std::vector<uint8_t>& payload, bool fin = true, bool masked = true,
                 int64_t claimedLength = -1, uint8_t reservedBits = 0);
  bool SendBinary(const std::vector<uint8_t>& payload) { return SendFrame(2, payload); }
  // The next binary message's payload within timeoutMs; false on timeout or close.
  bool Receive(std::vector<uint8_t>& payload, int timeoutMs);
  // Waits until the server closes the connection (true) or timeoutMs passes (false).
  bool WaitClosed(int timeoutMs);
  void Close();

 private:
  bool ReadSome(int timeoutMs);
  int fd_ = -1;
  std::vector<uint8_t> in_;
};
