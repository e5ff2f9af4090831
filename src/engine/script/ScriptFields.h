#pragma once
// Named fields for scripts: `field TARGET.NAME VALUE` writes one, `expect field TARGET.NAME …`
// reads one as text. A target's components are asked in order; the first that has the field
// answers. Values compare as numbers when both sides are numbers, `true`/`false` as 1/0, else
// as text.

#include "engine/script/ScriptTargets.h"

#include <string>

namespace engine {

class ScriptFields {
public:
    /// Reads `field` of the target as text; false with `problem` set when it cannot.
    static bool Read(const ScriptTarget& target, const std::string& targetName, const std::string& field,
                     std::string& value, std::string& problem);
    /// Writes `field` of the target from text; the problem, or empty when done.
    static std::string Write(const ScriptTarget& target, const std::string& targetName, const std::string& field,
                             const std::string& value);
    /// value OP want, OP one of = < <= > >=.
    static bool Compare(const std::string& value, const std::string& op, const std::string& want);
};

}  // namespace engine
