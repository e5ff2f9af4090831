// The telemetry datagram's byte layout and the --telemetry-udp target's checks.
#include "vehicle/diagnostics/TelemetryDatagram.h"
#include "vehicle/diagnostics/TelemetryLink.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using vehicle::TelemetryDatagram;
using vehicle::TelemetryLink;

TelemetryDatagram Sample() {
    TelemetryDatagram d;
    // Eight different bytes, so a wrong byte order shows in the buffer. The floating-point values
    // below are exact in binary and can be compared for equality after a round trip.
    d.step = 0x0102030405060708ull;
    d.time = 12.5;
    d.speed = -3.25f;
    d.rpm = 2500.0f;
    d.gear = -2;
    d.wheelCount = 4;
    d.wheels[0] = {3000.0f, 0.5f, -0.25f, true};
    d.wheels[3] = {0.0f, 0.0f, 0.0f, false};
    return d;
}

TEST(TelemetryDatagram, LayoutIsFixedLittleEndian) {
    std::array<std::uint8_t, TelemetryDatagram::kMaxSize> buf{};
    const std::size_t n = Sample().Encode(buf);
    // The header has the magic at 0, version at 4, wheel count at 6, step at 8, time at 16, speed
    // and rpm from 24 and gear at 32. A wheel takes 16 bytes, with its load first and the grounded
    // flag at 12.
    ASSERT_EQ(n, 100u);  // 36 + 4 × 16
    EXPECT_EQ(std::memcmp(buf.data(), "RBTM", 4), 0);
    EXPECT_EQ(buf[4], 1);  // version 1, low byte first
    EXPECT_EQ(buf[5], 0);
    EXPECT_EQ(buf[6], 4);     // wheels
    EXPECT_EQ(buf[8], 0x08);  // step, low byte first
    EXPECT_EQ(buf[15], 0x01);
    double time = 0;
    std::memcpy(&time, buf.data() + 16, 8);  // this machine is little-endian too
    EXPECT_EQ(time, 12.5);
    std::int32_t gear = 0;
    std::memcpy(&gear, buf.data() + 32, 4);
    EXPECT_EQ(gear, -2);
    float load = 0;
    std::memcpy(&load, buf.data() + 36, 4);
    EXPECT_EQ(load, 3000.0f);
    EXPECT_EQ(buf[36 + 12], 1);           // wheel 0 grounded
    EXPECT_EQ(buf[36 + 3 * 16 + 12], 0);  // wheel 3 in the air
}

TEST(TelemetryDatagram, DecodesWhatItEncodesAndRefusesOtherBytes) {
    std::array<std::uint8_t, TelemetryDatagram::kMaxSize> buf{};
    const std::size_t n = Sample().Encode(buf);
    // The span is cut to n because the length has to match the wheel count exactly; bytes left
    // over at the end would be refused.
    const auto d = TelemetryDatagram::Decode(std::span<const std::uint8_t>(buf.data(), n));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->step, Sample().step);
    EXPECT_EQ(d->speed, -3.25f);
    EXPECT_EQ(d->gear, -2);
    EXPECT_EQ(d->wheels[0].slipLongitudinal, -0.25f);
    EXPECT_TRUE(d->wheels[0].grounded);
    EXPECT_FALSE(d->wheels[3].grounded);

    // Works on a fresh copy of the good bytes, so a case differs from a valid datagram by its own
    // change alone and the order of the cases does not matter.
    auto refused = [&](auto change, const char* what) {
        std::vector<std::uint8_t> bytes(buf.begin(), buf.begin() + static_cast<long>(n));
        change(bytes);
        EXPECT_FALSE(TelemetryDatagram::Decode(bytes).has_value()) << what;
    };
    refused([](auto& b) { b[0] = 'X'; }, "wrong magic");
    refused([](auto& b) { b[4] = 2; }, "another version");
    refused([](auto& b) { b.pop_back(); }, "one byte short");
    refused([](auto& b) { b.push_back(0); }, "one byte more");
    // Nine wheels would need 36 + 9 × 16 = 180 bytes, so the count disagrees with the 100 bytes
    // here as well.
    refused([](auto& b) { b[6] = 9; }, "more wheels than a datagram holds");
    refused([](auto& b) { b.resize(10); }, "shorter than the header");
    EXPECT_EQ(Sample().Encode(std::span<std::uint8_t>(buf.data(), 99)), 0u);  // no room: nothing written
}

TEST(TelemetryLink, TargetIsHostColonPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // The ends of the port range, 1 and 65535, are taken; 0 and 65536, one step outside, are not.
    // An IPv6 address is written in brackets since it has colons of its own, and they are left out
    // of the host.
    const Case cases[] = {
        {"127.0.0.1:9000", true, "127.0.0.1", 9000},
        {"localhost:1", true, "localhost", 1},
        {"dash-board.local:65535", true, "dash-board.local", 65535},
        {"[::1]:9000", true, "::1", 9000},
        {"", false, "", 0},
        {"localhost", false, "", 0},        // no port
        {":9000", false, "", 0},            // no host
        {"localhost:", false, "", 0},       // empty port
        {"localhost:0", false, "", 0},      // port out of range
        {"localhost:65536", false, "", 0},  // port out of range
        {"localhost:90x", false, "", 0},    // not a number
        {"localhost:-1", false, "", 0},     // not a number 1..65535
        {"local host:9000", false, "", 0},  // a space
        {"a;rm -rf:9000", false, "", 0},    // not a host name
        {"[::1:9000", false, "", 0},        // unclosed bracket
        {"[zz]:9000", false, "", 0},        // not an IPv6 address
    };
    for (const Case& c : cases) {
        std::string host, why;
        int port = 0;
        // host and port are compared only for a good target. For a refused one the test asks just
        // for a reason in why, which starts empty in each case.
        EXPECT_EQ(TelemetryLink::ParseTarget(c.text, host, port, why), c.ok) << c.text << ": " << why;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
}

}  // namespace
