/*
 * Turns a recipe into a finished level: a winding road, the terrain round it, and the water,
 * hazards, pickups and scenery along it. Run drives the steps in a fixed order, and each one reads
 * what earlier ones left in shared members: the sampled road, its curvature, the cliffs and the
 * level data itself. The road comes first, then the features that claim stretches of it, then
 * water and the height grid, and after that the things that ask the grid for ground height.
 * Placement is mostly by trial: draw a spot, test it against what is already there, and give up
 * after a fixed number of tries. The random draws form one sequence, so adding, removing or
 * reordering a draw changes everything placed after it in the same level.
 */
#include "Generator.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace levelgen {

using engine::Mathf;
using engine::Vector3;
using game::LevelData;
using game::RoadSample;
using game::Scenery;

namespace {

constexpr float kControlStep = 12.0f;  // m between road control points
constexpr float kFlatStart = 30.0f;    // straight and level run-up after the start (m)

// The engine gives the same sequence for a seed on every platform, but the standard leaves the
// distributions' method open, so another standard library may build a different level from the
// same seed.
struct Rng {
    std::mt19937 engine;
    explicit Rng(std::uint32_t seed) : engine(seed) {}
    // Needs a <= b, and the upper bound is normally not reached.
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(engine); }
    // Both ends are included, so callers that pick from a list pass size - 1.
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(engine); }
    bool Chance(float p) { return Uniform(0.0f, 1.0f) < p; }
};

// An S-curve from 0 at e0 to 1 at e1, flat at both ends so that blended ground shows no crease.
// The edges must differ or the division fails. A quarter of the way gives 0.0625 * 2.5 = 0.156,
// and halfway gives 0.5.
float Smooth(float e0, float e1, float x) {
    const float t = Mathf::Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

float Fbm(float x, float z, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0, f = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Mathf::PerlinNoise(x * f + 13.7f * i, z * f + 7.1f * i);
        norm += amp;
        amp *= 0.5f;
        f *= 2.03f;
    }
    return sum / norm;
}

struct Generator {
    // Held by reference, so the recipe must outlive the generator.
    const Recipe& r;
    Rng rng;
    // Taken from the last three decimal digits of the seed and the three before them: 123456 gives
    // 456 * 0.731 and 123 * 0.417. Seeds that differ by a multiple of a million therefore share
    // the same noise and differ only in their random draws.
    float ox, oz;  // noise offsets from the seed
    // Zero until Heights has read the raw ground, and from then on the shift that puts the road's
    // start at y = 0. Natural adds it, so the terrain moves together with the road.
    float heightOffset = 0;
    LevelData d;
    std::vector<RoadSample> samples;
    // Measured once on the road without bumps and kept when Run samples the road again, so an
    // index must mean the same place in both samplings.
    std::vector<float> curvature;  // per sample, 1/m, positive = turning right
    // from and to are distances along the road, side is 1 for right and -1 for left, and depth is
    // the drop below the road surface.
    struct Cliff {
        float from, to;
        int side;
        float depth;
    };
    std::vector<Cliff> cliffs;

    explicit Generator(const Recipe& recipe)
        : r(recipe), rng(recipe.seed), ox(static_cast<float>(recipe.seed % 1000) * 0.731f),
          oz(static_cast<float>((recipe.seed / 1000) % 1000) * 0.417f) {}

    // The ground as nature left it.
    float Natural(float x, float z) const {
        // Subtracting 0.5 centres the noise, so hills go both up and down from the base. The first
        // term has noise cells of about 154 m (1 / 0.0065), and the next adds weaker swells of
        // about 29 m.
        float h = r.hills * (Fbm(x * 0.0065f + ox, z * 0.0065f + oz, 3) - 0.5f) * 2.4f;
        h += r.hills * 0.16f * (Mathf::PerlinNoise(x * 0.035f + oz, z * 0.035f + ox) - 0.5f) * 2.0f;
        if (r.scenery == Scenery::Desert) {
            const float warp = 3.0f * Mathf::PerlinNoise(x * 0.01f + ox, z * 0.01f);
            // Squaring the sine makes two crests per period and keeps the dunes from cutting below
            // the base height; they add 0 to 2.6 m.
            const float wave = std::sin(x * 0.043f + z * 0.018f + warp);
            h += 2.6f * wave * wave;  // rounded dune crests a car can roll over
        } else if (r.scenery == Scenery::Rock) {
            // The folded noise peaks where the noise passes through 0.5, which draws narrow ridge
            // lines instead of round hills.
            h += r.hills * 0.35f *
                 (1.0f - std::fabs(2.0f * Mathf::PerlinNoise(x * 0.012f + ox, z * 0.012f + oz) - 1.0f));
        }
        // A steady rise along z, with climb in percent. A climb of 4 gives 0.047 m per metre of z,
        // which comes to 4 % along a road that makes 85 % of its length in z.
        h += r.climb / 100.0f / 0.85f * z;
        return h + heightOffset;
    }

    // --- road ------------------------------------------------------------------------------

    std::vector<game::RoadControlPoint> Path(std::uint32_t attempt) const {
        // Walks forward in equal steps, turning by a noise value at each one. It uses no random
        // draws, so the number of attempts Run needs does not disturb later placement; attempt
        // only slides along the noise to find another shape. A length of 700 gives ceil(58.3) + 1
        // = 60 points.
        std::vector<game::RoadControlPoint> pts;
        const int n = static_cast<int>(std::ceil(r.length / kControlStep)) + 1;
        float heading = 0.0f;
        Vector3 pos = Vector3::zero();
        const float phase = static_cast<float>(attempt) * 17.3f;
        for (int i = 0; i < n; ++i) {
            pts.push_back({pos, r.width, 0.0f});
            const float s = i * kControlStep;
            float k = 0.0f;
            // No new curvature near either end, which keeps the start straight and lets the
            // heading settle before the finish.
            if (s > kFlatStart && s < r.length - 36.0f) {
                k = r.curviness * 0.11f * (2.0f * Mathf::PerlinNoise(s * 0.0105f + ox + phase, oz) - 1.0f);
                // Limits the noise's share of the turn to a 28 m radius, or 12 / 28 = 0.43 rad per
                // step.
                k = Mathf::Clamp(k, -1.0f / 28.0f, 1.0f / 28.0f);
            }
            // The 4 % pull back towards zero makes the road straighten out along z when the noise
            // is weak, instead of drifting off to one side.
            heading += k * kControlStep - 0.04f * heading;
            // Staying within 75 degrees of the z axis means each step gains at least 12 * cos 75 =
            // 3.1 m in z, so the control points cannot double back or cross.
            heading = Mathf::Clamp(heading, -75.0f * Mathf::Deg2Rad, 75.0f * Mathf::Deg2Rad);
            pos += Vector3{std::sin(heading), 0.0f, std::cos(heading)} * kControlStep;
        }
        return pts;
    }

    // Rejects a road whose bends come too near each other. Points fewer than 40 samples apart are
    // neighbours along the road and are skipped, since they are close by nature; without that gap
    // every road would fail. Testing every second sample cuts the quadratic work to about a
    // quarter.
    static bool FarApart(const std::vector<RoadSample>& s, float clearance) {
        for (std::size_t i = 0; i < s.size(); i += 2)
            for (std::size_t j = i + 40; j < s.size(); j += 2) {
                const float dx = s[i].position.x - s[j].position.x, dz = s[i].position.z - s[j].position.z;
                if (dx * dx + dz * dz < clearance * clearance) return false;
            }
        return true;
    }

    // Lays the road over the natural ground: smooth it, level the start, limit the grade, then
    // shift everything to start at zero. It must run once and before Terrain, because it reads
    // Natural with a zero offset and then sets that offset.
    void Heights(std::vector<game::RoadControlPoint>& pts) {
        std::vector<float> h(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) h[i] = Natural(pts[i].position.x, pts[i].position.z);
        // Each pass replaces an inner point by a weighted mean of itself and its neighbours, so 0,
        // 4, 0 becomes 0, 2, 0. The copy is needed so that a point is not averaged with neighbours
        // already smoothed in this pass. The two end points keep their height.
        for (int pass = 0; pass < 4; ++pass) {
            std::vector<float> s = h;
            for (std::size_t i = 1; i + 1 < h.size(); ++i) s[i] = 0.25f * h[i - 1] + 0.5f * h[i] + 0.25f * h[i + 1];
            h = s;
        }
        // 30 / 12 rounds down to 2, plus 1 is 3, so points 0 to 2 take the height of point 3 at 36
        // m. The min covers roads with fewer points than that.
        const int flat = static_cast<int>(kFlatStart / kControlStep) + 1;
        for (int i = 0; i < flat && i < static_cast<int>(h.size()); ++i) h[i] = h[std::min<int>(flat, h.size() - 1)];
        // Grades the car can climb, with room for the spline and the bumps.
        const float step = 0.85f * r.maxGrade * kControlStep;
        // The forward sweep holds each point within one step of the point before it. With a
        // maxGrade of 0.1 the step is 1.02 m, so heights of 0, 3, 3 become 0, 1.02, 2.04.
        for (int pass = 0; pass < 3; ++pass) {
            for (std::size_t i = 1; i < h.size(); ++i) h[i] = Mathf::Clamp(h[i], h[i - 1] - step, h[i - 1] + step);
            for (std::size_t i = h.size() - 1; i-- > 0;) h[i] = Mathf::Clamp(h[i], h[i + 1] - step, h[i + 1] + step);
            for (int i = 1; i < flat && i < static_cast<int>(h.size()); ++i) h[i] = h[0];
        }
        // The same shift goes to the road and to later calls of Natural, so ground and road still
        // match in height.
        heightOffset = -h[0];
        for (std::size_t i = 0; i < pts.size(); ++i) pts[i].position.y = h[i] - h[0];
    }

    // Tilts the road by how sharply it turns at each control point. The two end points have no
    // neighbour on one side and keep a bank of 0.
    void Banking(std::vector<game::RoadControlPoint>& pts) const {
        for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
            const Vector3 a = pts[i].position - pts[i - 1].position, b = pts[i + 1].position - pts[i].position;
            // The cross and dot products of the two legs, seen from above, give the signed angle
            // between them: from straight ahead along z, a leg towards +x comes out positive.
            const float turn = std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z);  // + = right
            // The angle over the step length is the curvature, so a 28 m radius gives 140 / 28 = 5
            // at a bankScale of 1. The limit of 6 matters for larger scales.
            pts[i].bank = Mathf::Clamp(turn / kControlStep * 140.0f * r.bankScale, -6.0f, 6.0f);
        }
    }

    // Tests whether the stretch from at - before to at + after keeps its distance from everything
    // placed so far and from both ends of the course. A bridge from 200 to 224 blocks 180 to 244,
    // so a ramp asking for 10 before and 50 after cannot sit between 130 and 254. The padding
    // after a ramp is the longest, since cars land there.
    bool Free(float at, float before, float after) const {
        auto clash = [&](float a, float b) { return at + after > a && at - before < b; };
        for (const auto& b : d.bumps)
            if (clash(b.from - 10, b.to + 10)) return false;
        for (const auto& b : d.bridges)
            if (clash(b.first - 20, b.second + 20)) return false;
        for (const auto& rp : d.ramps)
            if (clash(rp.at - 25, rp.at + rp.length + 45)) return false;
        for (const auto& c : cliffs)
            if (clash(c.from - 10, c.to + 10)) return false;
        return at - before > d.start + 40 && at + after < d.finish - 30;
    }

    // The limit is a curvature, so 1 / 90 asks for bends wider than a 90 m radius. The position of
    // s in samples doubles as the index into curvature, which must be filled first. A range that
    // holds no sample passes.
    bool Straight(float from, float to, float limit) const {
        for (const auto& s : samples)
            if (s.distance >= from && s.distance <= to && std::fabs(curvature[&s - samples.data()]) > limit)
                return false;
        return true;
    }

    // Compares heights 6 m apart, moving on 2 m at a time, so a short steep piece is not hidden by
    // the average of a long stretch. A limit of 0.05 allows 0.3 m per window. Ranges shorter than
    // 6 m pass untested.
    bool GentleGrade(float from, float to, float limit) const {
        for (float at = from; at + 6.0f <= to; at += 2.0f)
            if (std::fabs(game::RoadAt(samples, at + 6.0f).position.y - game::RoadAt(samples, at).position.y) >
                limit * 6.0f)
                return false;
        return true;
    }

    // Claims stretches of road for bridges, ramps, cliffs and bumps, in that order. Each kind has
    // to fit round the earlier ones, so the first have the widest choice and bumps get what is
    // left.
    void Features() {
        const float len = samples.back().distance;
        d.start = 8.0f;
        d.finish = len - 12.0f;
        // Places up to count features and stops after 400 draws, so a short or twisty road may get
        // fewer than the recipe asks for. Free runs before accept because it rejects many spots
        // more cheaply than a walk over the samples.
        auto tryPlace = [&](int count, float before, float after, auto&& accept, auto&& place) {
            for (int k = 0, tries = 0; k < count && tries < 400; ++tries) {
                // The range is valid when the road is at least 90 m long: 8 + 40 must not exceed
                // len - 12 - 30.
                const float at = rng.Uniform(d.start + 40, d.finish - 30);
                if (!Free(at, before, after) || !accept(at)) continue;
                place(at);
                ++k;
            }
        };
        // Bridges over rivers: the road straight and level across.
        tryPlace(
            r.bridges, 14, 14, [&](float at) { return Straight(at - 14, at + 14, 1 / 90.0f); },
            [&](float at) { d.bridges.emplace_back(at - 12, at + 12); });
        // The 50 m beyond the ramp's foot must also be straight and nearly level, because a car in
        // the air cannot steer.
        tryPlace(
            r.ramps, 10, 50,
            [&](float at) { return Straight(at - 10, at + 50, 1 / 120.0f) && GentleGrade(at - 10, at + 50, 0.05f); },
            [&](float at) {
                // Higher ramps are longer, which keeps the slope moderate: a height of 1 takes 9
                // m.
                d.ramps.push_back({at, 5.0f + 4.0f * r.rampHeight, r.rampHeight});
            });
        tryPlace(
            r.cliffs, 5, 70, [](float) { return true; },
            [&](float at) {
                // This must come before the rail, which reads the side just drawn from
                // cliffs.back(). The rail reaches 6 m past both ends of the drop.
                cliffs.push_back({at, at + 65, rng.Chance(0.5f) ? 1 : -1, 12.0f + r.hills * 0.3f});
                d.rails.push_back({at - 6, at + 71, static_cast<float>(cliffs.back().side)});
            });
        // Bumps only where the road runs straight and nearly level: a car bouncing over them
        // downhill into a bend would leave the road.
        tryPlace(
            r.bumpStretches, 5, 70,
            [&](float at) { return Straight(at - 5, at + 70, 1 / 70.0f) && GentleGrade(at - 5, at + 70, 0.04f); },
            [&](float at) {
                // A whole number of waves, at least three, so the stretch does not stop in the
                // middle of one. A wavelength of 10 m gives 35 / 10 to 70 / 10, cut down to 3 to 6
                // waves. The wavelength must not be zero when the recipe asks for bumps.
                const int waves = std::max(3, static_cast<int>(rng.Uniform(35, 70) / r.bumpWavelength));
                d.bumps.push_back({at, at + waves * r.bumpWavelength, r.bumpHeight, r.bumpWavelength});
            });
    }

    // --- water, terrain --------------------------------------------------------------------

    float MinRoadHeight() const {
        float m = 1e9f;
        for (const auto& s : samples) m = std::min(m, s.position.y);
        return m;
    }

    // The distance runs to the road samples, which lie on the centre line, so callers add half the
    // road width to the gap they want.
    bool ClearOfRoad(float x, float z, float clearance) const {
        float dist = 0;
        game::NearestSample(samples, x, z, &dist);
        return dist >= clearance;
    }

    // Sets one water level for the whole map and lays out rivers and lakes; Terrain then digs
    // their beds. It has to come after Features, as each bridge gets a river.
    void Water() {
        const float halfW = r.width * 0.5f;
        d.hasWater = r.lakes > 0 || !d.bridges.empty();
        // Below the lowest point of the road, so no part of the road can be under water.
        d.waterLevel = MinRoadHeight() - 4.5f;
        for (const auto& b : d.bridges) {
            const RoadSample s = game::RoadAt(samples, 0.5f * (b.first + b.second));
            // The yaw follows the road's right vector, so the river runs squarely under the
            // bridge. Terrain turns the yaw back into a direction with the matching sine and
            // cosine.
            game::River river{s.position.x, s.position.z, std::atan2(s.right.x, s.right.z) * Mathf::Rad2Deg, 320.0f,
                              12.0f};
            // The river must not meet the road anywhere else.
            const Vector3 dir = s.right;
            bool ok = true;
            for (const auto& o : samples) {
                // Samples within 30 m of the bridge belong to the crossing itself and would
                // otherwise condemn every river.
                if (std::fabs(o.distance - s.distance) < 30) continue;
                const Vector3 p = o.position - s.position;
                // The offset split into parts along the river and across it. A sample is in the
                // way when it lies within the river's half length and also within its width plus
                // half the road and 8 m.
                const float along = p.x * dir.x + p.z * dir.z;
                const float across = std::fabs(p.x * dir.z - p.z * dir.x);
                if (std::fabs(along) < river.length * 0.5f && across < river.width + halfW + 8) ok = false;
            }
            if (!ok) river.length = 60.0f;  // a short creek that ends before it reaches the road again
            d.rivers.push_back(river);
        }
        for (int k = 0, tries = 0; k < r.lakes && tries < 200; ++tries) {
            const RoadSample s = game::RoadAt(samples, rng.Uniform(d.start + 20, d.finish));
            const float radius = rng.Uniform(12, 22);
            const float side = rng.Chance(0.5f) ? 1.0f : -1.0f;
            // The shore starts at least 24 m from the road edge beside this sample. The next test
            // asks for 22 m from the whole road, which mostly turns away lakes that come near
            // another bend.
            const Vector3 c = s.position + s.right * (side * (halfW + radius + rng.Uniform(24, 45)));
            if (!ClearOfRoad(c.x, c.z, radius + halfW + 22)) continue;
            d.lakes.push_back({c.x, c.z, radius});
            ++k;
        }
    }

    // Builds the height grid that Ground, and so nearly all later placement, depends on. Each
    // vertex starts from natural ground, is lowered for water and cliffs, and is then blended into
    // the road by its distance from it.
    void Terrain() {
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        for (const auto& s : samples) {
            minX = std::min(minX, s.position.x);
            maxX = std::max(maxX, s.position.x);
            minZ = std::min(minZ, s.position.z);
            maxZ = std::max(maxZ, s.position.z);
        }
        const float margin = 170.0f;
        minX -= margin;
        maxX += margin;
        minZ -= margin;
        maxZ += margin;
        // Cells are 4 m unless the longer side exceeds 1200 m, and then they grow to keep it near
        // 300 cells: 1500 m gives 5 m cells.
        d.cell = std::max(4.0f, std::ceil(std::max(maxX - minX, maxZ - minZ) / 300.0f));
        // The origin snaps down to a multiple of the cell, and the counts include the closing row
        // of vertices. From -170 to 170 with 4 m cells the origin is -172, and ceil(342 / 4) + 1 =
        // 87 vertices end at 172.
        d.originX = std::floor(minX / d.cell) * d.cell;
        d.originZ = std::floor(minZ / d.cell) * d.cell;
        d.countX = static_cast<int>(std::ceil((maxX - d.originX) / d.cell)) + 1;
        d.countZ = static_cast<int>(std::ceil((maxZ - d.originZ) / d.cell)) + 1;
        // The cast comes before the product so it is computed in the wider type. Rows run along x,
        // matching the index used at the end of the loop.
        d.heights.assign(static_cast<std::size_t>(d.countX) * d.countZ, 0.0f);

        const float halfW = r.width * 0.5f;
        // A cell's diagonal is 1.41 cells, so the corners of a cell that overlaps the road edge
        // fall within 1.5 cells of it and keep road height. A smaller margin would let a sloping
        // cell cut up through the road.
        const float inner = halfW + 1.5f * d.cell;
        const float rise = r.scenery == Scenery::Desert ? 14.0f : 26.0f;
        for (int j = 0; j < d.countZ; ++j)
            for (int i = 0; i < d.countX; ++i) {
                const float x = d.originX + i * d.cell, z = d.originZ + j * d.cell;
                float dist = 0;
                const int ni = game::NearestSample(samples, x, z, &dist);
                const RoadSample& s = samples[ni];
                // Lifts the distant land to close off the view: nothing up to 70 m from the road,
                // half the rise at 140 m, and all of it from 210 m.
                float nat = Natural(x, z) + rise * Smooth(70, 210, dist);
                for (const auto& l : d.lakes) {
                    const float dl = std::hypot(x - l.x, z - l.z);
                    // The bowl reaches 2.5 m below the water and joins the old ground at 1.35
                    // radii; a lake of radius 20 is at full depth within 11 m and ends at 27 m.
                    // The min ensures that digging only lowers ground, also where it already lies
                    // below the lake bed.
                    nat = std::min(
                        nat, Mathf::Lerp(d.waterLevel - 2.5f, nat, Smooth(l.radius * 0.55f, l.radius * 1.35f, dl)));
                }
                for (const auto& rv : d.rivers) {
                    const float yaw = rv.yaw * Mathf::Deg2Rad;
                    const float dx = x - rv.x, dz = z - rv.z;
                    const float along = dx * std::sin(yaw) + dz * std::cos(yaw);
                    const float across = std::fabs(dx * std::cos(yaw) - dz * std::sin(yaw));
                    // The bed fades out over the last tenth of the length at each end, 128 to 160
                    // m from the centre for a 320 m river, so it does not stop at a wall.
                    const float fade = 1.0f - Smooth(rv.length * 0.4f, rv.length * 0.5f, std::fabs(along));
                    const float bed =
                        Mathf::Lerp(d.waterLevel - 2.5f, nat, Smooth(rv.width * 0.35f, rv.width * 0.8f, across));
                    nat = std::min(nat, Mathf::Lerp(nat, bed, fade));
                }
                // Signed sideways offset from the road with heights left out, positive to the
                // right. Its sign tells which side a vertex is on, which the cliffs need.
                const float lateral = Vector3::Dot(Vector3{x, 0, z} - Vector3{s.position.x, 0, s.position.z}, s.right);
                // Beyond the edge the clamp holds the height of the edge itself; otherwise a
                // banked road's tilt would carry on outwards and raise or sink the ground far
                // away.
                const float roadH = s.Surface(Mathf::Clamp(lateral, -halfW, halfW)).y;
                bool cliff = false;
                for (const auto& c : cliffs) {
                    // A product of zero or less means the vertex is on the other side of the road
                    // from the drop.
                    if (s.distance < c.from || s.distance > c.to || lateral * c.side <= 0) continue;
                    // Grows over the first 12 m and shrinks over the last 12, so the cliff runs
                    // out into normal ground. The steep edge below is used only where this passes
                    // a half.
                    const float fade =
                        Smooth(c.from, c.from + 12, s.distance) * (1 - Smooth(c.to - 12, c.to, s.distance));
                    nat = std::min(nat, Mathf::Lerp(nat, roadH - c.depth, fade));
                    cliff = fade > 0.5f;
                }
                float h;
                bool onBridge = false;
                for (const auto& b : d.bridges)
                    if (s.distance > b.first - 2 && s.distance < b.second + 2) onBridge = true;
                if (onBridge) {
                    // Ground under and beside a bridge stays at least 1.5 m below the deck, and
                    // lower where the river bed is, instead of being drawn up to the road.
                    h = std::min(nat, roadH - 1.5f);
                } else {
                    // The greater the height difference, the wider the slope: 10 m takes 23 m, and
                    // the cap of 40 applies from about 23 m. A cliff drops within 1.2 cells, about
                    // as steep as the grid can show.
                    const float blend = cliff ? d.cell * 1.2f : std::min(40.0f, 10.0f + 1.3f * std::fabs(nat - roadH));
                    // Ground beneath the road sits 0.35 m lower so that it does not show through
                    // the surface.
                    h = Mathf::Lerp(roadH - 0.35f, nat, Smooth(inner, inner + blend, dist));
                }
                d.heights[static_cast<std::size_t>(j) * d.countX + i] = h;
            }
    }

    // --- things on and beside the road ------------------------------------------------------

    float Ground(float x, float z) const { return d.TerrainHeight(x, z); }

    // Any ground near or below the water level counts, not just lakes and rivers, because the
    // level is one height for the whole map. The 0.4 m keeps things off the shoreline.
    bool Wet(float x, float z) const { return d.hasWater && Ground(x, z) < d.waterLevel + 0.4f; }

    // Spreads groups of four coins evenly and hangs three more behind each ramp. There are no
    // random draws here, so changing the number of coins leaves later placement as it was.
    void Coins() {
        const int groups = r.coinGroups;
        for (int g = 0; g < groups; ++g) {
            // Each group starts at the middle of its share of the course. With start 8, finish 688
            // and 5 groups, the shares are 124 m and the first groups start at 100 and 224.
            const float at = d.start + 30 + (d.finish - d.start - 60) * (g + 0.5f) / groups;
            const float lateral = 0.9f * std::sin(g * 1.7f);
            for (int c = 0; c < 4; ++c) {
                const RoadSample s = game::RoadAt(samples, at + c * 4.0f);
                d.coins.push_back(s.Surface(lateral) + Vector3{0, 0.9f, 0});
            }
        }
        for (const auto& rp : d.ramps)
            for (int c = 0; c < 3; ++c) {
                const RoadSample s = game::RoadAt(samples, rp.at + rp.length + 3.0f + c * 3.5f);
                // Follows the fall of a jump: behind a ramp of height 1 the coins hang 2.1, 1.8
                // and 1.5 m above the road, at 3, 6.5 and 10 m past its end.
                d.coins.push_back(s.position + Vector3{0, 0.9f + rp.height * (1.2f - 0.3f * c), 0});
            }
    }

    // Builds a whole group with its footprints first and adds it only if the road stays passable,
    // so a group is never cut in half. Movers reads the result when it looks for room.
    void Obstacles() {
        const float halfW = r.width * 0.5f;
        std::vector<std::string> still, movable;
        switch (r.scenery) {
            case Scenery::Forest:
                still = {"barrier", "log"};
                movable = {"crate", "barrel"};
                break;
            case Scenery::ForestDirt:
                still = {"log", "rock"};
                movable = {"crate", "barrel"};
                break;
            case Scenery::Rock:
                still = {"rock", "barrier"};
                movable = {"crate"};
                break;
            case Scenery::Desert:
                still = {"rock", "tyres"};
                movable = {"barrel", "crate"};
                break;
        }
        // This level gets barriers at even spacing on alternating sides instead of random groups,
        // and it skips the test for a free lane.
        const bool slalom = r.level == 57;
        std::vector<Footprint> taken;
        std::vector<game::LevelObstacle> group;
        std::vector<Footprint> groupPrints;
        for (int k = 0, tries = 0; k < r.obstacles && tries < 800; ++tries) {
            const float at = slalom ? d.start + 40 + k * (d.finish - d.start - 80) / std::max(1, r.obstacles)
                                    : rng.Uniform(d.start + 45, d.finish - 35);
            bool clear = true;
            for (const auto& b : d.bridges)
                if (at > b.first - 12 && at < b.second + 8) clear = false;
            for (const auto& rp : d.ramps)
                if (at > rp.at - 15 && at < rp.at + rp.length + 30) clear = false;
            if (!clear) continue;
            const RoadSample s = game::RoadAt(samples, at);
            const float yaw = std::atan2(s.forward.x, s.forward.z) * Mathf::Rad2Deg;
            group.clear();
            groupPrints.clear();
            if (slalom || rng.Chance(0.55f)) {
                // Fixed ones stand at the edge and leave the middle of the road free.
                const float side = slalom ? (k % 2 == 0 ? 1.0f : -1.0f) : (rng.Chance(0.5f) ? 1.0f : -1.0f);
                const std::string kind = slalom ? "barrier" : still[rng.Int(0, static_cast<int>(still.size()) - 1)];
                // How far the centre stands in from the road edge, so the obstacle is on the road
                // and not beside it.
                const float reach = kind == "log" ? 0.5f : 0.6f;
                const Vector3 p = s.Surface(side * (halfW - reach));
                group.push_back({kind, p, yaw + (kind == "rock" ? rng.Uniform(0, 360) : 0.0f), false});
                groupPrints.push_back(FootprintOf(kind, at, side * (halfW - reach)));
            } else {
                const std::string kind = movable[rng.Int(0, static_cast<int>(movable.size()) - 1)];
                const float lateral = rng.Uniform(-halfW + 1.0f, halfW - 1.0f);
                const int count = rng.Int(1, 3);
                for (int c = 0; c < count; ++c) {
                    const RoadSample sc = game::RoadAt(samples, at + c * 1.3f);
                    // Neighbours alternate 0.6 m to the left and right of the drawn line, which
                    // gives a staggered row with 1.3 m between them along the road.
                    const float lc = lateral + (c % 2) * 1.2f - 0.6f;
                    group.push_back({kind, sc.Surface(lc), yaw + rng.Uniform(-20, 20), true});
                    groupPrints.push_back(FootprintOf(kind, at + c * 1.3f, lc));
                }
            }
            // Whatever stands here, a careful driver must find a way past without touching it.
            if (!slalom && !LeavesAWay(taken, groupPrints, halfW)) continue;
            // Both lists grow only here, so a rejected group leaves no trace, though its random
            // draws are spent.
            d.obstacles.insert(d.obstacles.end(), group.begin(), group.end());
            taken.insert(taken.end(), groupPrints.begin(), groupPrints.end());
            ++k;
        }
    }

    // Where an obstacle stands on the road: along it (m from the start) and across it (m from the
    // centre line, right positive), as far as its collider reaches.
    struct Footprint {
        float from, to, left, right;
    };

    static Footprint FootprintOf(const std::string& kind, float along, float lateral) {
        // Kinds not named below keep this size. A 1 m square turned by 20 degrees reaches 0.5 *
        // (0.94 + 0.34) = 0.64 m from its centre.
        float halfAlong = 0.65f, halfAcross = 0.65f;  // a crate turned by up to 20 degrees
        if (kind == "log") {
            halfAlong = 2.0f;
            halfAcross = 0.3f;
        } else if (kind == "barrier") {
            halfAlong = 1.0f;
            halfAcross = 0.25f;
        } else if (kind == "barrel") {
            halfAlong = halfAcross = 0.5f;
        } else if (kind == "tyres") {
            halfAlong = halfAcross = 0.45f;
        } else if (kind == "rock") {
            halfAlong = halfAcross = 0.6f;
        }
        return {along - halfAlong, along + halfAlong, lateral - halfAcross, lateral + halfAcross};
    }

    // True when, with the new footprints added, every stretch of road near them still has a lane
    // wide enough for a car and a margin on both sides. Obstacles a little apart along the road
    // count as side by side: a car is several metres long and cannot weave between them.
    static bool LeavesAWay(const std::vector<Footprint>& taken, const std::vector<Footprint>& added, float halfW) {
        constexpr float kLane = 3.5f;   // car width and a margin each side (m)
        constexpr float kReach = 4.0f;  // along the road, closer than this counts as side by side
        // The new group must hold at least one footprint; Obstacles adds one to three.
        float from = added.front().from, to = added.front().to;
        for (const Footprint& f : added) {
            from = std::min(from, f.from);
            to = std::max(to, f.to);
        }
        std::vector<std::pair<float, float>> spans;
        for (const auto* list : {&taken, &added})
            for (const Footprint& f : *list)
                if (f.to > from - kReach && f.from < to + kReach) spans.emplace_back(f.left, f.right);
        // Sorting by left edge lets a single sweep across the road find the gaps.
        std::sort(spans.begin(), spans.end());
        float edge = -halfW, widest = 0.0f;
        for (const auto& [left, right] : spans) {
            // With halfW 4, a barrier over -3.65 to -3.15 and a crate over -0.15 to 1.15, the gaps
            // are 0.35, 3.0 and 2.85 m. None reaches 3.5, so the crate is refused. Taking the max
            // for edge handles a span that lies inside an earlier, wider one.
            widest = std::max(widest, left - edge);
            edge = std::max(edge, right);
        }
        widest = std::max(widest, halfW - edge);
        return widest >= kLane;
    }

    // Moving things, from their own random numbers so that the rest of a level stays as it was:
    // sliding blocks on the road of a few later levels, a balloon or a flock of birds on a loop in
    // the sky of others.
    void Movers() {
        // Pairs of level and number of sliders. No level stands in two of these three lists, so
        // each gets one sort of mover at most.
        static const int kSliders[][2] = {{36, 1}, {40, 1}, {44, 2}, {47, 2}, {50, 2}};
        static const int kBalloons[] = {3, 9, 15, 21, 27, 33, 39, 45, 52, 56};
        static const int kBirds[] = {2, 6, 11, 17, 24, 31, 37, 43, 49, 54, 59};
        Rng mr(r.seed * 2654435761u + 977u);
        for (const auto& [level, count] : kSliders)
            if (level == r.level) Sliders(mr, count);
        for (int level : kBalloons)
            if (level == r.level) SkyLoop(mr, "balloon");
        for (int level : kBirds)
            if (level == r.level) SkyLoop(mr, "birds");
    }

    // A place for a slider: a straight, level stretch off bridges and ramps, clear of obstacles
    // and coins.
    bool SliderPlace(float at) const {
        for (const auto& b : d.bridges)
            if (at > b.first - 20 && at < b.second + 20) return false;
        for (const auto& rp : d.ramps)
            if (at > rp.at - 30 && at < rp.at + rp.length + 35) return false;
        for (const auto& m : d.movers)
            if (Vector3::Distance(m.position, game::RoadAt(samples, at).position) < 60) return false;
        // Turns the distance into a sample index, relying on samples that are kRoadStep apart. The
        // window covers eight samples either way, and the test on i keeps the unsigned subtraction
        // from wrapping near the start.
        const std::size_t i = static_cast<std::size_t>(at / game::kRoadStep);
        for (std::size_t k = i > 8 ? i - 8 : 0; k < std::min({samples.size(), curvature.size(), i + 9}); ++k)
            if (std::fabs(curvature[k]) > 0.007f || std::fabs(samples[k].bank) > 4.0f) return false;
        const RoadSample s = game::RoadAt(samples, at);
        const RoadSample a = game::RoadAt(samples, at - 10), b = game::RoadAt(samples, at + 10);
        if (std::fabs(b.position.y - a.position.y) > 1.6f) return false;  // steeper than 8 %
        for (const auto& o : d.obstacles)
            if (Vector3::Distance(o.position, s.position) < 16) return false;
        for (const auto& c : d.coins)
            if (Vector3::Distance(c, s.position) < 7) return false;
        return true;
    }

    // The block slides across one half of the road: from 1.6 m off the centre line (so a car on
    // the other half always passes) to just beyond the road edge, resting a moment at each end.
    void Sliders(Rng& mr, int count) {
        const Vector3 size{2.4f, 1.2f, 1.2f};
        for (int k = 0, tries = 0; k < count && tries < 400; ++tries) {
            // Valid for roads of at least 180 m, as 8 + 90 must not exceed len - 12 - 70.
            const float at = mr.Uniform(d.start + 90, d.finish - 70);
            if (!SliderPlace(at)) continue;
            const RoadSample s = game::RoadAt(samples, at);
            const float side = mr.Chance(0.5f) ? 1.0f : -1.0f;
            // On an 8 m road the centre travels from 1.6 + 1.2 = 2.8 to 4 + 1.2 + 0.5 = 5.7 m off
            // the centre line, so mid is 4.25 and half is 1.45.
            const float inner = 1.6f + size.x * 0.5f, outer = s.width * 0.5f + size.x * 0.5f + 0.5f;
            const float mid = (inner + outer) * 0.5f, half = (outer - inner) * 0.5f;
            game::LevelMover m;
            m.kind = "slider";
            m.position = s.Surface(side * mid);
            // Points away from the centre line on either side, so max is the outer end and min the
            // inner one for both.
            m.direction = s.right * side;
            // The swing is larger than the limits that follow; the part cut off by min and max is
            // the rest at each end.
            m.amplitude = half * 1.3f;
            m.min = -half;
            m.max = half;
            m.frequency = mr.Uniform(0.12f, 0.17f);
            m.size = size;
            m.yaw = std::atan2(s.forward.x, s.forward.z) * Mathf::Rad2Deg;
            d.movers.push_back(m);
            ++k;
        }
    }

    // A loop in the sky beside the road, somewhere a driver sees it ahead.
    void SkyLoop(Rng& mr, const char* kind) {
        const bool birds = std::string(kind) == "birds";
        // Within the first 60 % of the course. The max keeps the range from turning inside out on
        // a short road.
        const float at = mr.Uniform(d.start + 60, std::max(d.start + 61, d.finish * 0.6f));
        const RoadSample s = game::RoadAt(samples, at);
        const float side = mr.Chance(0.5f) ? 1.0f : -1.0f;
        const Vector3 centre = s.position +
                               s.right * (side * mr.Uniform(birds ? 30.0f : 55.0f, birds ? 45.0f : 80.0f)) +
                               s.forward * mr.Uniform(20.0f, 60.0f);
        const float rx = birds ? mr.Uniform(22, 32) : mr.Uniform(35, 55), rz = rx * mr.Uniform(0.6f, 0.9f);
        const float lift = birds ? mr.Uniform(16, 24) : mr.Uniform(32, 46);
        game::LevelPath p;
        p.kind = kind;
        const int n = 8;
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * Mathf::PI * static_cast<float>(i) / n;
            Vector3 q = centre + s.right * (std::cos(a) * rx) + s.forward * (std::sin(a) * rz);
            // The height is taken above the ground at each point, so the loop clears hills it
            // passes over. Over the eight points the last term runs 0, 1, 0, -1 twice, giving two
            // gentle rises per round.
            q.y = d.TerrainHeight(q.x, q.z) + lift + (birds ? 2.0f : 4.0f) * std::sin(a * 2.0f);
            p.points.push_back(q);
        }
        p.speed = birds ? mr.Uniform(8, 11) : mr.Uniform(2.0f, 3.0f);
        p.start = mr.Uniform(0, 100);
        d.paths.push_back(std::move(p));
    }

    // Adds the volumes for water, cliff feet and falling out of the world. It needs the finished
    // height grid for the lowest one.
    void KillZones() {
        const float halfW = r.width * 0.5f;
        for (const auto& l : d.lakes)
            d.kill.push_back({"water", {l.x, d.waterLevel - 1.6f, l.z}, {l.radius * 1.5f, 3.6f, l.radius * 1.5f}, 0});
        for (const auto& rv : d.rivers)
            d.kill.push_back(
                {"water", {rv.x, d.waterLevel - 1.6f, rv.z}, {rv.width * 0.9f, 3.6f, rv.length * 0.9f}, rv.yaw});
        for (const auto& c : cliffs)
            for (float at = c.from + 6; at < c.to - 4; at += 18) {
                const RoadSample s = game::RoadAt(samples, at);
                Vector3 p = s.Surface(c.side * (halfW + 16.0f));
                p = s.Surface(c.side * (halfW + 32.0f));
                p.y = s.position.y - c.depth + 2.5f;
                d.kill.push_back(
                    {"cliff", p, {50.0f, 7.0f, 20.0f}, std::atan2(s.forward.x, s.forward.z) * Mathf::Rad2Deg});
            }
        // The void lies 30 m below the lowest ground, so no valley reaches it, and is 400 m longer
        // than the grid in both directions to catch what leaves over the edge.
        float minH = 1e9f;
        for (float h : d.heights) minH = std::min(minH, h);
        const float w = d.countX * d.cell, dz = d.countZ * d.cell;
        d.kill.push_back(
            {"void", {d.originX + w * 0.5f, minH - 30.0f, d.originZ + dz * 0.5f}, {w + 400, 20, dz + 400}, 0});
    }

    // Strews each kind beside the road, denser near it, and tests every single prop against road,
    // water and slope. Kinds draw from the same sequence, so changing one entry also moves those
    // after it.
    void Scatter(const std::vector<std::pair<std::string, int>>& kinds, std::vector<game::PlacedProp>& out) {
        const float halfW = r.width * 0.5f;
        const float maxDist = 160.0f;
        for (const auto& [kind, wanted] : kinds) {
            const bool tall = kind == "pine" || kind == "tree" || kind == "cactus" || kind == "boulder";
            const bool clumps = kind == "pine" || kind == "tree" || kind == "grass" || kind == "bush";
            // Counts follow the road length within limits: 300 at a density of 1 stays 300 for 700
            // m, falls to no less than 255 on short roads and rises to no more than 420 on long
            // ones.
            const int count = static_cast<int>(wanted * r.propDensity * std::clamp(r.length / 700.0f, 0.85f, 1.4f));
            for (int k = 0, tries = 0; k < count && tries < count * 20; ++tries) {
                const RoadSample s = game::RoadAt(samples, rng.Uniform(-20, samples.back().distance + 20));
                const float side = rng.Chance(0.5f) ? 1.0f : -1.0f;
                // An exponential spread with a 30 m scale: a draw of 0.5 lands about 21 m beyond
                // the minimum. Keeping the draw to 0.999 avoids the logarithm of zero, and the min
                // pulls the far tail in to 160 m.
                const float off =
                    halfW + (tall ? 7.0f : 3.5f) + std::min(maxDist, -std::log(1.0f - rng.Uniform(0, 0.999f)) * 30.0f);
                Vector3 c = s.position + s.right * (side * off) + s.forward * rng.Uniform(-10, 10);
                const int members = clumps ? rng.Int(2, 6) : 1;
                for (int m = 0; m < members && k < count; ++m) {
                    // The first member stays at the centre of the clump, yet its two offsets are
                    // still drawn.
                    const Vector3 p = c + Vector3{rng.Uniform(-6, 6), 0, rng.Uniform(-6, 6)} * (m == 0 ? 0.0f : 1.0f);
                    // Tested per member, because the offsets and nearby bends can bring a prop
                    // back onto the road.
                    if (!ClearOfRoad(p.x, p.z, halfW + (tall ? 6.0f : 3.0f)) || Wet(p.x, p.z)) continue;
                    const float gx = Ground(p.x + 1, p.z) - Ground(p.x - 1, p.z),
                                gz = Ground(p.x, p.z + 1) - Ground(p.x, p.z - 1);
                    // Height differences over 2 m in x and z, halved to a slope; 0.7 is about 35
                    // degrees. Plants that stand tall are refused there, while boulders may lie on
                    // steeper ground.
                    const float slope = std::hypot(gx, gz) * 0.5f;
                    if (tall && kind != "boulder" && slope > 0.7f) continue;
                    out.push_back(
                        {kind, {p.x, Ground(p.x, p.z) - 0.15f, p.z}, rng.Uniform(0, 360), rng.Uniform(0.75f, 1.35f)});
                    ++k;
                }
            }
        }
    }

    void Decor() {
        switch (r.scenery) {
            case Scenery::Forest:
            case Scenery::ForestDirt:
                Scatter({{"pine", 300}, {"tree", 160}, {"bush", 200}, {"grass", 520}, {"rock", 70}, {"flowers", 160}},
                        d.decor);
                break;
            case Scenery::Rock:
                Scatter({{"boulder", 120}, {"rock", 200}, {"drygrass", 420}, {"pine", 110}, {"bush", 70}}, d.decor);
                break;
            case Scenery::Desert:
                Scatter({{"cactus", 170}, {"rock", 130}, {"drybush", 260}, {"boulder", 40}}, d.decor);
                break;
        }
        // Rocks strewn along the cliff edges.
        for (const auto& c : cliffs)
            for (float at = c.from; at < c.to; at += 7) {
                const RoadSample s = game::RoadAt(samples, at);
                // These stand 2.5 to 4.5 m beyond the road edge and come on top of the counts
                // above; a 65 m cliff gets ten.
                const Vector3 p = s.Surface(c.side * (r.width * 0.5f + 2.5f + rng.Uniform(0, 2)));
                d.decor.push_back(
                    {"rock", {p.x, Ground(p.x, p.z) - 0.2f, p.z}, rng.Uniform(0, 360), rng.Uniform(0.5f, 1.0f)});
            }
    }

    // Places roadside objects that follow the road's direction: bend signs, the gate and flags,
    // fences and a few loose items.
    void Props() {
        const float halfW = r.width * 0.5f;
        auto yawOf = [](const RoadSample& s) { return std::atan2(s.forward.x, s.forward.z) * Mathf::Rad2Deg; };
        auto put = [&](const char* kind, const RoadSample& s, float lateral, float yaw, float scale = 1.0f) {
            Vector3 p = s.Surface(lateral);
            // Where the ground drops away beside the road, the object stays near road height
            // instead of sinking with it.
            p.y = std::max(Ground(p.x, p.z), s.position.y - 0.4f) - 0.05f;
            d.props.push_back({kind, p, yaw, scale});
        };
        // Chevron boards on the outside of sharp bends, facing the driver.
        float lastSign = -100;
        // Signs come at least 24 m apart, and the starting value of -100 lets the first bend have
        // one at once. A right-hand bend has its outside on the left, hence the negative offset.
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const RoadSample& s = samples[i];
            if (std::fabs(curvature[i]) < 1 / 55.0f || s.distance - lastSign < 24 || s.distance < d.start + 20)
                continue;
            bool onBridge = false;
            for (const auto& b : d.bridges)
                if (s.distance > b.first - 4 && s.distance < b.second + 4) onBridge = true;
            if (onBridge) continue;
            const bool right = curvature[i] > 0;
            put(right ? "chevronR" : "chevronL", s, (right ? -1.0f : 1.0f) * (halfW + 2.0f), yawOf(s));
            lastSign = s.distance;
        }
        // Start gate, flags at start and finish.
        const RoadSample st = game::RoadAt(samples, d.start + 4);
        put("startgate", st, 0, yawOf(st));
        for (float side : {-1.0f, 1.0f}) {
            put("flag", game::RoadAt(samples, d.start + 10), side * (halfW + 1.6f), yawOf(st));
            const RoadSample fs = game::RoadAt(samples, d.finish - 8);
            put("flag", fs, side * (halfW + 1.6f), yawOf(fs));
        }
        // Fences, walls or marker posts along the way.
        const char* lineKind = r.scenery == Scenery::Rock ? "wall" : (r.scenery == Scenery::Desert ? "post" : "fence");
        const float spacing = r.scenery == Scenery::Desert ? 14.0f : 3.0f;
        const int stretches = 2 + static_cast<int>(samples.back().distance / 300.0f);
        for (int k = 0; k < stretches; ++k) {
            // Needs a road of at least 120 m, since 8 + 20 must not exceed len - 12 - 80. A
            // stretch that meets a cliff or bridge is dropped and not drawn again, so some levels
            // have fewer.
            const float from = rng.Uniform(d.start + 20, d.finish - 80);
            const float to = from + rng.Uniform(30, 70);
            const float side = rng.Chance(0.5f) ? 1.0f : -1.0f;
            bool clear = true;
            for (const auto& c : cliffs)
                if (to > c.from - 5 && from < c.to + 5) clear = false;
            for (const auto& b : d.bridges)
                if (to > b.first - 8 && from < b.second + 8) clear = false;
            if (!clear) continue;
            for (float at = from; at < to; at += spacing) {
                const RoadSample s = game::RoadAt(samples, at);
                const Vector3 p = s.Surface(side * (halfW + 3.2f));
                if (Wet(p.x, p.z)) continue;
                put(lineKind, s, side * (halfW + 3.2f), yawOf(s));
                if (r.scenery == Scenery::Desert) put(lineKind, s, -side * (halfW + 3.2f), yawOf(s));
            }
        }
        // A few made things by the road.
        const char* extras[] = {"haybale", "logpile", "barrels", "tyres"};
        for (int k = 0; k < 6; ++k) {
            const RoadSample s = game::RoadAt(samples, rng.Uniform(d.start + 15, d.finish));
            const float side = rng.Chance(0.5f) ? 1.0f : -1.0f;
            const Vector3 p = s.Surface(side * (halfW + 6.0f));
            if (Wet(p.x, p.z) || !ClearOfRoad(p.x, p.z, halfW + 4.5f)) continue;
            // Desert levels alternate the last two kinds, the others the first two.
            const char* kind = r.scenery == Scenery::Desert ? extras[2 + k % 2] : extras[k % 2];
            put(kind, s, side * (halfW + 6.0f), yawOf(s) + rng.Uniform(-30, 30));
        }
    }

    // Names one road piece per started 40 m, so 700 m gives 18. Every third name, from the second
    // on, uses a marker text, and the list of markers must not be empty.
    void Pieces() {
        const int count = static_cast<int>(std::ceil(samples.back().distance / 40.0f));
        static const int plain[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};
        const auto& markers = game::RoadMarkers();
        for (int i = 0; i < count; ++i) {
            const char letter = static_cast<char>('a' + i % 26);
            std::string name;
            if (i % 3 == 1) {
                const std::string& m = markers[static_cast<std::size_t>(i / 3) % markers.size()];  // "_45_"
                name = "Road" + m + letter;
            } else {
                // The letter runs through the alphabet and the number moves on after 26 pieces:
                // index 0 gives Road_1_a, index 2 gives Road_1_c and index 26 gives Road_2_a.
                name = "Road_" + std::to_string(plain[(i / 26) % 12]) + "_" + letter;
            }
            d.pieces.push_back(name);
        }
    }

    LevelData Run() {
        d.level = r.level;
        d.scenery = r.scenery;
        d.seed = r.seed;
        d.edgeMaterial = r.edge;
        d.surfaceMaterial = r.surface;
        std::vector<game::RoadControlPoint> pts;
        // Tries up to 24 shapes and keeps the last one if none has its bends far enough apart.
        for (std::uint32_t attempt = 0; attempt < 24; ++attempt) {
            pts = Path(attempt);
            if (FarApart(game::SampleRoad(pts, {}), r.width + 40.0f)) break;
        }
        Heights(pts);
        Banking(pts);
        d.road = pts;
        samples = game::SampleRoad(d.road, {});
        // The first two and last two samples have no partner on one side and stay at 0, which
        // counts as straight.
        curvature.assign(samples.size(), 0.0f);
        for (std::size_t i = 2; i + 2 < samples.size(); ++i) {
            const Vector3 a = samples[i - 2].forward, b = samples[i + 2].forward;
            // The change of direction between the samples two before and two after, divided by the
            // four steps between them.
            curvature[i] = std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z) / (4 * game::kRoadStep);
        }
        Features();
        // Sampled again now that the bumps are known, so everything from here on stands on the
        // bumpy surface.
        samples = game::SampleRoad(d.road, d.bumps);
        // Water goes before Terrain, which digs the beds, and Terrain before every step that asks
        // for ground height. Movers goes last, since sliders keep clear of coins and obstacles.
        Water();
        Terrain();
        Coins();
        Obstacles();
        KillZones();
        Decor();
        Props();
        Pieces();
        Movers();
        return d;
    }
};

}  // namespace

// Each call builds its own generator and shares no changing state with others, so the same recipe
// gives the same level again.
LevelData Generate(const Recipe& recipe) {
    Generator g(recipe);
    return g.Run();
}

}  // namespace levelgen
