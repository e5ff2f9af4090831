#pragma once
// UdpSender: datagrams to one fixed destination, sent at once on the caller's thread. The socket
// is non-blocking, so a send never waits: a datagram the system cannot take right now is dropped
// and counted. Nothing allocates after Open. For streams of small datagrams (one per physics
// step) where UdpConnection's one-send-at-a-time rule would drop most of them.
//
//   engine::UdpSender out;
//   std::string why;
//   if (!out.Open("127.0.0.1", 9000, why)) …;
//   out.Send(bytes);

#include <asio.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace engine {

class UdpSender {
public:
    UdpSender();
    ~UdpSender();
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;

    /// Resolves `host` (a name or an IPv4/IPv6 address; the first address found) and opens a socket
    /// for it. False with the reason in `why` when the name does not resolve or no socket opens.
    bool Open(const std::string& host, int port, std::string& why);
    void Close();
    bool isOpen() const;
    /// "address:port" of the destination, "none" when closed.
    std::string destination() const;

    /// Sends one datagram; false (and counted as dropped) when it could not be sent whole now.
    bool Send(std::span<const std::uint8_t> bytes);
    std::uint64_t sent() const { return m_sent; }
    std::uint64_t dropped() const { return m_dropped; }

private:
    asio::io_context m_io;
    asio::ip::udp::socket m_socket;
    asio::ip::udp::endpoint m_destination;
    std::uint64_t m_sent = 0;
    std::uint64_t m_dropped = 0;
};

}  // namespace engine
