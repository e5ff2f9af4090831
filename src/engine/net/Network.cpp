/*
 * Decides whether the network counts as reachable from one process-wide state behind a single
 * mutex. The setters only store their value; nothing is worked out until reachability() is called,
 * which weighs the stored values in a fixed order and consults the kernel's routing tables only
 * when none of them settles the answer. The result of that lookup is cached in the same state, so
 * frequent callers do not read /proc/net each time.
 */
#include "engine/net/Network.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace engine {
namespace {

// The mutex guards all the other fields. detected and detectedAt mean something only while
// haveDetected is true.
struct State {
    std::mutex mutex;
    Network::Mode mode = Network::Mode::Auto;
    bool offline = false;
    std::optional<bool> override;
    // Cache of the routing-table answer.
    bool detected = false;
    bool haveDetected = false;
    std::chrono::steady_clock::time_point detectedAt;
};

// A function-local static is built on first use, so this also works when called from another
// file's static initialiser.
State& S() {
    static State s;
    return s;
}

constexpr auto kDetectEvery = std::chrono::seconds(2);

// /proc/net/route: "Iface Destination Gateway Flags ..." with hex fields; a default route has
// destination 00000000 and mask 00000000, and the RTF_UP flag (0x1).
bool Ipv4DefaultRoute() {
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        if (iface == "lo") continue;
        unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
        if (dest == "00000000" && mask == "00000000" && (fl & 0x1u)) return true;
    }
    return false;
}

// /proc/net/ipv6_route: "dest destlen src srclen nexthop metric refcnt use flags iface".
bool Ipv6DefaultRoute() {
    std::ifstream in("/proc/net/ipv6_route");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string dest, destLen, src, srcLen, next, metric, refcnt, use, flags, iface;
        if (!(f >> dest >> destLen >> src >> srcLen >> next >> metric >> refcnt >> use >> flags >> iface)) continue;
        if (iface == "lo" || destLen != "00") continue;
        if (dest != std::string(32, '0')) continue;
        unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
        // A reject route is present but turns packets away, so flags 00000201 (up and reject) do
        // not count as a connection, while 00000001 does.
        const unsigned long kUp = 0x1u, kReject = 0x200u;
        if ((fl & kUp) && !(fl & kReject)) return true;
    }
    return false;
}

}  // namespace

// Takes no lock, which lets reachability() call it while holding the state's mutex; that mutex
// cannot be locked twice by one thread.
bool Network::DetectDefaultRoute() { return Ipv4DefaultRoute() || Ipv6DefaultRoute(); }

NetworkReachability Network::reachability() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    bool reachable;
    // Tests whether an override is set, not its value: an override holding false must still win
    // over the rest.
    if (s.override) {
        reachable = *s.override;
    } else if (s.offline) {
        reachable = false;
    } else if (s.mode != Mode::Auto) {
        reachable = s.mode == Mode::On;
    } else {
        auto now = std::chrono::steady_clock::now();
        // With a lookup at 10.0 s, a call at 11.9 s reuses the answer and one at 12.0 s reads the
        // tables again.
        if (!s.haveDetected || now - s.detectedAt >= kDetectEvery) {
            s.detected = DetectDefaultRoute();
            s.haveDetected = true;
            s.detectedAt = now;
        }
        reachable = s.detected;
    }
    return reachable ? NetworkReachability::Reachable : NetworkReachability::NotReachable;
}

void Network::SetMode(Mode mode) {
    std::lock_guard lock(S().mutex);
    S().mode = mode;
}
Network::Mode Network::mode() {
    std::lock_guard lock(S().mutex);
    return S().mode;
}
void Network::SetOffline(bool offline) {
    std::lock_guard lock(S().mutex);
    S().offline = offline;
}
bool Network::offline() {
    std::lock_guard lock(S().mutex);
    return S().offline;
}
void Network::SetOverride(std::optional<bool> reachable) {
    std::lock_guard lock(S().mutex);
    S().override = reachable;
}
std::optional<bool> Network::overrideValue() {
    std::lock_guard lock(S().mutex);
    return S().override;
}
void Network::Reset() {
    std::lock_guard lock(S().mutex);
    S().mode = Mode::Auto;
    S().offline = false;
    S().override.reset();
    // Makes the next lookup in Auto mode read the tables afresh, however recent the last one was.
    S().haveDetected = false;
}

}  // namespace engine
