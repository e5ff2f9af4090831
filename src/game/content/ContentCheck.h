#pragma once
// The content check: loads every resource the game can ask for, as listed in the content index
// "ContentIndex.json", and reports what is missing or malformed.
//
// Index shape: { "resources": [ { "type": "template", "path": "Levels/Level{1..60}",
//                                 "children": ["StartPosition"], "tags": ["Finish"],
//                                 "check": "level" }, ... ] }
// Types: template, material, texture, mesh, audio, sprite, text. A path may hold one range
// "{a..b}" (inclusive). A template is instantiated; "children" are child paths that must exist,
// "tags" tags that some object of the tree must carry, "check" names a registered check for the
// kind of template (e.g. "level"). A material's texture, when it names one, must load too.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

struct ContentProblem {
    std::string type, path, what;  ///< what: "missing" or why it is malformed
};

struct ContentCheckResult {
    int checked = 0;
    std::vector<ContentProblem> problems;
    bool ok() const { return problems.empty(); }
};

/// A check of one kind of template: appends what is wrong with the built tree.
using TemplateCheck =
    std::function<void(engine::GameObject& root, const std::string& path, std::vector<std::string>& problems)>;
/// Registers a named check (the level check "level" is built in; cars add theirs).
void RegisterTemplateCheck(const std::string& name, TemplateCheck check);

/// Expands one "{a..b}" range in a path; a path without one is returned as it is. A malformed
/// range gives an empty list.
std::vector<std::string> ExpandPath(std::string_view pattern);

/// Runs the check against the content directory (needs a current Engine to instantiate
/// templates; every object it makes is destroyed again).
ContentCheckResult CheckContent(const std::string& indexFile = "ContentIndex.json");

}  // namespace game
