// Reachability: the script's override beats --offline, which beats the setting.
#include "engine/net/Network.h"

#include <gtest/gtest.h>

#include <optional>

using engine::Network;

TEST(Network, OverridesApplyInOrderScriptThenOfflineThenSetting) {
    struct Row {
        Network::Mode mode;
        bool offline;
        std::optional<bool> script;
        std::optional<bool> reachable;  // nullopt: whatever the routing table says
    };
    const Row rows[] = {
        {Network::Mode::Auto, false, std::nullopt, std::nullopt},
        {Network::Mode::On, false, std::nullopt, true},
        {Network::Mode::Off, false, std::nullopt, false},
        {Network::Mode::On, true, std::nullopt, false},  // --offline beats the setting
        {Network::Mode::Off, true, true, true},          // the script beats both
        {Network::Mode::On, false, false, false},
    };
    for (const Row& r : rows) {
        Network::Reset();
        Network::SetMode(r.mode);
        Network::SetOffline(r.offline);
        Network::SetOverride(r.script);
        const bool expected = r.reachable ? *r.reachable : Network::DetectDefaultRoute();
        EXPECT_EQ(Network::IsReachable(), expected);
    }
    Network::Reset();
}
