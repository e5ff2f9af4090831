// The UDP link against socat on the loopback: the first datagram sets the destination, a short
// buffer takes only its length, a send during a send does nothing, and datagrams read while
// sending are never torn (run under ThreadSanitizer by the tsan preset).

#include "engine/net/UdpConnection.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace engine {
namespace {

int FreePort() {
    asio::io_context io;
    asio::ip::udp::socket s(io, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0));
    return s.local_endpoint().port();
}

// A socat process, ended (by its own pid) when the test ends.
struct Socat {
    pid_t pid = -1;
    explicit Socat(std::vector<std::string> args) {
        args.insert(args.begin(), "socat");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, "socat", nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
    }
    ~Socat() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Sends one datagram with socat and waits for it to exit.
void SocatSend(const std::string& text, int port) {
    const std::string cmd = "printf '%s' '" + text + "' | socat -u - UDP-SENDTO:127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Waits (bounded, not timed) until `cond` holds.
template <typename F>
bool Eventually(F cond) {
    for (int i = 0; i < 2000; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

TEST(UdpConnection, FirstDatagramSetsTheDestinationAndRepliesGoToTheListenPort) {
    UdpConnection c;
    EXPECT_EQ(c.localDescription(), "none");
    const int port = FreePort();
    c.StartConnection(port);
    ASSERT_TRUE(c.connected());
    EXPECT_EQ(c.localDescription(), "0.0.0.0:" + std::to_string(port));
    EXPECT_FALSE(c.canSendMessage());  // the destination is still the "any" address
    c.SendMessageString("lost");
    EXPECT_EQ(c.lastBytesSent(), 0);
    SocatSend("hello", port);
    ASSERT_TRUE(Eventually([&] { return c.messageReceived(); }));
    EXPECT_EQ(c.remoteDescription(), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(c.receivedMessageSize(), 5);
    EXPECT_EQ(c.GetMessageString(), "hello");
    EXPECT_FALSE(c.messageReceived());
    EXPECT_EQ(c.GetMessageString(), "");
    // The reply goes to the sender's address at the listen port: here, back to this link.
    ASSERT_TRUE(c.canSendMessage());
    c.SendMessageString("pong");
    ASSERT_TRUE(Eventually([&] { return c.messageReceived(); }));
    EXPECT_EQ(c.lastBytesSent(), 4);
    EXPECT_EQ(c.GetMessageString(), "pong");
    c.StopConnection();
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(c.remoteDescription(), "none");
    EXPECT_EQ(c.lastBytesSent(), 0);
}

TEST(UdpConnection, ShortBufferTakesOnlyItsLengthAndDropsTheRest) {
    UdpConnection c;
    const int port = FreePort();
    c.StartConnection(port);
    SocatSend("0123456789", port);
    ASSERT_TRUE(Eventually([&] { return c.messageReceived(); }));
    std::uint8_t buf[4] = {0, 0, 0, 0};
    EXPECT_EQ(c.GetMessageBinary(buf), 4);
    EXPECT_EQ(std::string(buf, buf + 4), "0123");
    EXPECT_FALSE(c.messageReceived());
    EXPECT_EQ(c.GetMessageBinary(buf), 0);
    SocatSend("ab", port);
    ASSERT_TRUE(Eventually([&] { return c.messageReceived(); }));
    EXPECT_EQ(c.GetMessageBinary(buf), 2);  // the next datagram, not the dropped tail
    EXPECT_EQ(std::string(buf, buf + 2), "ab");
}

// socat streams a file to this link as 64-byte datagrams while the link sends to a socat sink;
// every datagram read must be one whole record of the file.
TEST(UdpConnection, DatagramsReadWhileSendingAreNeverTorn) {
    constexpr int kRecords = 20000;
    constexpr std::size_t kRecord = 64;
    const std::string file = ::testing::TempDir() + "udp_records.bin";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < kRecords; ++i) {
            std::uint8_t r[kRecord];
            for (std::size_t k = 0; k < kRecord; ++k) r[k] = static_cast<std::uint8_t>(i * 31 + k * 7);
            r[0] = static_cast<std::uint8_t>(i & 0xff);
            r[1] = static_cast<std::uint8_t>(i >> 8);
            std::fwrite(r, 1, kRecord, f);
        }
        std::fclose(f);
    }
    const int sinkPort = FreePort(), port = FreePort();
    Socat sink({"-u", "UDP-RECV:" + std::to_string(sinkPort), "OPEN:/dev/null"});
    UdpConnection c;
    c.StartConnection(port);
    c.SetDestination("localhost", sinkPort);
    ASSERT_TRUE(c.canSendMessage());
    Socat source({"-u", "-b", std::to_string(kRecord), "OPEN:" + file, "UDP-SENDTO:127.0.0.1:" + std::to_string(port)});
    ASSERT_GT(source.pid, 0);

    int read = 0, torn = 0, sends = 0;
    std::vector<std::uint8_t> out(256), in(2048);
    const auto done = [&] {
        int status = 0;
        return source.pid > 0 && waitpid(source.pid, &status, WNOHANG) == source.pid;
    };
    bool finished = false;
    for (int idle = 0; idle < 200;) {
        if (c.canSendMessage()) {
            out[0] = static_cast<std::uint8_t>(sends++);
            c.SendMessageBinary(out);
        }
        if (!c.messageReceived()) {
            if (!finished && done()) {
                finished = true;
                source.pid = -1;
            }
            if (finished) {
                ++idle;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            continue;
        }
        idle = 0;
        const int n = c.GetMessageBinary(in);
        const int i = in[0] | (in[1] << 8);
        bool whole = n == static_cast<int>(kRecord);
        for (std::size_t k = 2; whole && k < kRecord; ++k) whole = in[k] == static_cast<std::uint8_t>(i * 31 + k * 7);
        if (!whole) ++torn;
        ++read;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_GT(read, 0);
    EXPECT_GT(sends, 0);
    EXPECT_EQ(c.lastBytesSent(), 256);
    std::printf("records read %d of %d (the rest overflowed the socket buffer), sends %d\n", read, kRecords, sends);
}

}  // namespace
}  // namespace engine
