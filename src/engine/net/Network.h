#pragma once
// Network reachability: whether the device can reach the internet now.
//
// On a desktop the answer comes from the routing table (a default route, IPv4 or IPv6, on an
// interface other than loopback), read at most every two seconds. Three things override it, the
// first that is set winning:
//   1. SetOverride(true/false): the scripted play's "network on|off";
//   2. SetOffline(true): the --offline option;
//   3. SetMode(On/Off): the network setting (--network on|off); Auto asks the routing table.

#include <optional>

namespace engine {

enum class NetworkReachability {
    NotReachable,  ///< No network: nothing is fetched, nothing reported.
    Reachable,     ///< Some route to the internet exists.
};

class Network {
public:
    enum class Mode { Auto, On, Off };

    static NetworkReachability reachability();
    static bool IsReachable() { return reachability() == NetworkReachability::Reachable; }

    /// The network setting (default Auto).
    static void SetMode(Mode mode);
    static Mode mode();
    /// --offline: no network whatever the setting says.
    static void SetOffline(bool offline);
    static bool offline();
    /// Scripted play: force reachable (true) or not (false); nullopt hands back to the above.
    static void SetOverride(std::optional<bool> reachable);
    static std::optional<bool> overrideValue();

    /// What the routing table says (ignores every override); reads /proc/net on Linux.
    static bool DetectDefaultRoute();
    /// Back to Auto, not offline, no override (tests).
    static void Reset();
};

}  // namespace engine
