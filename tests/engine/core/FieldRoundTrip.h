#pragma once
// Every field of every registered class takes back the value it reads: catches getter/setter
// pairs that disagree, enum name lists that miss a value, codecs that refuse their own output.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace coretest {

/// "Class.field: problem" for each field that does not round-trip, on a new component of each
/// addable class (on an inactive object, so no Awake runs).
inline std::vector<std::string> FieldRoundTripProblems() {
    using namespace engine;
    std::vector<std::string> problems;
    const ComponentRegistry& reg = ComponentRegistry::Global();
    GameObject* scratch = GameObject::Create("~roundtrip");
    scratch->SetActive(false);
    for (const std::string& cls : reg.Names()) {
        Component* c = cls == "Transform" ? &scratch->transform() : reg.Add(*scratch, cls);
        if (!c) continue;  // a base class
        for (const Field& f : c->Fields().fields()) {
            if (f.kind == FieldKind::Event || f.readOnly || !f.read || !f.write) continue;
            Json before, after;
            f.read(*c, before);
            FieldContext ctx;
            ctx.self = scratch;
            std::string e = f.write(*c, before, ctx);
            f.read(*c, after);
            if (!e.empty())
                problems.push_back(cls + "." + f.name + ": refuses its own value " + before.dump() + ": " + e);
            else if (before != after)
                problems.push_back(cls + "." + f.name + ": " + before.dump() + " came back as " + after.dump());
            // The text form too, as scripted play writes it.
            auto text = FieldTable::Get(*c, f.name);
            if (std::string te = FieldTable::Set(*c, f.name, text.value_or("")); !te.empty())
                problems.push_back(cls + "." + f.name + ": refuses its own text '" + text.value_or("") + "': " + te);
        }
    }
    Destroy(scratch);
    return problems;
}

}  // namespace coretest
