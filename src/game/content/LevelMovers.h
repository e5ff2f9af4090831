#pragma once
// The moving things of a level (hook level.movers, the "Movers" child of the level's objects):
//   - "slider" movers: a striped block sliding across one half of the road on a MovableObject
//     (sine in fixed game time, cut at its limits so it rests a moment at each end), a kinematic
//     rigid body tagged "Accident" like the other obstacles, with a warning post at the road edge;
//   - paths: scenery carried round a closed OrvoPath loop at a steady speed (a hot-air balloon,
//     a flock of birds), without colliders.

namespace engine {
class GameObject;
}

namespace game {

struct LevelData;

void BuildMovers(const LevelData& level, engine::GameObject* group);

}  // namespace game
