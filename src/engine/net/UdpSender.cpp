/*
 * Sends datagrams to one destination by direct calls on a non-blocking socket, so the io_context
 * never has to run and no thread is involved. Open resolves the destination, opens the socket and
 * zeroes the counters; Send does nothing until that has succeeded. Close leaves the counters
 * readable until the next successful Open.
 */
#include "engine/net/UdpSender.h"

namespace engine {

using asio::ip::udp;

UdpSender::UdpSender() : m_socket(m_io) {}

UdpSender::~UdpSender() { Close(); }

bool UdpSender::Open(const std::string& host, int port, std::string& why) {
    // Closing first means that a failed Open leaves the sender closed, not still aimed at the
    // previous destination.
    Close();
    if (port < 1 || port > 65535) {
        why = "port " + std::to_string(port) + " is not 1..65535";
        return false;
    }
    asio::error_code ec;
    udp::resolver resolver(m_io);
    // numeric_service keeps the port text from being looked up as a service name.
    auto results = resolver.resolve(host, std::to_string(port), asio::ip::resolver_base::numeric_service, ec);
    if (ec || results.empty()) {
        why = "cannot resolve '" + host + "'" + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    m_destination = results.begin()->endpoint();
    // The protocol follows the resolved address, so an IPv6 result gets an IPv6 socket.
    m_socket.open(m_destination.protocol(), ec);
    if (!ec) m_socket.non_blocking(true, ec);
    if (ec) {
        why = "cannot open a UDP socket: " + ec.message();
        Close();
        return false;
    }
    m_sent = m_dropped = 0;
    return true;
}

void UdpSender::Close() {
    asio::error_code ec;
    if (m_socket.is_open()) m_socket.close(ec);
}

bool UdpSender::isOpen() const { return m_socket.is_open(); }

std::string UdpSender::destination() const {
    if (!isOpen()) return "none";
    const auto address = m_destination.address();
    // The brackets keep the colons of an IPv6 address apart from the port, as in "[::1]:9000".
    const std::string a = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return a + ":" + std::to_string(m_destination.port());
}

bool UdpSender::Send(std::span<const std::uint8_t> bytes) {
    // Neither counter changes here: a closed sender or an empty datagram is not an attempt.
    if (!isOpen() || bytes.empty()) return false;
    asio::error_code ec;
    const std::size_t n = m_socket.send_to(asio::buffer(bytes.data(), bytes.size()), m_destination, 0, ec);
    // Would-block, a refused port (ICMP from an earlier datagram) or a full buffer: drop this one.
    if (ec || n != bytes.size()) {
        ++m_dropped;
        return false;
    }
    ++m_sent;
    return true;
}

}  // namespace engine
