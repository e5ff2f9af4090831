// The data bus: channel sizes, fixed-point encoding and bounds.

#include "vehicle/sim/KzDataBus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vehicle {
namespace {

TEST(KzDataBus, ChannelsHaveFixedLengthsAndStartAtZero) {
    KzDataBus bus;
    EXPECT_EQ(bus.Get(KzDChannel::StdInput).size(), 10u);
    EXPECT_EQ(bus.Get(KzDChannel::Vehicle).size(), 20u);
    EXPECT_EQ(bus.Get(KzDChannel::Settings).size(), 10u);
    // Runs before the writes below, since it expects a bus nothing has been stored in yet.
    for (const auto& channel : bus.bus())
        for (int32_t v : channel) EXPECT_EQ(v, 0);

    // A channel span stays valid and writes through.
    auto input = bus.Get(KzDChannel::StdInput);
    input[KzDStdInput::Throttle] = 7500;
    EXPECT_EQ(bus.Get(KzDChannel::StdInput, KzDStdInput::Throttle), 7500);
    // The reverse direction: a write through Set shows up in a span taken afterwards.
    bus.Set(KzDChannel::Vehicle, KzDVehicle::GearboxMode, 4);
    EXPECT_EQ(bus.Get(KzDChannel::Vehicle)[KzDVehicle::GearboxMode], 4);
}

TEST(KzDataBus, IndicesOutsideAChannelAreIgnored) {
    KzDataBus bus;
    // The refused writes carry 1, so the closing sweep for zeros would reveal one that landed in a
    // neighbouring channel.
    bus.Set(KzDChannel::Settings, KzDSettings::SETTINGS_SIZE, 1);
    bus.Set(KzDChannel::Settings, -1, 1);
    bus.Set(static_cast<KzDChannel>(3), 0, 1);
    EXPECT_EQ(bus.Get(KzDChannel::Settings, 10), 0);
    EXPECT_EQ(bus.Get(static_cast<KzDChannel>(-1), 0), 0);
    // A channel outside the enum yields an empty span, so a caller must check the size before
    // indexing it.
    EXPECT_TRUE(bus.Get(static_cast<KzDChannel>(5)).empty());
    for (const auto& channel : bus.bus())
        for (int32_t v : channel) EXPECT_EQ(v, 0);
}

TEST(KzDataBus, FixedPointTruncatesTowardZero) {
    struct Case {
        float value;
        int32_t input;  // × 10000
        int32_t state;  // × 1000
    };
    // 0.12349 scales to 1234.9 and must give 1234, not 1235; -0.0009 scales to -0.9 as a state and
    // must give 0, where rounding down would give -1.
    const Case cases[] = {
        {-0.99995f, -9999, -999}, {0.99995f, 9999, 999},  {0.12349f, 1234, 123},        {-0.0009f, -9, 0},
        {1.0f, 10000, 1000},      {-1.0f, -10000, -1000}, {4200.7f, 42007000, 4200700},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KzDataBus::EncodeInput(c.value), c.input) << c.value;
        EXPECT_EQ(KzDataBus::EncodeState(c.value), c.state) << c.value;
    }
    // Decoding only undoes the scale: -0.99995 encoded to -9999 comes back as -0.9999, the cut
    // digits lost.
    EXPECT_FLOAT_EQ(KzDataBus::DecodeInput(-9999), -0.9999f);
    EXPECT_FLOAT_EQ(KzDataBus::DecodeState(-1), -0.001f);
}

TEST(KzDataBus, UnrepresentableValuesAreBounded) {
    // A diverging value must not turn into an undefined conversion: NaN reads 0, overflow the ends.
    EXPECT_EQ(KzDataBus::EncodeState(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(KzDataBus::EncodeState(std::numeric_limits<float>::infinity()), INT32_MAX);
    // Finite input can overflow too: -1e9 × 10000 is -1e13, far below the int32 minimum of about
    // -2.1e9.
    EXPECT_EQ(KzDataBus::EncodeInput(-1e9f), INT32_MIN);
}

}  // namespace
}  // namespace vehicle
