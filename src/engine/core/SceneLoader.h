#pragma once
// SceneLoader: builds object trees from scene and template files (JSON under content/).
//
//   content/Scenes/<Name>.scene.json     { "scene": "Name", "objects": [ node, … ] }
//   content/<Path>.template.json         { "template": "Path", "root": node }
//
// A node (every key optional; keys starting with "//" are comments):
//   { "name": "PauseButton", "tag": "Player", "layer": 5, "active": false,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],   (local)
//     "rect": { "anchor": "top-right", "anchorMin": [..], "anchorMax": [..], "pivot": [..],
//               "anchoredPosition": [..], "sizeDelta": [..] },
//     "components": [ { "class": "Image", "enabled": true, "fields": { "color": [1, 1, 1, 0.5] } } ],
//     "children": [ node, … ],
//     "template": "UI/RoundButton",            the node is an instance of that template …
//     "overrides": { "Image.sprite": "Hud/pause", "Label/Text.text": "暂停",
//                    "Label/GameObject.active": false },   … with values changed in its tree
//     "hook": "level.terrain", "args": { … } } a named C++ function builds the computed part
//
// "rect.anchor" presets set anchorMin, anchorMax and pivot together: top-left, top, top-right,
// left, center, right, bottom-left, bottom, bottom-right, stretch. Field values: see FieldTable.h.
//
// Two passes, inside the engine's deferral of Awake (no Awake or OnEnable runs while loading):
// first the tree is built and every plain value set (templates built in place, hooks run after
// their node's components, children and overrides), then references are resolved and events bound
// (so a reference may point anywhere in the file, forward as well as back). Reference paths are
// searched in the template instance first, then in the file, then in the live scene.
//
// A bad value, an unknown class, field, template, hook or path is one error naming the file and
// the JSON pointer ("Scenes/Menu.scene.json: /objects/2/components/0/fields/speed: Gauge.speed:
// expected a number"); the rest of the file still loads. A file that is not JSON, too large or of
// the wrong shape builds nothing. Every error is logged.

#include "engine/core/FieldTable.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Template;

class SceneLoader {
public:
    /// A named C++ builder for a computed part: gets the node's object (name, pose, components,
    /// children already made) and the node's "args" (null when none). May throw to report an error.
    using Hook = std::function<void(GameObject& object, const Json& args)>;

    struct Limits {
        std::size_t maxFileBytes = 8u << 20;  ///< per file
        std::size_t maxObjects = 200000;      ///< per load, templates included
        int maxDepth = 64;                    ///< of children, templates included
        int maxTemplateNesting = 16;          ///< templates inside templates
    };

    struct Result {
        std::vector<GameObject*> roots;   ///< the objects made at the top
        std::vector<std::string> errors;  ///< "file: pointer: message", in order
        std::size_t objects = 0;          ///< objects made
        bool ok() const { return errors.empty(); }
    };

    /// Builds a scene file's objects into the active scene (content-relative file name).
    static Result LoadScene(std::string_view file);
    /// The same from text; `file` names it in messages (tests, fuzzing).
    static Result LoadSceneText(std::string_view text, std::string_view file);
    /// Builds an instance of a template file's tree ("UI/RoundButton" reads
    /// "UI/RoundButton.template.json") under `parent`. Prefer Resources::Load<Template> and
    /// Instantiate, which come here for template files.
    static Result BuildTemplate(std::string_view path, Transform* parent = nullptr);
    static Result BuildTemplateText(std::string_view text, std::string_view file, Transform* parent = nullptr);

    /// The Template resource of a template file, null when there is no such file or it is not
    /// valid JSON (errors logged). Used by Resources for Load<Template>.
    static std::shared_ptr<Template> LoadTemplateFile(const std::string& path);
    /// True when "Scenes/<name>.scene.json" exists under the content directory.
    static bool HasSceneFile(std::string_view sceneName);
    /// The names of the scene files under content/Scenes.
    static std::vector<std::string> SceneFileNames();

    /// The node of an object tree as a file would hold it: name, tag, layer, active, the local pose
    /// and rect data where they differ from the defaults, every registered component with the
    /// fields that differ from a new one of its class (events are left out: they hold code), and
    /// the children. References are written from the root ("@/Root/A"), resources by path.
    /// For turning a scene built in C++ into a file.
    static Json WriteNode(const GameObject& object);

    /// Runs `build` inside the engine's deferral of Awake, as scene loads and Instantiate do:
    /// Awake and OnEnable of what it makes run once it returns.
    static void WithAwakeDeferred(const std::function<void()>& build);

    static void RegisterHook(const std::string& name, Hook hook);
    static bool HasHook(std::string_view name);
    static Limits& limits();
};

}  // namespace engine
