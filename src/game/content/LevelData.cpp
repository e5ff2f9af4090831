/*
 * Turns the text of a level file into a checked LevelData, writes one back as JSON, and answers
 * questions about the terrain and the road. Parsing first tries a fast path, where Cut lifts the
 * long lists out of the text and ParseLevel reads the shortened rest; if that fails or a cut list
 * goes unused, ParseLevel reads the whole text. Road queries work on the evenly spaced samples
 * that SampleRoad makes from the control points, and RoadAt and NearestSample expect such a sample
 * list.
 */
#include "game/content/LevelData.h"

#include "engine/math/Mathf.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game {

using engine::Mathf;
using engine::Vector3;
using nlohmann::json;

namespace {

constexpr int kMaxGrid = 1024;            // samples per side of a terrain grid
constexpr std::size_t kMaxItems = 20000;  // entries of any one list

// Thrown by the checking helpers below and caught in ParseLevel, which turns it into the error
// text, so it does not reach the caller of Parse.
struct ParseError {
    std::string what;
};

// The finite test is needed for NaN: comparing NaN with the limit is false, so the limit alone
// would let it through. The limit also keeps the later casts from float to int in range.
float InRange(float v, const char* what) {
    if (!std::isfinite(v) || std::fabs(v) > 1e5f) throw ParseError{std::string(what) + " is out of range"};
    return v;
}

float Num(const json& j, const char* what) {
    if (!j.is_number()) throw ParseError{std::string(what) + " is not a number"};
    return InRange(j.get<float>(), what);
}

// The fallback stands in for an absent key alone. A key that is present with a null or a text
// value is an error.
float NumOr(const json& obj, const char* key, float fallback) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : Num(*it, key);
}

Vector3 Vec3(const json& j, const char* what) {
    if (!j.is_array() || j.size() != 3) throw ParseError{std::string(what) + " is not [x, y, z]"};
    return {Num(j[0], what), Num(j[1], what), Num(j[2], what)};
}

// A missing key reads as an empty list, which makes lists optional unless the caller checks for
// emptiness. The size limit is tested before any entry is converted.
const json& List(const json& obj, const char* key) {
    // Static because the function returns a reference, which must outlive the call.
    static const json empty = json::array();
    auto it = obj.find(key);
    if (it == obj.end()) return empty;
    if (!it->is_array()) throw ParseError{std::string(key) + " is not a list"};
    if (it->size() > kMaxItems) throw ParseError{std::string(key) + " has too many entries"};
    return *it;
}

std::string Str(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return {};
    if (!it->is_string()) throw ParseError{std::string(key) + " is not text"};
    return it->get<std::string>();
}

// Expects the array form that PropsJson writes, with the kind first and then five numbers.
std::vector<PlacedProp> ParseProps(const json& list, const char* what) {
    std::vector<PlacedProp> out;
    for (const json& e : list) {
        if (!e.is_array() || e.size() != 6 || !e[0].is_string())
            throw ParseError{std::string(what) + " entry is not [kind, x, y, z, yaw, scale]"};
        out.push_back({e[0].get<std::string>(),
                       {Num(e[1], what), Num(e[2], what), Num(e[3], what)},
                       Num(e[4], what),
                       Num(e[5], what)});
    }
    return out;
}

// Rounds to steps of 1/q: with q = 100, 12.3456 becomes 12.35, and with q = 1 it becomes 12. The
// float is stored as a double, so 12.35 is written out as 12.350000381469727.
json Round(float v, float q = 100.0f) { return std::round(v * q) / q; }
json Vec(const Vector3& v) { return json::array({Round(v.x), Round(v.y), Round(v.z)}); }

json PropsJson(const std::vector<PlacedProp>& props) {
    json a = json::array();
    for (const auto& p : props)
        a.push_back(
            {p.kind, Round(p.position.x), Round(p.position.y), Round(p.position.z), Round(p.yaw, 1), Round(p.scale)});
    return a;
}

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 just shape the tangents. The tangent at p1 is (p2 -
// p0) / 2, the same from both neighbouring segments, so they join without a kink.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// The terrain's heights and the decoration lists are most of a level file (tens of thousands of
// numbers). They are read straight from the text here, each number as the JSON reader reads it (an
// integer as a whole number, any other as a double, then made a float), and the rest of the file
// is left to the JSON reader with empty lists in their place. A list is cut only where its key
// occurs once and everything in it is plain (no escapes, only ASCII text, plain JSON numbers);
// anything else is left to the JSON reader, and should a cut list turn out not to be the one the
// level reads, the caller reads the whole file the ordinary way: the outcome never differs.
class Scan {
public:
    // Keeps a view, not a copy, so the text must outlive the scanner.
    Scan(std::string_view text, std::size_t at) : t_(text), i_(at) {}
    std::size_t at() const { return i_; }
    // Skips white space even when it fails, but steps past the character only on a match.
    bool Take(char c) {
        Ws();
        if (i_ >= t_.size() || t_[i_] != c) return false;
        ++i_;
        return true;
    }
    bool Peek(char c) {
        Ws();
        return i_ < t_.size() && t_[i_] == c;
    }
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool Number(float& out) {
        Ws();
        const std::size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        // At least one digit must follow the optional sign, so "-", "+1" and ".5" are refused as
        // in JSON.
        if (i_ >= t_.size() || t_[i_] < '0' || t_[i_] > '9') return false;
        // A leading zero stands alone. Of "012" just the 0 is read; the caller then finds a 1
        // where a comma or bracket belongs and gives up the cut.
        if (t_[i_] == '0')
            ++i_;
        else
            Digits();
        bool whole = true;
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            if (!Digits()) return false;
            whole = false;
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            if (!Digits()) return false;
            whole = false;
        }
        const char* first = t_.data() + start;
        const char* last = t_.data() + i_;
        // A whole number too big for long long fails here, which leaves its list to the JSON
        // reader.
        if (whole) {
            long long n = 0;
            const auto r = std::from_chars(first, last, n);
            if (r.ec != std::errc() || r.ptr != last) return false;
            out = static_cast<float>(n);
        } else {
            // Going through double matters: reading straight to float could round the last bit
            // differently from the JSON reader.
            double v = 0.0;
            const auto r = std::from_chars(first, last, v);
            if (r.ec != std::errc() || r.ptr != last) return false;
            out = static_cast<float>(v);
        }
        return true;
    }
    // A string of printable ASCII without escapes.
    bool Text(std::string& out) {
        if (!Take('"')) return false;
        const std::size_t start = i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            // Made unsigned so that bytes above 0x7F compare as large values and not as negative
            // ones where char is signed.
            const unsigned char c = static_cast<unsigned char>(t_[i_]);
            if (c < 0x20 || c > 0x7E || c == '\\') return false;
            ++i_;
        }
        // The text ended before the closing quote.
        if (i_ >= t_.size()) return false;
        out.assign(t_.substr(start, i_ - start));
        ++i_;
        return true;
    }

private:
    void Ws() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
    bool Digits() {
        const std::size_t start = i_;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
        // False when no digit was there, which is how "1." and "1e" are refused.
        return i_ > start;
    }
    std::string_view t_;
    std::size_t i_;
};

/// A list's contents in the text: from just after its '[' to its ']'.
struct Span {
    // Both brackets stay outside the span, so removing it leaves "[]" in the text.
    std::size_t from = 0, to = 0;
};

/// Reads the non-empty list under `key` (the key once in the text) with `entry`, one entry at a
/// time; false when there is none such or anything in it is not plain.
template <typename Entry>
bool CutList(std::string_view text, std::string_view key, Span& span, Entry&& entry) {
    const std::size_t at = text.find(key);
    // A second occurrence may be a repeated key or a text value that looks like the key. Either
    // way it is unclear which one counts, so nothing is cut.
    if (at == std::string_view::npos || text.find(key, at + 1) != std::string_view::npos) return false;
    Scan s(text, at + key.size());
    if (!s.Take(':') || !s.Take('[')) return false;
    span.from = s.at();
    // An entry is demanded before any look for the closing bracket, so an empty list fails, and so
    // does one with a comma before its bracket.
    do {
        if (!entry(s)) return false;
    } while (s.Take(','));
    if (!s.Peek(']')) return false;
    // Peek has already skipped white space, so this position is the bracket itself.
    span.to = s.at();
    return true;
}

// The flags, not the sizes, tell which lists may be used: heights can still hold numbers read
// before its cut failed.
struct CutLists {
    std::vector<float> heights;
    std::vector<PlacedProp> decor, props;
    bool cutHeights = false, cutDecor = false, cutProps = false;
};

/// Cuts the lists it can out of `text` into `cuts`; `rest` is the text with them emptied. False
/// when none could be cut.
bool Cut(std::string_view text, std::string& rest, CutLists& cuts) {
    if (text.find("\\u") != std::string_view::npos) return false;  // a key may be spelled with escapes
    std::vector<Span> spans;
    // Shared by the three attempts and copied into the list of spans after a success.
    Span span;
    cuts.heights.reserve(text.size() / 24);  // about what the files hold (a number takes ~19 characters)
    if (CutList(text, "\"heights\"", span, [&](Scan& s) {
            float v = 0;
            if (!s.Number(v)) return false;
            cuts.heights.push_back(v);
            return true;
        })) {
        cuts.cutHeights = true;
        spans.push_back(span);
    }
    // Cuts one list of placed props; decor and props have the same entry form.
    auto props = [&](const char* key, std::vector<PlacedProp>& out, bool& cut) {
        if (CutList(text, key, span, [&](Scan& s) {
                PlacedProp p;
                float v[5];
                // The order here must match ParseProps: kind, x, y, z, yaw, scale.
                if (!s.Take('[') || !s.Text(p.kind)) return false;
                for (float& x : v)
                    if (!s.Take(',') || !s.Number(x)) return false;
                if (!s.Take(']')) return false;
                p.position = {v[0], v[1], v[2]};
                p.yaw = v[3];
                p.scale = v[4];
                out.push_back(std::move(p));
                return true;
            })) {
            cut = true;
            spans.push_back(span);
        } else {
            // Drops the entries read before the failure, since the JSON reader will supply this
            // list.
            out.clear();
        }
    };
    props("\"decor\"", cuts.decor, cuts.cutDecor);
    props("\"props\"", cuts.props, cuts.cutProps);
    if (spans.empty()) return false;
    // The lists were searched for in a fixed order, but the file may hold them in another.
    // ToJson's output has its keys sorted, which puts decor before the terrain's heights.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    rest.clear();
    rest.reserve(text.size());
    std::size_t from = 0;
    for (const Span& sp : spans) {
        // Stepping back would copy text twice, so overlapping spans end the attempt and the whole
        // text is read instead.
        if (sp.from < from) return false;  // overlapping: not lists of the level's own
        // Copies up to and including the opening bracket, and the next copy resumes at the closing
        // one. For example, "decor":[["a",1,2,3,4,5]],"level":7 becomes "decor":[],"level":7.
        rest.append(text.substr(from, sp.from - from));
        from = sp.to;
    }
    rest.append(text.substr(from));
    return true;
}

}  // namespace

// These names are the file format: ToJson writes them and ParseScenery matches against them, so
// changing one makes existing files unreadable.
std::string_view SceneryName(Scenery s) {
    switch (s) {
        case Scenery::Forest: return "forest";
        case Scenery::ForestDirt: return "forestDirt";
        case Scenery::Rock: return "rock";
        case Scenery::Desert: return "desert";
    }
    // Reached just for a value outside the enumeration, such as one made by a cast.
    return "forest";
}

// Compares with SceneryName, so the names are spelled in one place. A new scenery has to be added
// both to that switch and to this list. On failure, out is left as it was.
bool ParseScenery(std::string_view name, Scenery& out) {
    for (Scenery s : {Scenery::Forest, Scenery::ForestDirt, Scenery::Rock, Scenery::Desert})
        if (SceneryName(s) == name) {
            out = s;
            return true;
        }
    return false;
}

// Since right is horizontal, the bank tilts the offset: a positive bank lowers the right side.
// With a bank of 30 and an offset of 2, the point lies about 1.73 to the right and 1 down.
Vector3 RoadSample::Surface(float offset) const {
    const float b = bank * Mathf::Deg2Rad;
    return position + right * (offset * std::cos(b)) - Vector3::up() * (offset * std::sin(b));
}

// Indices outside the grid give the nearest edge value. The grid must have at least one column and
// one row, because clamp needs its upper bound not below its lower.
float LevelData::Height(int i, int j) const {
    i = std::clamp(i, 0, countX - 1);
    j = std::clamp(j, 0, countZ - 1);
    // Heights are stored in rows along x, one row after another along z. With countX = 4, column 1
    // of row 2 is entry 2 * 4 + 1 = 9.
    return heights[static_cast<std::size_t>(j) * countX + i];
}

// Blends the four grid heights around the point, first along x and then along z. Points outside
// the grid are pulled to its edge.
float LevelData::TerrainHeight(float x, float z) const {
    if (countX < 2 || countZ < 2) return 0.0f;
    // The 1.001 keeps the cell index at most countX - 2, so the column after it exists. With five
    // columns, gx stops at 3.999 and the last cell runs from column 3 to 4.
    const float gx = std::clamp((x - originX) / cell, 0.0f, countX - 1.001f);
    const float gz = std::clamp((z - originZ) / cell, 0.0f, countZ - 1.001f);
    // The coordinates are not negative here, so the cast rounds down.
    const int i = static_cast<int>(gx), j = static_cast<int>(gz);
    const float fx = gx - i, fz = gz - j;
    const float a = Mathf::Lerp(Height(i, j), Height(i + 1, j), fx);
    const float b = Mathf::Lerp(Height(i, j + 1), Height(i + 1, j + 1), fx);
    return Mathf::Lerp(a, b, fz);
}

namespace {

/// LevelData::Parse, with lists already read from the text (`cuts`, each used where the file's
/// list reads as empty; `used` tells whether every cut list was).
std::shared_ptr<LevelData> ParseLevel(std::string_view text, CutLists* cuts, bool& used, std::string& error) {
    // Counts the cut lists still waiting to be read: each flag adds one, and using its list takes
    // one off.
    int unused = cuts == nullptr ? 0 : cuts->cutHeights + cuts->cutDecor + cuts->cutProps;
    // The cut list in place of the file's, checked as the file's would be.
    auto props = [&](const json& list, bool cut, std::vector<PlacedProp>& from, const char* what) {
        // If the list in the JSON is not empty, the cut came from some other place in the text, so
        // the JSON's own entries win and the count stays above zero.
        if (!cut || !list.is_array() || !list.empty()) return ParseProps(list, what);
        --unused;
        // Cut checks the form of entries but not their number or range, so the limits of List and
        // Num are applied here.
        if (from.size() > kMaxItems) throw ParseError{std::string(what) + " has too many entries"};
        for (const PlacedProp& p : from)
            for (float v : {p.position.x, p.position.y, p.position.z, p.yaw, p.scale}) InRange(v, what);
        return std::move(from);
    };
    // With exceptions off, malformed text yields a discarded value, which the next test catches.
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto d = std::make_shared<LevelData>();
    try {
        // A missing level number reads as 0, which LoadLevelData then refuses because it accepts
        // numbers from 1 up.
        d->level = static_cast<int>(NumOr(j, "level", 0));
        if (auto seed = j.find("seed"); seed != j.end()) {
            // Negative and fractional seeds fail this test.
            if (!seed->is_number_unsigned()) throw ParseError{"seed is not a whole number"};
            d->seed = seed->get<std::uint32_t>();
        }
        if (!ParseScenery(Str(j, "scenery"), d->scenery)) throw ParseError{"scenery is unknown"};

        // at() throws when the key is missing, and the handler below reports that, so entries read
        // this way are required while those read with find or List are optional.
        const json& t = j.at("terrain");
        const json& origin = t.at("origin");
        if (!origin.is_array() || origin.size() != 2) throw ParseError{"terrain.origin is not [x, z]"};
        d->originX = Num(origin[0], "terrain.origin");
        d->originZ = Num(origin[1], "terrain.origin");
        d->cell = Num(t.at("cell"), "terrain.cell");
        d->countX = static_cast<int>(Num(t.at("countX"), "terrain.countX"));
        d->countZ = static_cast<int>(Num(t.at("countZ"), "terrain.countZ"));
        if (d->cell < 0.25f || d->cell > 64.0f) throw ParseError{"terrain.cell is out of range"};
        // Checked before the heights, because the product of the two counts decides how many
        // numbers are expected: at most 1024 * 1024 = 1,048,576.
        if (d->countX < 2 || d->countZ < 2 || d->countX > kMaxGrid || d->countZ > kMaxGrid)
            throw ParseError{"terrain size is out of range"};
        const json& h = t.at("heights");
        const std::size_t cells = static_cast<std::size_t>(d->countX) * d->countZ;
        // The grid has at least four samples, so an empty list could not be valid by itself; here
        // it can mean that the numbers were cut.
        if (cuts != nullptr && cuts->cutHeights && h.is_array() && h.empty()) {
            // Read from the text before (see Cut): checked as the list would be.
            std::vector<float>* cutHeights = &cuts->heights;
            --unused;
            if (cutHeights->size() != cells) throw ParseError{"terrain.heights does not hold countX x countZ numbers"};
            for (float v : *cutHeights) InRange(v, "terrain.heights");
            d->heights = std::move(*cutHeights);
        } else {
            if (!h.is_array() || h.size() != cells)
                throw ParseError{"terrain.heights does not hold countX x countZ numbers"};
            d->heights.reserve(h.size());
            for (const json& v : h) d->heights.push_back(Num(v, "terrain.heights"));
        }
        // A null entry counts as no water, just like a missing one.
        if (auto w = j.find("water"); w != j.end() && !w->is_null()) {
            d->hasWater = true;
            d->waterLevel = Num(*w, "water");
        }

        const json& r = j.at("road");
        for (const json& p : List(r, "points")) {
            if (!p.is_array() || p.size() != 5) throw ParseError{"road point is not [x, y, z, width, bank]"};
            RoadControlPoint c{{Num(p[0], "road"), Num(p[1], "road"), Num(p[2], "road")},
                               Num(p[3], "road width"),
                               Num(p[4], "road bank")};
            if (c.width < 2.0f || c.width > 40.0f) throw ParseError{"road width is out of range"};
            if (std::fabs(c.bank) > 30.0f) throw ParseError{"road bank is out of range"};
            d->road.push_back(c);
        }
        // SampleRoad needs at least one segment between two points.
        if (d->road.size() < 2) throw ParseError{"road has fewer than two points"};
        d->edgeMaterial = Str(r, "edge");
        d->surfaceMaterial = Str(r, "surface");
        for (const json& p : List(r, "pieces")) {
            if (!p.is_string()) throw ParseError{"road piece name is not text"};
            d->pieces.push_back(p.get<std::string>());
        }
        if (d->pieces.empty()) throw ParseError{"road has no pieces"};
        for (const json& b : List(r, "bumps")) {
            if (!b.is_array() || b.size() != 4) throw ParseError{"bump is not [from, to, height, wavelength]"};
            Bump bump{Num(b[0], "bump"), Num(b[1], "bump"), Num(b[2], "bump"), Num(b[3], "bump")};
            // SampleRoad divides by the wavelength, so zero must not get through.
            if (bump.wavelength < 0.5f) throw ParseError{"bump wavelength is too short"};
            d->bumps.push_back(bump);
        }
        for (const json& b : List(r, "bridges")) {
            if (!b.is_array() || b.size() != 2) throw ParseError{"bridge is not [from, to]"};
            d->bridges.emplace_back(Num(b[0], "bridge"), Num(b[1], "bridge"));
        }
        for (const json& b : List(r, "rails")) {
            if (!b.is_array() || b.size() != 3) throw ParseError{"rail is not [from, to, side]"};
            Rail rail{Num(b[0], "rail"), Num(b[1], "rail"), Num(b[2], "rail")};
            // The side is a sign, exactly 1 or -1, and a stretch of no length is refused.
            if (rail.to <= rail.from || std::fabs(rail.side) != 1.0f)
                throw ParseError{"rail is not a stretch on one side"};
            d->rails.push_back(rail);
        }
        d->start = Num(j.at("start"), "start");
        d->finish = Num(j.at("finish"), "finish");
        if (d->finish <= d->start) throw ParseError{"finish does not lie after the start"};

        for (const json& c : List(j, "coins")) d->coins.push_back(Vec3(c, "coin"));
        for (const json& c : List(j, "ramps")) {
            if (!c.is_array() || c.size() != 3) throw ParseError{"ramp is not [at, length, height]"};
            Ramp ramp{Num(c[0], "ramp"), Num(c[1], "ramp"), Num(c[2], "ramp")};
            // The height must be above zero and at most 5, and the length at least 1.
            if (ramp.length < 1.0f || ramp.height <= 0.0f || ramp.height > 5.0f)
                throw ParseError{"ramp size is out of range"};
            d->ramps.push_back(ramp);
        }
        for (const json& o : List(j, "obstacles")) {
            if (!o.is_object()) throw ParseError{"obstacle is not an object"};
            d->obstacles.push_back(
                {Str(o, "kind"), Vec3(o.at("p"), "obstacle"), NumOr(o, "yaw", 0), o.value("movable", false)});
        }
        for (const json& k : List(j, "kill")) {
            if (!k.is_object()) throw ParseError{"kill zone is not an object"};
            KillZone z{Str(k, "kind"), Vec3(k.at("p"), "kill zone"), Vec3(k.at("size"), "kill zone size"),
                       NumOr(k, "yaw", 0)};
            if (z.size.x <= 0 || z.size.y <= 0 || z.size.z <= 0) throw ParseError{"kill zone size is not positive"};
            d->kill.push_back(z);
        }
        for (const json& l : List(j, "lakes")) {
            if (!l.is_array() || l.size() != 3) throw ParseError{"lake is not [x, z, radius]"};
            d->lakes.push_back({Num(l[0], "lake"), Num(l[1], "lake"), Num(l[2], "lake")});
        }
        for (const json& l : List(j, "rivers")) {
            if (!l.is_array() || l.size() != 5) throw ParseError{"river is not [x, z, yaw, length, width]"};
            d->rivers.push_back(
                {Num(l[0], "river"), Num(l[1], "river"), Num(l[2], "river"), Num(l[3], "river"), Num(l[4], "river")});
        }
        // Without cuts the third argument is not touched; the level's own list is passed merely to
        // have something for the reference to bind to.
        d->decor = props(List(j, "decor"), cuts != nullptr && cuts->cutDecor, cuts ? cuts->decor : d->decor, "decor");
        d->props = props(List(j, "props"), cuts != nullptr && cuts->cutProps, cuts ? cuts->props : d->props, "props");
        for (const json& m : List(j, "movers")) {
            if (!m.is_object()) throw ParseError{"mover is not an object"};
            LevelMover mv{Str(m, "kind"),
                          Vec3(m.at("p"), "mover"),
                          Vec3(m.at("dir"), "mover direction"),
                          Num(m.at("amp"), "mover amplitude"),
                          Num(m.at("freq"), "mover frequency"),
                          Num(m.at("min"), "mover limit"),
                          Num(m.at("max"), "mover limit"),
                          Vec3(m.at("size"), "mover size"),
                          NumOr(m, "yaw", 0)};
            // The direction may have any length in the file and is stored as a unit vector: (0, 0,
            // 2) becomes (0, 0, 1). A near-zero one is refused first, as it cannot be divided by
            // its length.
            const float len = mv.direction.magnitude();
            if (len < 1e-3f) throw ParseError{"mover direction is zero"};
            mv.direction = mv.direction / len;
            // Equal limits are allowed; reversed ones are not.
            if (mv.amplitude < 0 || mv.amplitude > 50 || mv.frequency < 0 || mv.frequency > 5 || mv.min > mv.max)
                throw ParseError{"mover motion is out of range"};
            if (mv.size.x < 0.1f || mv.size.y < 0.1f || mv.size.z < 0.1f || mv.size.x > 20 || mv.size.y > 20 ||
                mv.size.z > 20)
                throw ParseError{"mover size is out of range"};
            d->movers.push_back(mv);
        }
        for (const json& p : List(j, "paths")) {
            if (!p.is_object()) throw ParseError{"path is not an object"};
            LevelPath path{Str(p, "kind"), {}, NumOr(p, "speed", 3), NumOr(p, "start", 0)};
            const json& pts = List(p, "points");
            // A path without a points list also ends here, since List gives an empty one.
            if (pts.size() < 3 || pts.size() > 64) throw ParseError{"path has not 3 to 64 points"};
            for (const json& q : pts) path.points.push_back(Vec3(q, "path point"));
            if (path.speed < 0 || path.speed > 100) throw ParseError{"path speed is out of range"};
            d->paths.push_back(std::move(path));
        }
    } catch (const ParseError& e) {
        // The partly filled level is dropped, so the caller gets either a complete level or null.
        error = e.what;
        return nullptr;
    } catch (const json::exception& e) {
        error = e.what();
        return nullptr;
    }
    // False when some cut list was not asked for or gave way to entries in the JSON. Parse then
    // discards this level and reads the full text.
    used = unused == 0;
    return d;
}

}  // namespace

// A file with an error goes through the ordinary reading too, even when cutting worked.
std::shared_ptr<LevelData> LevelData::Parse(std::string_view text, std::string& error) {
    std::string rest;
    CutLists cuts;
    if (Cut(text, rest, cuts)) {
        bool used = false;
        // The shortened text's error is thrown away; the one reported comes from the full text.
        std::string why;
        if (auto d = ParseLevel(rest, &cuts, used, why); d && used) return d;
    }
    bool used = false;
    // With no cuts, the used flag carries no information and is ignored.
    return ParseLevel(text, nullptr, used, error);
}

// Writes the form that ParseLevel reads, so a change to one needs the matching change in the
// other. Most numbers are rounded to hundredths, so reading the text back gives nearly the same
// level, not an identical one.
std::string LevelData::ToJson() const {
    json j;
    j["level"] = level;
    j["scenery"] = std::string(SceneryName(scenery));
    j["seed"] = seed;
    json h = json::array();
    for (float v : heights) h.push_back(Round(v));
    j["terrain"] = {{"origin", {Round(originX), Round(originZ)}},
                    {"cell", cell},
                    {"countX", countX},
                    {"countZ", countZ},
                    {"heights", std::move(h)}};
    // Left out when there is no water, which the parser reads as none.
    if (hasWater) j["water"] = Round(waterLevel);
    json pts = json::array();
    for (const auto& p : road)
        pts.push_back({Round(p.position.x), Round(p.position.y), Round(p.position.z), Round(p.width), Round(p.bank)});
    json bumpsJ = json::array(), bridgesJ = json::array();
    for (const auto& b : bumps) bumpsJ.push_back({Round(b.from), Round(b.to), Round(b.height), Round(b.wavelength)});
    for (const auto& b : bridges) bridgesJ.push_back({Round(b.first), Round(b.second)});
    json railsJ = json::array();
    // The side goes out unrounded, as the parser tests it for exactly 1 or -1.
    for (const auto& r : rails) railsJ.push_back({Round(r.from), Round(r.to), r.side});
    j["road"] = {{"points", std::move(pts)},  {"edge", edgeMaterial},       {"surface", surfaceMaterial},
                 {"pieces", pieces},          {"bumps", std::move(bumpsJ)}, {"bridges", std::move(bridgesJ)},
                 {"rails", std::move(railsJ)}};
    j["start"] = Round(start);
    j["finish"] = Round(finish);
    json coinsJ = json::array();
    for (const auto& c : coins) coinsJ.push_back(Vec(c));
    j["coins"] = std::move(coinsJ);
    json rampsJ = json::array();
    for (const auto& r : ramps) rampsJ.push_back({Round(r.at), Round(r.length), Round(r.height)});
    j["ramps"] = std::move(rampsJ);
    json obs = json::array();
    for (const auto& o : obstacles)
        obs.push_back({{"kind", o.kind}, {"p", Vec(o.position)}, {"yaw", Round(o.yaw, 1)}, {"movable", o.movable}});
    j["obstacles"] = std::move(obs);
    json killJ = json::array();
    for (const auto& k : kill)
        killJ.push_back({{"kind", k.kind}, {"p", Vec(k.position)}, {"size", Vec(k.size)}, {"yaw", Round(k.yaw, 1)}});
    j["kill"] = std::move(killJ);
    json lakesJ = json::array(), riversJ = json::array();
    for (const auto& l : lakes) lakesJ.push_back({Round(l.x), Round(l.z), Round(l.radius)});
    for (const auto& r : rivers)
        riversJ.push_back({Round(r.x), Round(r.z), Round(r.yaw, 1), Round(r.length), Round(r.width)});
    j["lakes"] = std::move(lakesJ);
    j["rivers"] = std::move(riversJ);
    j["decor"] = PropsJson(decor);
    j["props"] = PropsJson(props);
    // Movers and paths are written when there are some; a missing list reads back as empty.
    // Directions and frequencies keep thousandths because their values are small: 0.7071 is
    // written as about 0.707, and the parser makes the direction a unit vector again.
    if (!movers.empty()) {
        json a = json::array();
        for (const auto& m : movers)
            a.push_back({{"kind", m.kind},
                         {"p", Vec(m.position)},
                         {"dir", json::array({Round(m.direction.x, 1000), Round(m.direction.y, 1000),
                                              Round(m.direction.z, 1000)})},
                         {"amp", Round(m.amplitude)},
                         {"freq", Round(m.frequency, 1000)},
                         {"min", Round(m.min)},
                         {"max", Round(m.max)},
                         {"size", Vec(m.size)},
                         {"yaw", Round(m.yaw, 1)}});
        j["movers"] = std::move(a);
    }
    if (!paths.empty()) {
        json a = json::array();
        for (const auto& p : paths) {
            json pts = json::array();
            for (const auto& q : p.points) pts.push_back(Vec(q));
            a.push_back(
                {{"kind", p.kind}, {"points", std::move(pts)}, {"speed", Round(p.speed)}, {"start", Round(p.start)}});
        }
        j["paths"] = std::move(a);
    }
    return j.dump();
}

std::vector<RoadSample> SampleRoad(const LevelData& level) { return SampleRoad(level.road, level.bumps); }

// Lays a spline through the control points, walks it at steps of kRoadStep, then adds directions
// and finally bumps. Even spacing is what lets RoadAt turn a distance into an index by division.
// Fewer than two points give an empty list.
std::vector<RoadSample> SampleRoad(const std::vector<RoadControlPoint>& pts, const std::vector<Bump>& bumps) {
    std::vector<RoadSample> out;
    const std::size_t n = pts.size();
    if (n < 2) return out;
    // Dense points along the spline, then resampled by arc length.
    struct Dense {
        Vector3 p;
        float width, bank;
    };
    std::vector<Dense> dense;
    // Pieces per segment; ten control points give 9 * 16 + 1 = 145 dense points.
    constexpr int kSub = 16;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // At both ends the missing outer neighbour is replaced by the end point itself.
        const Vector3& p0 = pts[i == 0 ? 0 : i - 1].position;
        const Vector3& p1 = pts[i].position;
        const Vector3& p2 = pts[i + 1].position;
        const Vector3& p3 = pts[std::min(i + 2, n - 1)].position;
        for (int k = 0; k < kSub; ++k) {
            const float t = static_cast<float>(k) / kSub;
            // Width and bank are blended linearly, so they cannot overshoot the control values as
            // a spline could.
            dense.push_back({CatmullRom(p0, p1, p2, p3, t), Mathf::Lerp(pts[i].width, pts[i + 1].width, t),
                             Mathf::Lerp(pts[i].bank, pts[i + 1].bank, t)});
        }
    }
    // Each segment stops at t = 15/16, as its end is the start of the next; the last one has no
    // next, so its end is added here.
    dense.push_back({pts[n - 1].position, pts[n - 1].width, pts[n - 1].bank});

    // travelled is the length up to dense point i, and next is the distance at which the following
    // sample is due.
    float travelled = 0.0f, next = 0.0f;
    for (std::size_t i = 0; i + 1 < dense.size(); ++i) {
        const Vector3 a = dense[i].p, b = dense[i + 1].p;
        const float len = Vector3::Distance(a, b);
        // Several samples may fall on one piece, or none. With travelled = 3, len = 2 and next =
        // 4, the sample sits halfway, at t = 0.5. The length test avoids dividing by zero on
        // repeated points, and the small allowance keeps a sample due right at the end from being
        // lost to rounding.
        while (len > 1e-6f && next <= travelled + len + 1e-4f) {
            const float t = Mathf::Clamp01((next - travelled) / len);
            RoadSample s;
            s.position = Vector3::Lerp(a, b, t);
            s.width = Mathf::Lerp(dense[i].width, dense[i + 1].width, t);
            s.bank = Mathf::Lerp(dense[i].bank, dense[i + 1].bank, t);
            s.distance = next;
            out.push_back(s);
            // Advanced once per sample, so a sample on the joint of two pieces is not made twice.
            // A remainder shorter than a step at the road's end gets no sample.
            next += kRoadStep;
        }
        travelled += len;
    }
    // Directions from the neighbours, horizontal.
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Uses the neighbours on both sides, which smooths the direction; the first and last
        // samples use themselves as the missing neighbour.
        const Vector3 a = out[i == 0 ? 0 : i - 1].position, b = out[std::min(i + 1, out.size() - 1)].position;
        Vector3 f{b.x - a.x, 0.0f, b.z - a.z};
        // Happens when the list has a single sample or the neighbours share the same x and z;
        // normalizing a zero vector would give no usable direction.
        if (f.magnitude() < 1e-6f) f = Vector3::forward();
        out[i].forward = f.normalized();
        // With up along y and forward along z, this gives the x axis.
        out[i].right = Vector3::Cross(Vector3::up(), out[i].forward).normalized();
    }
    // Done last, so distances and directions are those of the road without bumps. Overlapping
    // bumps add up. A bump from 10 with height 0.3 and wavelength 4 adds nothing at 10, 0.3 at 12
    // and nothing again at 14.
    for (auto& s : out)
        for (const Bump& b : bumps)
            if (s.distance >= b.from && s.distance <= b.to)
                s.position.y +=
                    b.height * 0.5f * (1.0f - std::cos(2.0f * Mathf::PI * (s.distance - b.from) / b.wavelength));
    return out;
}

// Blends the two samples around the distance. It relies on sample i lying at i * kRoadStep, so the
// list must come from SampleRoad unchanged.
RoadSample RoadAt(const std::vector<RoadSample>& samples, float distance) {
    if (samples.empty()) return {};
    const float f = Mathf::Clamp(distance / kRoadStep, 0.0f, static_cast<float>(samples.size() - 1));
    const std::size_t i = std::min(static_cast<std::size_t>(f), samples.size() - 1);
    // At or past the end, the last sample is returned whole, with its own distance and not the one
    // asked for.
    if (i + 1 >= samples.size()) return samples.back();
    const float t = f - static_cast<float>(i);
    RoadSample s = samples[i];
    const RoadSample& b = samples[i + 1];
    s.position = Vector3::Lerp(s.position, b.position, t);
    // A blend of two unit vectors is shorter than one unless they are equal, so it is normalized,
    // and right is rebuilt from it to stay perpendicular.
    s.forward = Vector3::Lerp(s.forward, b.forward, t).normalized();
    s.right = Vector3::Cross(Vector3::up(), s.forward).normalized();
    s.width = Mathf::Lerp(s.width, b.width, t);
    s.bank = Mathf::Lerp(s.bank, b.bank, t);
    s.distance = distance;
    return s;
}

// Tests all samples and ignores height, so where a road crosses over itself either level may be
// found. Returns -1 for an empty list.
int NearestSample(const std::vector<RoadSample>& samples, float x, float z, float* horizontalDistance) {
    int best = -1;
    float bestD2 = 0.0f;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float dx = samples[i].position.x - x, dz = samples[i].position.z - z;
        const float d2 = dx * dx + dz * dz;
        // The strict comparison lets the earliest of equally near samples win.
        if (best < 0 || d2 < bestD2) {
            best = static_cast<int>(i);
            bestD2 = d2;
        }
    }
    // The root is taken once at the end, as squared distances order the same way. An empty list
    // gives 0 here, so callers must look at the index before trusting the distance.
    if (horizontalDistance) *horizontalDistance = std::sqrt(bestD2);
    return best;
}

// Built on the first call and kept, so the returned reference stays valid.
const std::vector<std::string>& RoadMarkers() {
    static const std::vector<std::string> markers{"_7_",  "_24_", "_62_", "_45_", "_59_", "_43_",
                                                  "_46_", "_61_", "_49_", "_48_", "_60_", "_44_"};
    return markers;
}

// The underscores on both sides make the number match whole: "a_7_b" contains "_7_", while
// "a_17_b" does not.
bool HasRoadMarker(std::string_view name) {
    for (const auto& m : RoadMarkers())
        if (name.find(m) != std::string_view::npos) return true;
    return false;
}

}  // namespace game
