/*
 * Builds the geometry of a car from the few measures in its design, with no modelled asset
 * involved. CarBody::Build reduces the design to a Frame, picks a kind by name, and that kind's
 * function fills the mesh, lamp positions, camera positions and colliders of one CarBody. Points
 * are in metres-like car units with x to the right, y up from the ground, z forward and the origin
 * at mid-length. Several helpers switch the mesh's mirroring on and then off again, so calling
 * them inside a mirrored block ends that block early. BuildWheelMesh stands apart and uses
 * material slots of its own.
 */
#include "game/cars/CarBody.h"

#include "engine/core/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;
using P = LowPolyMesh::Profile;

namespace {

// The slots are plain ints because the mesh calls and the lists of edge slots take ints, which the
// enum class values would not convert to by themselves.
constexpr int kPaint = static_cast<int>(CarSlot::Paint);
constexpr int kGlass = static_cast<int>(CarSlot::Glass);
constexpr int kChrome = static_cast<int>(CarSlot::Chrome);
constexpr int kBlack = static_cast<int>(CarSlot::Black);
constexpr int kLamp = static_cast<int>(CarSlot::Lamp);
constexpr int kTail = static_cast<int>(CarSlot::TailLamp);
constexpr int kTrim = static_cast<int>(CarSlot::Trim);
constexpr int kAmber = static_cast<int>(CarSlot::Amber);

// The measures every kind is drawn from.
struct Frame {
    // hw is measured from the centre plane, so a body face lies at x = -hw and x = hw. Bumpers,
    // flares and mirrors reach past it.
    float hw, zF, zR;     // half width, front and rear ends
    float R;              // tyre radius
    float wheelX;         // wheel centre's sideways offset
    float frontZ, rearZ;  // axles
    float wheelY;         // wheel centre height at rest
};

// Centres the car on the origin: a length of 5.8 gives zF = 2.9 and zR = -2.9. The wheel centre is
// one radius up, which puts the ground at y = 0, and the heights in the kinds below count from
// there.
Frame MakeFrame(const CarDesign& s) {
    Frame f;
    f.hw = s.width * 0.5f;
    f.zF = s.length * 0.5f;
    f.zR = -s.length * 0.5f;
    f.R = s.wheels.radius;
    f.wheelX = s.wheels.track * 0.5f;
    f.frontZ = s.wheels.frontZ;
    f.rearZ = s.wheels.rearZ;
    f.wheelY = s.wheels.radius;
    return f;
}

// A mirrored box: from x0 to x1 on the right side and the same on the left.
void PairBox(LowPolyMesh& m, int slot, float x0, float x1, float y0, float y1, float z0, float z1, float bevel = 0.0f) {
    // Mirroring is a state of the mesh, not of one call. Left on, it would also apply to the
    // centred parts drawn next. It ends as off whatever it was before, so this helper cannot be
    // nested in a mirrored block.
    m.SetMirrorX(true);
    m.Box(slot, {x0, y0, z0}, {x1, y1, z1}, bevel);
    m.SetMirrorX(false);
}

// A centred box across the car.
void Across(LowPolyMesh& m, int slot, float hw, float y0, float y1, float z0, float z1, float bevel = 0.0f) {
    // Here hw is the half width of this one part, which callers often make smaller or larger than
    // the car's.
    m.Box(slot, {-hw, y0, z0}, {hw, y1, z1}, bevel);
}

// Wheel arches: a ring of flat segments over each wheel, both sides.
void Arches(LowPolyMesh& m, const Frame& f, int slot, float inner, float outer, float xIn, float xOut) {
    // The ring is the upper half circle around each axle, from the front (angle 0) over the top to
    // the rear (angle pi), in six steps of 30 degrees. Its ends are at hub height. Callers pass an
    // inner radius a little over the tyre's: a radius of 0.5 with +0.05 and +0.13 gives a ring
    // from 0.55 to 0.63.
    m.SetMirrorX(true);
    for (float zc : {f.frontZ, f.rearZ}) {
        constexpr int n = 6;
        for (int k = 0; k < n; ++k) {
            const float a0 = Mathf::PI * static_cast<float>(k) / n, a1 = Mathf::PI * static_cast<float>(k + 1) / n;
            // Profile points are (z, y) pairs: the first number runs along the car, the second
            // upwards. The prism then extends them sideways from xIn to xOut.
            auto at = [&](float a, float r) { return Vector2{zc + std::cos(a) * r, f.wheelY + std::sin(a) * r}; };
            // No bevel here, so neighbouring segments share their end edges exactly and the ring
            // shows no notches.
            m.Prism(slot, {at(a0, inner), at(a0, outer), at(a1, outer), at(a1, inner)}, xIn, xOut, 0.0f);
        }
    }
    m.SetMirrorX(false);
}

// A cabin: the painted prism, its glass edges, and side windows inset into both sides.
void Cabin(LowPolyMesh& m, const P& profile, float hw, float bevel, const std::vector<int>& edgeSlots,
           float windowInset, int frameSlot = kPaint) {
    // Edge i of the profile runs from point i to the next point, and edgeSlots gives its material.
    // The callers list rear foot, front foot, front top, rear top, so edges 0 to 3 are floor,
    // windscreen, roof and rear window. A different point order would put the glass on the wrong
    // edges.
    m.Prism(frameSlot, profile, -hw, hw, bevel, edgeSlots);
    // Side windows: the profile shrunk, a hair outside the body's side faces.
    P window;
    // The centre is the mean of the corner points. The division needs a profile with at least one
    // point.
    Vector2 c;
    for (const Vector2& p : profile) c = c + p;
    c = c / static_cast<float>(profile.size());
    for (const Vector2& p : profile) {
        const Vector2 d = p - c;
        const float len = d.magnitude();
        // Each corner moves towards the centre by windowInset + bevel: at distance 1.0 with 0.09
        // and 0.05 it is scaled by 0.86. A corner nearer than that sum lands on the centre instead
        // of crossing to the other side, and the lower bound on len avoids dividing by zero.
        window.push_back(c + d * std::max(0.0f, (len - windowInset - bevel) / std::max(len, 1e-3f)));
    }
    m.SetMirrorX(true);
    // The pane starts 0.01 inside the cabin's side and ends 0.012 outside it, so its face covers
    // the paint without lying in the same plane, which would flicker.
    m.Prism(kGlass, window, hw - 0.01f, hw + 0.012f, 0.0f);
    m.SetMirrorX(false);
}

// z is the front face the lamps sit on. The chrome surround is 0.02 larger all round and ends at z
// + 0.01, while the lamp ends at z + 0.03, so the lamp stands in front of its surround.
void Headlamps(LowPolyMesh& m, float x0, float x1, float y0, float y1, float z) {
    PairBox(m, kChrome, x0 - 0.02f, x1 + 0.02f, y0 - 0.02f, y1 + 0.02f, z - 0.04f, z + 0.01f);
    PairBox(m, kLamp, x0, x1, y0, y1, z - 0.02f, z + 0.03f);
}

// Places the two sides by the sign sx instead of the mirror switch, so x is the distance of a lamp
// centre from the middle of the car.
void RoundHeadlamps(LowPolyMesh& m, float x, float y, float r, float z) {
    for (float sx : {-1.0f, 1.0f}) {
        m.CylinderZ(kChrome, {sx * x, y, z + 0.01f}, r + 0.03f, 0.06f, 12);
        m.CylinderZ(kLamp, {sx * x, y, z + 0.03f}, r, 0.04f, 12);
    }
}

// The rear faces -z, so the larger reach is on the minus side: the lamp stands out 0.03 behind z
// and is sunk 0.02 into the body.
void TailLamps(LowPolyMesh& m, float x0, float x1, float y0, float y1, float z) {
    PairBox(m, kTail, x0, x1, y0, y1, z - 0.03f, z + 0.02f);
}

// hw is the half width of the part that carries the mirrors, the cabin or the windscreen frame,
// not that of the car. The housing starts 0.02 inside it so that no gap shows.
void Mirrors(LowPolyMesh& m, float hw, float y, float z) {
    PairBox(m, kBlack, hw - 0.02f, hw + 0.16f, y, y + 0.14f, z - 0.12f, z, 0.02f);
}

// Lamps and cameras shared by the kinds: reverse lamps just inside the brake lamps.
void RearLights(CarBody& b, float xOuter, float xInner, float y, float z) {
    // Four brake lamp positions, the outer pair first and then the inner pair. The reverse lamps
    // share the inner pair's x and sit 0.12 lower. Callers pass a z 0.05 behind the rear end,
    // which is clear of the lamp boxes.
    b.brakeLamps = {Vector3{-xOuter, y, z}, Vector3{xOuter, y, z}, Vector3{xInner, y, z}, Vector3{-xInner, y, z}};
    b.reverseLamps = {Vector3{-xInner, y - 0.12f, z}, Vector3{xInner, y - 0.12f, z}};
}

// ---- the five kinds ----------------------------------------------------------------------

void Pickup(CarBody& b, const CarDesign& s, const Frame& f, bool raptor, bool separate) {
    LowPolyMesh& m = b.body;
    // The heights stack up from the tyre: yB is the underside, belt the bonnet and bed-wall
    // height, roof the cabin top. A pickup with a tyre radius of 0.4 gets 0.58, 1.24 and 1.86.
    // Changing one factor moves everything above it.
    const float yB = f.R * (raptor ? 1.55f : 1.45f);
    const float belt = yB + (raptor ? 0.72f : 0.66f);
    const float roof = belt + (raptor ? 0.66f : 0.62f);
    // The bed takes the rear 40 percent of the length, while the cab has a fixed length. A pickup
    // 6 long has its bed from -3 to -0.6 and its cab from -0.6 to 0.85; the nose takes the rest.
    const float cabRear = f.zR + s.length * 0.40f;
    const float cabFront = cabRear + (raptor ? 1.55f : 1.45f);
    const float hw = f.hw;

    // Nose and cab floor.
    m.Prism(kPaint,
            {{cabRear, yB},
             {f.zF - 0.12f, yB},
             {f.zF, yB + 0.2f},
             {f.zF, belt - 0.12f},
             {f.zF - 0.45f, belt},
             {cabRear, belt + 0.02f}},
            -hw, hw, 0.07f);
    // Cab with windscreen (edge 1) and rear window (edge 3).
    Cabin(m, {{cabRear, belt}, {cabFront, belt}, {cabFront - 0.6f, roof}, {cabRear + 0.06f, roof}}, hw - 0.07f, 0.05f,
          {kPaint, kGlass, kPaint, kGlass}, 0.09f);
    // Bed: lower box, floor, walls, front wall, tail gate.
    LowPolyMesh& bed = separate && !raptor ? b.extra : m;
    // For the plain pickup the whole bed goes into the second mesh. Its origin is zero, so the bed
    // keeps car coordinates and the calls below are the same whether it is separate or not.
    if (separate && !raptor) {
        b.extraName = "parts";
        b.extraOrigin = {};
    }
    Across(bed, kPaint, hw, yB, yB + 0.3f, f.zR + 0.02f, cabRear, 0.05f);
    Across(bed, kBlack, hw - 0.08f, yB + 0.3f, yB + 0.34f, f.zR + 0.05f, cabRear - 0.05f);
    // The walls start at yB + 0.28, 0.02 below the top of the lower box, so the parts overlap and
    // no slit shows between them.
    PairBox(bed, kPaint, hw - 0.09f, hw, yB + 0.28f, belt, f.zR + 0.02f, cabRear, 0.03f);
    Across(bed, kPaint, hw, yB + 0.28f, belt, cabRear - 0.07f, cabRear, 0.02f);
    // Tail gate: its own renderer on the raptor (the second paint slot), part of the bed otherwise.
    if (raptor && separate) {
        b.extraName = "tail gate";
        // The tail gate has an origin of its own at its lower outer edge, and its boxes are
        // relative to it. Added together they give the same place as the built-in gate below: y
        // from yB + 0.3 to belt - 0.02 and z from zR + 0.02 to zR + 0.09. Move the origin and the
        // boxes together.
        b.extraOrigin = {0.0f, yB + 0.3f, f.zR + 0.02f};
        b.extra.Box(kPaint, {-hw + 0.09f, 0.0f, 0.0f}, {hw - 0.09f, belt - yB - 0.32f, 0.07f}, 0.02f);
        b.extra.Box(kBlack, {-0.22f, belt - yB - 0.55f, -0.015f}, {0.22f, belt - yB - 0.47f, 0.01f});
    } else {
        Across(bed, kPaint, hw - 0.09f, yB + 0.3f, belt - 0.02f, f.zR + 0.02f, f.zR + 0.09f, 0.02f);
        Across(bed, kChrome, 0.2f, belt - 0.27f, belt - 0.2f, f.zR + 0.0f, f.zR + 0.025f);
    }

    if (!raptor) {
        // Muscle truck: chrome bumpers, crosshair grille, hood scoop, twin exhausts, stripes from the paint picture.
        Across(m, kChrome, hw + 0.03f, yB - 0.08f, yB + 0.18f, f.zF - 0.06f, f.zF + 0.12f, 0.05f);
        Across(m, kChrome, hw + 0.02f, yB - 0.06f, yB + 0.16f, f.zR - 0.1f, f.zR + 0.05f, 0.05f);
        // The grille is built in layers, each ending a little farther forward: the frame at zF +
        // 0.03, the black panel at 0.045, the crossing bars at 0.06. With equal depths the faces
        // would coincide and flicker.
        Across(m, kChrome, 0.62f, yB + 0.22f, belt - 0.16f, f.zF - 0.02f, f.zF + 0.03f, 0.02f);
        Across(m, kBlack, 0.56f, yB + 0.26f, belt - 0.2f, f.zF, f.zF + 0.045f);
        Across(m, kChrome, 0.56f, (yB + belt) * 0.5f - 0.03f, (yB + belt) * 0.5f + 0.01f, f.zF, f.zF + 0.06f);
        Across(m, kChrome, 0.025f, yB + 0.26f, belt - 0.2f, f.zF, f.zF + 0.06f);
        Headlamps(m, 0.68f, hw - 0.08f, belt - 0.36f, belt - 0.18f, f.zF - 0.02f);
        m.Box(kPaint, {-0.38f, belt - 0.03f, 0.4f}, {0.38f, belt + 0.08f, f.zF - 0.7f}, 0.04f);
        m.Box(kBlack, {-0.3f, belt + 0.0f, f.zF - 0.72f}, {0.3f, belt + 0.07f, f.zF - 0.69f});
        for (float sx : {-1.0f, 1.0f}) m.CylinderZ(kChrome, {sx * 0.55f, yB + 0.02f, f.zR - 0.05f}, 0.05f, 0.3f, 10);
        Arches(m, f, kBlack, f.R + 0.05f, f.R + 0.13f, hw - 0.04f, hw + 0.06f);
        TailLamps(m, hw - 0.12f, hw - 0.01f, belt - 0.42f, belt - 0.06f, f.zR);
    } else {
        // Desert raptor: black bumpers and grille bar, amber roof and grille markers, wide flares, steps.
        Across(m, kBlack, hw + 0.05f, yB - 0.1f, yB + 0.2f, f.zF - 0.08f, f.zF + 0.14f, 0.05f);
        Across(m, kBlack, hw + 0.03f, yB - 0.08f, yB + 0.18f, f.zR - 0.12f, f.zR + 0.06f, 0.05f);
        Across(m, kBlack, 0.8f, yB + 0.24f, belt - 0.12f, f.zF - 0.02f, f.zF + 0.04f, 0.03f);
        Across(m, kTrim, 0.7f, (yB + belt) * 0.5f, (yB + belt) * 0.5f + 0.1f, f.zF, f.zF + 0.06f);
        for (float x : {-0.3f, -0.1f, 0.1f, 0.3f})
            m.Box(kAmber, {x - 0.04f, belt - 0.2f, f.zF + 0.02f}, {x + 0.04f, belt - 0.15f, f.zF + 0.06f});
        // The windscreen of this cab meets the roof at cabFront - 0.6, so the five markers
        // straddle that edge.
        for (float x : {-0.36f, -0.18f, 0.0f, 0.18f, 0.36f})
            m.Box(kAmber, {x - 0.05f, roof, cabFront - 0.66f}, {x + 0.05f, roof + 0.05f, cabFront - 0.58f});
        Headlamps(m, 0.84f, hw - 0.06f, belt - 0.3f, belt - 0.16f, f.zF - 0.01f);
        m.Box(kBlack, {-0.5f, belt - 0.01f, f.zF - 1.0f}, {-0.2f, belt + 0.04f, f.zF - 0.6f});
        m.Box(kBlack, {0.2f, belt - 0.01f, f.zF - 1.0f}, {0.5f, belt + 0.04f, f.zF - 0.6f});
        Arches(m, f, kBlack, f.R + 0.04f, f.R + 0.17f, hw - 0.04f, hw + 0.14f);
        PairBox(m, kBlack, hw - 0.05f, hw + 0.08f, yB - 0.06f, yB + 0.0f, f.frontZ - f.R - 0.95f * f.R + 0.3f,
                f.frontZ - f.R - 0.2f);
        TailLamps(m, hw - 0.12f, hw - 0.01f, belt - 0.48f, belt - 0.06f, f.zR);
    }
    // The cabin was made with a half width of hw - 0.07, and the mirrors must use the same value
    // to touch it.
    Mirrors(m, hw - 0.07f, belt + 0.08f, cabFront - 0.15f);
    RearLights(b, hw - 0.06f, hw - 0.16f, belt - 0.2f, f.zR - 0.05f);
    b.bonnetCamera = {0.0f, belt + 0.35f, f.zF - 0.5f};
    // Negative x is the left side, so the driver sits on the left.
    b.driverCamera = {-0.4f, roof - 0.28f, cabFront - 0.9f};
    // Each collider is a centre and a full size. The first covers the lower body without the
    // bumpers. The second covers the cab from cabRear to cabFront - 0.3: being 0.3 shorter and
    // shifted back by 0.15 keeps its rear end in place and puts its front halfway up the screen's
    // 0.6 slope. Its width is less by 0.14, twice the cabin's 0.07 inset.
    b.colliders = {{{0.0f, (yB + belt) * 0.5f, 0.0f}, {s.width, belt - yB, s.length}},
                   {{0.0f, (belt + roof) * 0.5f, (cabRear + cabFront) * 0.5f - 0.15f},
                    {s.width - 0.14f, roof - belt, cabFront - cabRear - 0.3f}}};
}

void Rover(CarBody& b, const CarDesign& s, const Frame& f) {
    LowPolyMesh& m = b.body;
    // Same stacking of heights as the pickup, but the body is one prism over the full length, and
    // the cabin reaches from the rear end to cabFront.
    const float yB = f.R * 1.45f, belt = yB + 0.7f, roof = belt + 0.66f, hw = f.hw;
    const float cabFront = f.zF - 1.35f;
    m.Prism(kPaint,
            {{f.zR, yB + 0.05f},
             {f.zF - 0.12f, yB},
             {f.zF, yB + 0.22f},
             {f.zF, belt - 0.1f},
             {f.zF - 0.35f, belt},
             {f.zR, belt}},
            -hw, hw, 0.09f);
    // The roof edge takes the trim slot instead of paint, so the dark roof panel added next blends
    // into it.
    Cabin(m, {{f.zR + 0.04f, belt}, {cabFront, belt}, {cabFront - 0.55f, roof}, {f.zR + 0.12f, roof}}, hw - 0.06f,
          0.05f, {kPaint, kGlass, kTrim, kGlass}, 0.08f);
    // Floating black roof and chrome rails, chrome belt line and lower trim.
    m.Box(kTrim, {-hw + 0.08f, roof - 0.01f, f.zR + 0.14f}, {hw - 0.08f, roof + 0.05f, cabFront - 0.58f}, 0.03f);
    PairBox(m, kChrome, hw - 0.22f, hw - 0.16f, roof + 0.05f, roof + 0.1f, f.zR + 0.3f, cabFront - 0.8f);
    PairBox(m, kChrome, hw - 0.005f, hw + 0.012f, belt - 0.05f, belt - 0.02f, f.zR + 0.1f, f.zF - 0.4f);
    // The lower strip runs only between the wheels, from 0.1 ahead of the rear tyre to 0.1 behind
    // the front one, so it follows the axles of the design.
    PairBox(m, kChrome, hw - 0.005f, hw + 0.015f, yB + 0.1f, yB + 0.16f, f.rearZ + f.R + 0.1f, f.frontZ - f.R - 0.1f);
    // Grille: chrome frame with black mesh and bars; slim lamps; bumpers in trim with chrome skid plates.
    Across(m, kChrome, 0.62f, belt - 0.36f, belt - 0.1f, f.zF - 0.02f, f.zF + 0.02f, 0.02f);
    Across(m, kBlack, 0.58f, belt - 0.33f, belt - 0.13f, f.zF, f.zF + 0.035f);
    // The bars start at belt - 0.3, - 0.23 and - 0.16 and are 0.02 high, which keeps them inside
    // the black mesh that spans belt - 0.33 to belt - 0.13.
    for (int k = 0; k < 3; ++k) {
        const float y = belt - 0.3f + 0.07f * static_cast<float>(k);
        Across(m, kChrome, 0.58f, y, y + 0.02f, f.zF, f.zF + 0.05f);
    }
    Headlamps(m, 0.7f, hw - 0.06f, belt - 0.28f, belt - 0.14f, f.zF - 0.01f);
    Across(m, kTrim, hw + 0.02f, yB - 0.06f, yB + 0.24f, f.zF - 0.06f, f.zF + 0.1f, 0.06f);
    Across(m, kChrome, 0.5f, yB - 0.06f, yB + 0.04f, f.zF + 0.02f, f.zF + 0.12f, 0.02f);
    Across(m, kTrim, hw + 0.02f, yB - 0.04f, yB + 0.22f, f.zR - 0.1f, f.zR + 0.05f, 0.06f);
    Across(m, kChrome, 0.4f, belt - 0.15f, belt - 0.1f, f.zR - 0.02f, f.zR + 0.01f);
    TailLamps(m, hw - 0.3f, hw - 0.01f, belt - 0.2f, belt - 0.06f, f.zR);
    Arches(m, f, kTrim, f.R + 0.05f, f.R + 0.11f, hw - 0.04f, hw + 0.04f);
    Mirrors(m, hw - 0.06f, belt + 0.06f, cabFront - 0.15f);
    RearLights(b, hw - 0.06f, hw - 0.26f, belt - 0.13f, f.zR - 0.05f);
    b.bonnetCamera = {0.0f, belt + 0.3f, f.zF - 0.45f};
    b.driverCamera = {-0.4f, roof - 0.3f, cabFront - 0.95f};
    // The cabin box is 0.3 shorter than the cabin and centred on it, so it leaves out 0.15 at each
    // end, where the glass slopes.
    b.colliders = {{{0.0f, (yB + belt) * 0.5f, 0.0f}, {s.width, belt - yB, s.length}},
                   {{0.0f, (belt + roof) * 0.5f, (f.zR + cabFront) * 0.5f},
                    {s.width - 0.12f, roof - belt, cabFront - f.zR - 0.3f}}};
}

void Jeep(CarBody& b, const CarDesign& s, const Frame& f) {
    LowPolyMesh& m = b.body;
    const float yB = f.R * 1.5f, belt = yB + 0.6f, hw = f.hw;
    // The seats, roll bar, tub and windscreen are placed from this point, so moving it shifts the
    // interior as a whole.
    const float screen = f.zF - 1.25f;  // windscreen foot
    // Hood with the seven-slot grille face.
    m.Prism(kPaint,
            {{screen, yB},
             {f.zF - 0.05f, yB},
             {f.zF, yB + 0.1f},
             {f.zF, belt - 0.04f},
             {f.zF - 0.1f, belt},
             {screen, belt}},
            -hw + 0.12f, hw - 0.12f, 0.04f);
    // Seven slots at x = -0.27 to 0.27 in steps of 0.09. Each is 0.05 wide, leaving 0.04 of paint
    // between neighbours.
    for (int k = -3; k <= 3; ++k) {
        const float x = 0.09f * static_cast<float>(k);
        m.Box(kBlack, {x - 0.025f, yB + 0.16f, f.zF - 0.01f}, {x + 0.025f, belt - 0.14f, f.zF + 0.012f});
    }
    RoundHeadlamps(m, 0.47f, belt - 0.2f, 0.1f, f.zF + 0.0f);
    // The open tub: painted walls round a black floor, seats and a roll bar.
    Across(m, kPaint, hw - 0.02f, yB, yB + 0.22f, f.zR + 0.02f, screen + 0.02f, 0.04f);
    Across(m, kBlack, hw - 0.1f, yB + 0.22f, yB + 0.25f, f.zR + 0.1f, screen);
    PairBox(m, kPaint, hw - 0.1f, hw - 0.02f, yB + 0.2f, belt, f.zR + 0.02f, screen + 0.02f, 0.02f);
    Across(m, kPaint, hw - 0.02f, yB + 0.2f, belt, f.zR + 0.02f, f.zR + 0.1f, 0.02f);
    for (float sx : {-1.0f, 1.0f}) {
        const float x = sx * 0.38f;
        m.Box(kBlack, {x - 0.24f, yB + 0.25f, screen - 0.9f}, {x + 0.24f, yB + 0.45f, screen - 0.4f}, 0.04f);
        m.Box(kBlack, {x - 0.24f, yB + 0.45f, screen - 0.95f}, {x + 0.24f, belt + 0.35f, screen - 0.82f}, 0.04f);
    }
    // The rear bench fills what is left behind the front seats. It has a positive depth only if
    // the car is longer than 2.75, since it runs from zR + 0.3 to zF - 2.45.
    m.Box(kBlack, {-0.28f, yB + 0.25f, f.zR + 0.3f}, {0.28f, yB + 0.42f, screen - 1.2f}, 0.03f);
    // The bar is 0.15 behind the seat backs. The upper collider below uses the same value and must
    // follow if it moves.
    const float barZ = screen - 1.1f;
    PairBox(m, kBlack, hw - 0.16f, hw - 0.08f, belt - 0.05f, belt + 0.85f, barZ - 0.05f, barZ + 0.05f, 0.02f);
    Across(m, kBlack, hw - 0.08f, belt + 0.77f, belt + 0.87f, barZ - 0.05f, barZ + 0.05f, 0.02f);
    PairBox(m, kBlack, hw - 0.16f, hw - 0.08f, belt + 0.2f, belt + 0.3f, f.zR + 0.15f, barZ, 0.02f);
    // Windscreen: a painted frame round a glass pane, leaning back.
    const float lean = 0.18f, top = belt + 0.55f;
    m.Prism(kPaint,
            {{screen + 0.04f, belt}, {screen + 0.1f, belt}, {screen + 0.1f - lean, top}, {screen + 0.04f - lean, top}},
            -hw + 0.08f, hw - 0.08f, 0.0f);
    // The frame is a solid prism without an opening, so the pane is made 0.08 deep against the
    // frame's 0.06 and its front stands ahead of the frame. Its top is 0.5 up on a frame 0.55
    // high, about nine tenths, hence nine tenths of the lean.
    m.Prism(kGlass,
            {{screen + 0.03f, belt + 0.05f},
             {screen + 0.11f, belt + 0.05f},
             {screen + 0.11f - lean * 0.9f, top - 0.05f},
             {screen + 0.03f - lean * 0.9f, top - 0.05f}},
            -hw + 0.13f, hw - 0.13f, 0.0f);
    // Flat fenders over the front wheels, rear flares, steel bumpers, spare wheel.
    m.SetMirrorX(true);
    m.Prism(kPaint,
            {{f.frontZ - f.R - 0.25f, belt - 0.15f},
             {f.frontZ + f.R + 0.3f, belt - 0.22f},
             {f.frontZ + f.R + 0.3f, belt - 0.17f},
             {f.frontZ - f.R - 0.25f, belt - 0.1f}},
            hw - 0.13f, hw + 0.12f, 0.02f);
    m.Prism(kPaint,
            {{screen - 0.05f, yB + 0.02f},
             {f.frontZ - f.R - 0.2f, yB + 0.02f},
             {f.frontZ - f.R - 0.25f, belt - 0.12f},
             {screen - 0.05f, yB + 0.1f}},
            hw - 0.03f, hw + 0.1f, 0.01f);
    // Needed before the centred bumpers and the spare wheel, which must not be mirrored.
    m.SetMirrorX(false);
    Arches(m, f, kBlack, f.R + 0.05f, f.R + 0.15f, hw - 0.04f, hw + 0.1f);
    Across(m, kBlack, hw + 0.08f, yB - 0.05f, yB + 0.15f, f.zF - 0.02f, f.zF + 0.14f, 0.03f);
    Across(m, kBlack, hw, yB - 0.05f, yB + 0.12f, f.zR - 0.1f, f.zR + 0.04f, 0.03f);
    m.Box(kBlack, {-0.06f, yB + 0.45f, f.zR - 0.12f}, {0.06f, yB + 0.55f, f.zR + 0.03f});
    Vector3 spare{0.0f, yB + 0.5f, f.zR - 0.12f};
    m.CylinderZ(kBlack, spare, f.R * 0.95f, 0.26f, 16);
    m.CylinderZ(kChrome, spare + Vector3{0, 0, 0.01f}, f.R * 0.5f, 0.26f, 12);
    TailLamps(m, hw - 0.14f, hw - 0.04f, yB + 0.25f, yB + 0.4f, f.zR);
    Mirrors(m, hw - 0.08f, belt + 0.05f, screen + 0.05f);
    RearLights(b, hw - 0.09f, hw - 0.25f, yB + 0.33f, f.zR - 0.05f);
    b.bonnetCamera = {0.0f, belt + 0.3f, f.zF - 0.4f};
    b.driverCamera = {-0.38f, belt + 0.45f, screen - 0.65f};
    // An open car has no cabin to enclose, so the second box only covers the roll bar: 0.8 high
    // from the belt and 0.3 deep around barZ.
    b.colliders = {{{0.0f, (yB + belt) * 0.5f, 0.0f}, {s.width, belt - yB, s.length}},
                   {{0.0f, belt + 0.4f, barZ}, {s.width - 0.2f, 0.8f, 0.3f}}};
}

void Truck(CarBody& b, const CarDesign& s, const Frame& f) {
    LowPolyMesh& m = b.body;
    const float yB = f.R * 1.6f, belt = yB + 0.62f, roof = belt + 0.56f, hw = f.hw;
    const float cabFront = f.zF - 1.6f;
    // Wide flat body with the sloped nose.
    m.Prism(
        kPaint,
        {{f.zR, yB}, {f.zF - 0.35f, yB}, {f.zF, yB + 0.28f}, {f.zF, belt - 0.12f}, {f.zF - 0.1f, belt}, {f.zR, belt}},
        -hw, hw, 0.05f);
    // Low cabin with small windows and an upright screen.
    Cabin(m, {{f.zR + 0.15f, belt}, {cabFront, belt}, {cabFront - 0.22f, roof}, {f.zR + 0.2f, roof}}, hw - 0.12f, 0.04f,
          {kPaint, kGlass, kPaint, kGlass}, 0.14f);
    // Grille with vertical slots, square lamps, heavy bumpers, roof gear, wide flat fenders.
    Across(m, kBlack, 0.5f, yB + 0.32f, belt - 0.14f, f.zF - 0.02f, f.zF + 0.01f);
    // Nine painted bars, 0.05 wide and 0.1 apart, stand on the black panel. The dark slots are the
    // gaps between them.
    for (int k = -4; k <= 4; ++k) {
        const float x = 0.1f * static_cast<float>(k);
        m.Box(kPaint, {x - 0.025f, yB + 0.32f, f.zF - 0.01f}, {x + 0.025f, belt - 0.14f, f.zF + 0.02f});
    }
    Headlamps(m, 0.66f, 0.86f, belt - 0.3f, belt - 0.16f, f.zF - 0.0f);
    Across(m, kBlack, hw + 0.06f, yB - 0.1f, yB + 0.24f, f.zF - 0.05f, f.zF + 0.18f, 0.04f);
    Across(m, kBlack, hw + 0.04f, yB - 0.08f, yB + 0.2f, f.zR - 0.12f, f.zR + 0.05f, 0.04f);
    PairBox(m, kChrome, 0.7f, 0.78f, yB + 0.1f, yB + 0.2f, f.zF + 0.14f, f.zF + 0.24f);
    m.Box(kBlack, {-hw + 0.3f, roof, f.zR + 0.6f}, {hw - 0.3f, roof + 0.06f, cabFront - 0.5f});
    // A single thin post on the right side, so it is drawn with no mirroring.
    m.Box(kBlack, {hw - 0.35f, roof + 0.06f, f.zR + 0.4f}, {hw - 0.3f, roof + 0.7f, f.zR + 0.45f});
    for (float x : {-0.3f, 0.3f})
        m.Box(kLamp, {x - 0.1f, roof + 0.02f, cabFront - 0.35f}, {x + 0.1f, roof + 0.14f, cabFront - 0.27f});
    m.SetMirrorX(true);
    for (float zc : {f.frontZ, f.rearZ})
        m.Prism(kPaint,
                {{zc - f.R - 0.22f, belt - 0.12f},
                 {zc + f.R + 0.22f, belt - 0.12f},
                 {zc + f.R + 0.18f, belt - 0.04f},
                 {zc - f.R - 0.18f, belt - 0.04f}},
                hw - 0.1f, hw + 0.16f, 0.02f);
    m.SetMirrorX(false);
    Arches(m, f, kBlack, f.R + 0.05f, f.R + 0.14f, hw - 0.04f, hw + 0.14f);
    TailLamps(m, hw - 0.16f, hw - 0.02f, belt - 0.32f, belt - 0.12f, f.zR);
    Mirrors(m, hw - 0.12f, belt + 0.1f, cabFront - 0.1f);
    RearLights(b, hw - 0.09f, hw - 0.24f, belt - 0.22f, f.zR - 0.05f);
    b.bonnetCamera = {0.0f, belt + 0.3f, f.zF - 0.5f};
    b.driverCamera = {-0.5f, roof - 0.25f, cabFront - 0.6f};
    // The cabin box leaves out 0.2 at each end and is narrower by 0.24, twice the cabin's side
    // inset of 0.12.
    b.colliders = {{{0.0f, (yB + belt) * 0.5f, 0.0f}, {s.width, belt - yB, s.length}},
                   {{0.0f, (belt + roof) * 0.5f, (f.zR + cabFront) * 0.5f},
                    {s.width - 0.24f, roof - belt, cabFront - f.zR - 0.4f}}};
}

}  // namespace

// Returns the finished body by value. separateExtra matters only to the two pickup kinds: the
// raptor then puts its tail gate in the extra mesh, the plain pickup its bed. The other kinds draw
// everything into the body.
CarBody CarBody::Build(const CarDesign& design, bool separateExtra) {
    CarBody b;
    const Frame f = MakeFrame(design);
    if (design.kind == "rover")
        Rover(b, design, f);
    else if (design.kind == "jeep")
        Jeep(b, design, f);
    else if (design.kind == "raptor")
        Pickup(b, design, f, true, separateExtra);
    else if (design.kind == "truck")
        Truck(b, design, f);
    else {
        // This branch also serves the regular "pickup", so only other names are reported. An
        // unknown kind still yields a complete car.
        if (design.kind != "pickup")
            engine::Debug::LogWarning("Car {}: unknown body kind '{}', built as a pickup", design.index, design.kind);
        Pickup(b, design, f, false, separateExtra);
    }
    return b;
}

// Builds one wheel around the x axis, centred on the origin, in 20 segments. The radius must leave
// room for the groove and the rim: 0.5 gives a groove floor at 0.465 and a rim at 0.3, or 0.34 for
// the "big" style. Any other style name gets the smaller rim.
std::shared_ptr<engine::Mesh> BuildWheelMesh(float radius, float width, const std::string& style) {
    LowPolyMesh m;
    // These numbers belong to the wheel mesh alone and have nothing to do with the CarSlot values.
    constexpr int tyre = 0, rim = 1;
    // The count has to be even, or the staggered lugs would meet their own side where the last
    // segment joins the first.
    const int n = 20;
    const float hw = width * 0.5f;
    const float groove = radius - 0.035f;
    const float rimR = radius * (style == "big" ? 0.68f : 0.6f);
    const Vector3 c{};
    // Tread: blocks alternating sides of the centre line, grooves between them.
    for (int k = 0; k < n; ++k) {
        const float a0 = 2.0f * Mathf::PI * static_cast<float>(k) / n;
        const float a1 = 2.0f * Mathf::PI * static_cast<float>(k + 1) / n;
        const float am = 0.5f * (a0 + a1);
        // The angle starts at the top (+y) and turns towards the front (+z).
        auto ring = [](float a, float r, float x) { return Vector3{x, std::cos(a) * r, std::sin(a) * r}; };
        const bool odd = (k % 2) == 1;
        // Groove floor across the whole width.
        m.Triangle(tyre, ring(a0, groove, -hw), ring(a1, groove, -hw), ring(a1, groove, hw), c);
        m.Triangle(tyre, ring(a0, groove, -hw), ring(a1, groove, hw), ring(a0, groove, hw), c);
        // A lug on one half, staggered from one segment to the next.
        const float x0 = odd ? -hw : -hw * 0.15f, x1 = odd ? hw * 0.15f : hw;
        // Trimming 0.03 radians at both ends leaves a gap of 0.06 between lugs, about 0.03 across
        // at a radius of 0.5. On each side a lug also reaches 15 percent of the half width past
        // the centre line.
        const float b0 = a0 + 0.03f, b1 = a1 - 0.03f;
        // The profile is (z, y), so the sine comes first here, whereas ring puts the cosine in y
        // and the sine in z. Both describe the same point.
        m.Prism(tyre,
                {{std::sin(b0) * groove, std::cos(b0) * groove},
                 {std::sin(b0) * radius, std::cos(b0) * radius},
                 {std::sin(b1) * radius, std::cos(b1) * radius},
                 {std::sin(b1) * groove, std::cos(b1) * groove}},
                x0, x1, 0.0f);
        // Sidewalls from the tread down to the rim, and the rim's dish.
        for (float sx : {-1.0f, 1.0f}) {
            const float xs = sx * hw, xr = sx * (hw - 0.03f);
            // Sidewall texture coordinates run across it (0.55 at the rim, 0.95 at the tread), so a
            // tyre picture can carry a letter band round the wheel.
            const Vector2 atTread{0.95f, 0.5f}, atRim{0.55f, 0.5f};
            m.Triangle(tyre, ring(a0, groove, xs), ring(a1, groove, xs), ring(a1, rimR, xs), c, atTread, atTread,
                       atRim);
            m.Triangle(tyre, ring(a0, groove, xs), ring(a1, rimR, xs), ring(a0, rimR, xs), c, atTread, atRim, atRim);
            // One triangle per segment narrows from the rim's edge to a point at a quarter of its
            // radius, set 0.03 inwards, which gives the rim its hollow look.
            m.Triangle(rim, ring(a0, rimR, xs), ring(a1, rimR, xs), ring(am, rimR * 0.25f, xr), c);
        }
    }
    // Spokes and hub on both faces.
    for (float sx : {-1.0f, 1.0f}) {
        // With the 0.025 added by out, a spoke lies at hw + 0.01, just outside the sidewall plane
        // and in front of the dish.
        const float x = sx * (hw - 0.015f);
        for (int k = 0; k < 6; ++k) {
            const float a = 2.0f * Mathf::PI * static_cast<float>(k) / 6.0f;
            const Vector3 dir{0.0f, std::cos(a), std::sin(a)};
            const Vector3 side{0.0f, -std::sin(a), std::cos(a)};
            const Vector3 p0 = Vector3{x, 0, 0} + dir * (rimR * 0.2f), p1 = Vector3{x, 0, 0} + dir * (rimR * 0.95f);
            const Vector3 out{sx * 0.025f, 0, 0};
            const Vector3 w = side * (rimR * 0.09f);
            m.Polygon(rim, {p0 - w + out, p1 - w + out, p1 + w + out, p0 + w + out}, c);
        }
        // The hub's radius of 0.22 rim radii covers the inner ends of the spokes, which start at
        // 0.2.
        m.CylinderX(rim, {sx * (hw + 0.005f), 0, 0}, rimR * 0.22f, 0.06f, 8);
    }
    return m.Build({tyre, rim}, "Wheel");
}

}  // namespace game
