#pragma once
// SimLogRoute: sends the simulation library's messages (warnings and errors of the drivetrain
// blocks, the solver and the tyres) to the engine's log, so that they show up, and can be
// captured in tests, like every other message of the game.

namespace vehicle {

class SimLogRoute {
public:
    /// Installs the route once per process; later calls do nothing. Every vehicle component
    /// calls it when it is enabled.
    static void Install();
};

}  // namespace vehicle
