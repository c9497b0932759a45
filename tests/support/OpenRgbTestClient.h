#pragma once
// A blocking client speaking the raw OpenRGB SDK protocol over loopback, for
// tests of the server and of what drives it. The receive limit only keeps a
// failing test from hanging. Header only: the tests that use it link koru_openrgb.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "openrgb/OpenRgbCodec.h"

namespace koru::test {

class OpenRgbTestClient {
 public:
  using Packet = std::pair<openrgb::Header, std::vector<std::uint8_t>>;

  explicit OpenRgbTestClient(std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~OpenRgbTestClient() { Close(); }
  OpenRgbTestClient(const OpenRgbTestClient&) = delete;
  OpenRgbTestClient& operator=(const OpenRgbTestClient&) = delete;

  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool Connected() const { return connected_; }
  bool SendRaw(const std::vector<std::uint8_t>& bytes) {
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  bool Send(std::uint32_t device, std::uint32_t id, const std::vector<std::uint8_t>& body = {}) {
    return SendRaw(openrgb::BuildPacket(device, id, body));
  }
  // The next packet; nullopt when the server closed the connection.
  std::optional<Packet> Receive() {
    std::vector<std::uint8_t> head(openrgb::kHeaderSize);
    if (!ReadExactly(head)) return std::nullopt;
    openrgb::Header header;
    if (openrgb::ParseHeader(head, header) != openrgb::HeaderCheck::Ok) return std::nullopt;
    std::vector<std::uint8_t> body(header.size);
    if (!ReadExactly(body)) return std::nullopt;
    return Packet{header, body};
  }
  // Sends a request and answers the number its reply starts with (0xdeadbeef when none came).
  std::uint32_t Ask(std::uint32_t id, const std::vector<std::uint8_t>& body = {}) {
    Send(0, id, body);
    auto answer = Receive();
    if (!answer || answer->second.size() < 4) return 0xdeadbeef;
    return openrgb::ParseVersion(answer->second);
  }
  bool ClosedByServer() {
    std::uint8_t byte = 0;
    return recv(fd_, &byte, 1, 0) == 0;
  }

  // An UpdateLeds body (or UpdateZoneLeds with `zone`).
  static std::vector<std::uint8_t> LedsBody(const std::vector<openrgb::Colour>& colours,
                                            std::optional<std::uint32_t> zone = {}) {
    std::vector<std::uint8_t> b(4, 0);
    if (zone)
      for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(*zone >> (8 * i)));
    b.push_back(std::uint8_t(colours.size()));
    b.push_back(std::uint8_t(colours.size() >> 8));
    for (const openrgb::Colour& c : colours) b.insert(b.end(), {c.red, c.green, c.blue, 0});
    const auto size = std::uint32_t(b.size());
    for (int i = 0; i < 4; ++i) b[std::size_t(i)] = std::uint8_t(size >> (8 * i));
    return b;
  }

 private:
  bool ReadExactly(std::vector<std::uint8_t>& out) {
    std::size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = recv(fd_, out.data() + got, out.size() - got, 0);
      if (n <= 0) return false;
      got += std::size_t(n);
    }
    return true;
  }
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace koru::test
