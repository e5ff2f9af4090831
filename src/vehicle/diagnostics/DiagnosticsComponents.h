#pragma once
// The diagnostics components by class name, for scene files: KzTelemetry, KzForceCones.
//
// KzTelemetry's "style" and "bigStyle" are text styles:
//   { "size": 15, "color": [1, 1, 1, 1], "monospace": true, "shadow": true }

namespace engine {
class ComponentRegistry;
}

namespace vehicle {

void RegisterDiagnosticsComponents(engine::ComponentRegistry& registry);

}  // namespace vehicle
