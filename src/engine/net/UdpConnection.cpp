/*
 * Runs a UDP link on a network thread that lives as long as the object, while callers poll it from
 * outside. Socket work is posted to that thread, and two flags pass the buffers back and forth:
 * m_received tells whether the caller may read m_receivedBytes, m_sent whether it may refill
 * sendBuffer_. One receive is armed at a time, and reading the waiting datagram arms the next.
 * StartConnection has to succeed before anything is sent or received through the link;
 * SendMessageSync and SendMessageAsync need no link and use sockets of their own.
 */
#include "engine/net/UdpConnection.h"

#include "engine/core/Debug.h"

#include <future>

namespace engine {

namespace {

// UDP lengths are 16 bits wide, so no datagram is cut short by a buffer of this size.
constexpr std::size_t kMaxDatagram = 65536;

std::string Describe(const asio::ip::udp::endpoint& e) {
    return e.address().to_string() + ":" + std::to_string(e.port());
}

// An unspecified address in m_sendPoint stands for "no destination yet".
bool IsAny(const asio::ip::address& a) { return a.is_unspecified(); }

std::vector<std::uint8_t> Ascii(const std::string& s) {
    std::vector<std::uint8_t> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        out[i] = c < 0x80 ? c : static_cast<std::uint8_t>('?');
    }
    return out;
}

}  // namespace

// The work guard keeps run() from returning while nothing is pending. io_ and work_ are declared
// before thread_, so both exist when the thread starts.
UdpConnection::UdpConnection() : work_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}

UdpConnection::~UdpConnection() {
    // Has to come before io_.stop(): closing the socket is posted to the network thread and waited
    // for, and a stopped loop would never run it.
    StopConnection();
    work_.reset();
    io_.stop();
    if (thread_.joinable()) thread_.join();
}

// Runs fn on the network thread and blocks until it is done, which is why capturing by reference
// works. Calling it from the network thread itself would wait forever.
template <typename F>
static void RunOn(asio::io_context& io, F&& fn) {
    std::promise<void> done;
    asio::post(io, [&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

void UdpConnection::StartConnection(int listenPort) {
    StopConnection();
    std::string error;
    RunOn(io_, [&] {
        asio::error_code ec;
        auto socket = std::make_unique<udp::socket>(io_);
        const udp::endpoint listen(asio::ip::address_v4::any(), static_cast<unsigned short>(listenPort));
        socket->open(udp::v4(), ec);
        if (!ec) socket->bind(listen, ec);
        if (ec) {
            error = ec.message();
            return;
        }
        // Asked after the bind because listenPort 0 lets the system choose the port. m_client is
        // set only on success, so a failed start leaves the link unconnected.
        m_listenPoint = socket->local_endpoint(ec);
        m_client = std::move(socket);
    });
    if (!error.empty()) {
        Debug::LogError("UdpConnection: cannot listen on port {}: {}", listenPort, error);
        return;
    }
    {
        std::lock_guard lock(destinationMutex_);
        // The port is preset to our own and only the address is left open. Listening on 9000, a
        // first datagram sent from port 51000 makes the answers go to that sender's address at
        // port 9000, not 51000.
        m_sendPoint = udp::endpoint(asio::ip::address_v4::any(), m_listenPoint.port());
    }
    m_sent.store(true, std::memory_order_release);
    m_lastBytesSent.store(0);
    m_connected.store(true, std::memory_order_release);
    StartReceive();
}

void UdpConnection::StopConnection() {
    // The exchange lets only one call do the closing; a repeated stop, or one before any start,
    // returns at once.
    if (!m_connected.exchange(false)) return;
    RunOn(io_, [&] {
        asio::error_code ec;
        // Closing ends a pending receive with an error, so its handler returns without touching
        // the received bytes.
        if (m_client) m_client->close(ec);
        m_client.reset();
    });
    m_received.store(false);
    m_sent.store(true);
}

void UdpConnection::StartReceive() {
    // From here the network thread may overwrite m_receivedBytes, so a caller must have copied the
    // old datagram out first.
    m_received.store(false, std::memory_order_release);
    asio::post(io_, [this] {
        // The link may have been stopped between the post and this step.
        if (!m_client) return;
        m_receiveBuffer.resize(kMaxDatagram);
        m_client->async_receive_from(
            asio::buffer(m_receiveBuffer), m_senderPoint, [this](const asio::error_code& ec, std::size_t n) {
                if (ec) return;  // closed (or a transient error): the next StartConnection starts over
                m_receivedBytes.assign(m_receiveBuffer.begin(),
                                       m_receiveBuffer.begin() + static_cast<std::ptrdiff_t>(n));
                {
                    std::lock_guard lock(destinationMutex_);
                    // Only the first sender is adopted; later datagrams from elsewhere leave the
                    // destination as it is.
                    if (IsAny(m_sendPoint.address())) m_sendPoint.address(m_senderPoint.address());
                }
                m_received.store(true, std::memory_order_release);  // publishes the bytes above
            });
    });
}

void UdpConnection::SetDestination(const std::string& dest, int port) {
    if (!connected()) return;
    // The lookup has its own context and runs on the caller's thread, so a slow name server blocks
    // the caller but not receives and sends. The mutex is taken only afterwards for the same
    // reason.
    asio::io_context lookup;
    udp::resolver resolver(lookup);
    asio::error_code ec;
    const auto results = resolver.resolve(udp::v4(), dest, std::to_string(port), ec);
    if (ec || results.empty()) {
        Debug::LogError("UdpConnection: cannot resolve {}: {}", dest, ec ? ec.message() : std::string("no address"));
        return;
    }
    std::lock_guard lock(destinationMutex_);
    m_sendPoint = udp::endpoint(results.begin()->endpoint().address(), static_cast<unsigned short>(port));
}

UdpConnection::udp::endpoint UdpConnection::Destination() const {
    std::lock_guard lock(destinationMutex_);
    return m_sendPoint;
}

bool UdpConnection::connected() const { return m_connected.load(std::memory_order_acquire); }
std::string UdpConnection::localDescription() const { return connected() ? Describe(m_listenPoint) : "none"; }
std::string UdpConnection::remoteDescription() const { return connected() ? Describe(Destination()) : "none"; }
bool UdpConnection::messageReceived() const { return connected() && m_received.load(std::memory_order_acquire); }
// The size is read only after messageReceived() has seen the flag, since before that the network
// thread may be writing the vector.
int UdpConnection::receivedMessageSize() const {
    return messageReceived() ? static_cast<int>(m_receivedBytes.size()) : 0;
}
int UdpConnection::lastBytesSent() const { return connected() ? m_lastBytesSent.load(std::memory_order_acquire) : 0; }
bool UdpConnection::canSendMessage() const {
    // m_sent is false while a send is in progress, so this also says that sendBuffer_ is free.
    return connected() && !IsAny(Destination().address()) && m_sent.load(std::memory_order_acquire);
}

std::string UdpConnection::GetMessageString() {
    if (!messageReceived()) return {};
    std::string s(m_receivedBytes.begin(), m_receivedBytes.end());
    for (char& ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
    StartReceive();
    return s;
}

// A 100-byte datagram read into 64 bytes returns 64 and the other 36 are lost. An empty buffer
// returns 0 yet still uses up the datagram.
int UdpConnection::GetMessageBinary(std::span<std::uint8_t> buffer) {
    if (!messageReceived()) return 0;
    const std::size_t n = std::min(buffer.size(), m_receivedBytes.size());
    std::copy_n(m_receivedBytes.begin(), n, buffer.begin());
    StartReceive();
    return static_cast<int>(n);
}

void UdpConnection::SendMessageBinary(std::span<const std::uint8_t> bytes) {
    SendMessageBinary(bytes, static_cast<int>(bytes.size()));
}

void UdpConnection::SendMessageBinary(std::span<const std::uint8_t> bytes, int size) {
    if (!canSendMessage() || bytes.empty() || size <= 0) return;
    // A size beyond the data is cut down: 10 bytes with size 20 sends 10. The check above has
    // ruled out negative sizes, which would turn huge in this cast.
    const std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(size));
    // The asynchronous send reads sendBuffer_ until its handler runs; the cleared flag keeps the
    // next call from changing it meanwhile.
    m_sent.store(false, std::memory_order_release);
    sendBuffer_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    // The destination is fixed now, so a later SetDestination does not redirect this datagram.
    const udp::endpoint to = Destination();
    asio::post(io_, [this, to] {
        if (!m_client) {
            // No handler will run in this case, so the flag is given back here.
            m_sent.store(true, std::memory_order_release);
            return;
        }
        m_client->async_send_to(asio::buffer(sendBuffer_), to, [this](const asio::error_code& ec, std::size_t sent) {
            // Stored before m_sent, so a caller that sees the link ready again reads the count of
            // the send just finished; a failed send counts as 0.
            m_lastBytesSent.store(ec ? 0 : static_cast<int>(sent), std::memory_order_release);
            m_sent.store(true, std::memory_order_release);
        });
    });
}

void UdpConnection::SendMessageString(const std::string& message) { SendMessageBinary(Ascii(message)); }

// These calls block, so the local context never needs to run. Resolving, opening and sending
// report failure by throwing, and one handler logs them all.
void UdpConnection::SendMessageSync(const std::string& server, int port, std::span<const std::uint8_t> bytes) {
    try {
        asio::io_context io;
        udp::resolver resolver(io);
        const auto to = resolver.resolve(udp::v4(), server, std::to_string(port)).begin()->endpoint();
        udp::socket socket(io, udp::v4());
        socket.send_to(asio::buffer(bytes.data(), bytes.size()), to);
    } catch (const std::exception& e) {
        Debug::LogError("SendMessageSync error: {}", e.what());
    }
}

void UdpConnection::SendMessageSync(const std::string& server, int port, const std::string& message) {
    SendMessageSync(server, port, Ascii(message));
}

void UdpConnection::SendMessageAsync(const std::string& server, int port, std::span<const std::uint8_t> bytes) {
    // A detached thread owns its socket and closes it when the send completes.
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    // The thread outlives this call, so it gets its own copies of the server name and the bytes;
    // the caller's span may be gone by then.
    std::thread([server, port, copy = std::move(copy)] { SendMessageSync(server, port, copy); }).detach();
}

void UdpConnection::SendMessageAsync(const std::string& server, int port, const std::string& message) {
    SendMessageAsync(server, port, Ascii(message));
}

}  // namespace engine
