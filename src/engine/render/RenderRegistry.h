#pragma once
// The render components that are enabled on active objects, kept by the components themselves
// (added in OnEnable, removed in OnDisable), so the render system walks exactly what it may draw
// without searching the scene every frame.

#include <algorithm>
#include <vector>

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class LensFlare;
class ParticleEmitter;

class RenderRegistry {
public:
    template <typename T>
    static std::vector<T*>& List() {
        static std::vector<T*> items;
        return items;
    }
    template <typename T>
    static void Add(T* item) {
        auto& v = List<T>();
        if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
    }
    template <typename T>
    static void Remove(T* item) {
        auto& v = List<T>();
        v.erase(std::remove(v.begin(), v.end(), item), v.end());
    }
};

}  // namespace engine
