#pragma once
// Named fields for scripts, through the components' field tables (engine/core/FieldTable.h):
// `field TARGET.NAME VALUE` writes one, `expect field TARGET.NAME …` reads one as text. A target's
// components are asked in order; the first whose class has the field answers. Values compare as
// numbers when both sides are numbers (flags `true`/`false` as 1/0, enumerations by name or by
// number), else as text.

#include "engine/script/ScriptTargets.h"

#include <string>
#include <vector>

namespace engine {

class ScriptFields {
public:
    /// Reads `field` of the target as text; false with `problem` set when it cannot.
    static bool Read(const ScriptTarget& target, const std::string& targetName, const std::string& field,
                     std::string& value, std::string& problem);
    /// Writes `field` of the target from text; the problem, or empty when done.
    static std::string Write(const ScriptTarget& target, const std::string& targetName, const std::string& field,
                             const std::string& value);
    /// value OP want, OP one of = < <= > >=; an enumeration's name compares with a number as its index.
    static bool Compare(const std::string& value, const std::string& op, const std::string& want,
                        const std::vector<std::string>& enumNames = {});
    /// The value names of an enumeration field (empty for other fields).
    static std::vector<std::string> EnumNames(const ScriptTarget& target, const std::string& field);
};

}  // namespace engine
