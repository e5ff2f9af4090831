#pragma once
// A small datagram link: listens on a local UDP port, keeps the latest datagram received, answers
// to the first sender (or to a destination set explicitly) and sends without blocking. Receives
// and sends complete on the link's own network thread; the datagram and the destination are
// stored before the flags that publish them (release), and readers load the flags with acquire,
// so a caller that sees a waiting datagram also sees all of it.

#include <asio.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class UdpConnection {
public:
    UdpConnection();
    ~UdpConnection();
    UdpConnection(const UdpConnection&) = delete;
    UdpConnection& operator=(const UdpConnection&) = delete;

    void StartConnection(int listenPort);
    void StopConnection();
    /// Resolves `dest` (first address) and sends to it at `port` from now on; only when connected.
    void SetDestination(const std::string& dest, int port);

    bool connected() const;
    std::string localDescription() const;
    std::string remoteDescription() const;
    bool messageReceived() const;
    int receivedMessageSize() const;
    int lastBytesSent() const;
    bool canSendMessage() const;

    /// The waiting datagram as ASCII text (marked read, the next receive starts); "" when none.
    std::string GetMessageString();
    /// Copies min(buffer size, datagram size) bytes of the waiting datagram (the rest is
    /// dropped), marks it read and returns the count; 0 when none is waiting.
    int GetMessageBinary(std::span<std::uint8_t> buffer);

    /// Starts sending the first `size` bytes when canSendMessage and bytes is not empty; a send
    /// while another is in progress does nothing.
    void SendMessageBinary(std::span<const std::uint8_t> bytes);
    void SendMessageBinary(std::span<const std::uint8_t> bytes, int size);
    void SendMessageString(const std::string& message);

    /// One datagram to server:port from a new socket, synchronously; logs
    /// "SendMessageSync error: …" on failure.
    static void SendMessageSync(const std::string& server, int port, std::span<const std::uint8_t> bytes);
    static void SendMessageSync(const std::string& server, int port, const std::string& message);
    /// One datagram to server:port from a new socket, in the background.
    static void SendMessageAsync(const std::string& server, int port, std::span<const std::uint8_t> bytes);
    static void SendMessageAsync(const std::string& server, int port, const std::string& message);

private:
    using udp = asio::ip::udp;
    void StartReceive();
    udp::endpoint Destination() const;

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;
    std::unique_ptr<udp::socket> m_client;
    udp::endpoint m_listenPoint;
    udp::endpoint m_senderPoint;  // overwritten by each receive (network thread)
    std::vector<std::uint8_t> m_receiveBuffer;
    std::vector<std::uint8_t> m_receivedBytes;
    std::atomic<bool> m_received{false};
    std::atomic<bool> m_connected{false};
    mutable std::mutex destinationMutex_;
    udp::endpoint m_sendPoint;
    std::vector<std::uint8_t> sendBuffer_;
    std::atomic<bool> m_sent{true};
    std::atomic<int> m_lastBytesSent{0};
};

}  // namespace engine
