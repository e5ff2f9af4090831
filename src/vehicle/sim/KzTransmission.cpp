/*
 * Turns the layout settings into a tree of blocks, built from the wheels upward: each driven axle
 * or linked pair of wheels gets its block, further blocks join those, and the last one is fed from
 * output 0 of the power train. Axle indices are checked before the first block is created, so a
 * bad index logs an error and leaves nothing half built. Blocks hold the transmission's own
 * settings objects, and the overrides work by writing to those objects, so they reach a finished
 * driveline without a rebuild.
 */
#include "vehicle/sim/KzTransmission.h"

#include "vehicle/sim/SimLog.h"

namespace vehicle {

namespace {
constexpr const char* kInvalidAxle = "Invalid driven axle. Configure Transmission > Axle to a valid axle value.";
constexpr const char* kInvalidAxles =
    "Invalid driven axles. Configure Transmission > First and Second axles to valid values.";
}  // namespace

// The configuration for another axle count is ignored: with two driven axles this is false
// whatever fourDrivenAxlesConfig holds. The answer must stay in step with the cases that use
// interAxleDifferential in SetupFourAxlesTransmission.
bool KzTransmission::Settings::hasInterAxleDifferential() const {
    return drivenAxles == DrivenAxles::FourAxles &&
           (fourDrivenAxlesConfig == FourAxlesConfig::DualInterAxleAndCenterDifferential ||
            fourDrivenAxlesConfig == FourAxlesConfig::DualInterAxleDifferentialAndTorqueSplitter);
}

// Looks only at the configuration that belongs to drivenAxles. The default settings (two axles,
// TorqueSplitter) give false here and true in hasTorqueSplitter.
bool KzTransmission::Settings::hasCenterDifferential() const {
    switch (drivenAxles) {
        case DrivenAxles::TwoAxles: return twoDrivenAxlesConfig == TwoAxlesConfig::CenterDifferential;
        case DrivenAxles::ThreeAxles:
            return threeDrivenAxlesConfig == ThreeAxlesConfig::SideLinkedAndCenterDifferential;
        case DrivenAxles::FourAxles:
            return fourDrivenAxlesConfig == FourAxlesConfig::DualInterAxleAndCenterDifferential ||
                   fourDrivenAxlesConfig == FourAxlesConfig::DualLinkedSidesAndCenterDifferential;
        default: return false;
    }
}

// Never true together with hasCenterDifferential, since one top block joins the halves. Both are
// false for a single axle, LinkedSides and FullLinkedSides, which have neither block.
bool KzTransmission::Settings::hasTorqueSplitter() const {
    switch (drivenAxles) {
        case DrivenAxles::TwoAxles: return twoDrivenAxlesConfig == TwoAxlesConfig::TorqueSplitter;
        case DrivenAxles::ThreeAxles:
            return threeDrivenAxlesConfig == ThreeAxlesConfig::SideLinkedAndTorqueSplitterAtLinkedAxles ||
                   threeDrivenAxlesConfig == ThreeAxlesConfig::SideLinkedAndTorqueSplitterAtIndependentAxle;
        case DrivenAxles::FourAxles:
            return fourDrivenAxlesConfig == FourAxlesConfig::DualInterAxleDifferentialAndTorqueSplitter ||
                   fourDrivenAxlesConfig == FourAxlesConfig::DualLinkedSidesAndTorqueSplitter;
        default: return false;
    }
}

// The sections exist from construction, so they can be edited before setup. Blocks take these
// pointers when they are built; pointing a member at another object afterwards does not reach
// them, while changing a field of the same object does.
KzTransmission::KzTransmission()
    : settings(std::make_shared<Settings>()), axleDifferential(std::make_shared<KzCDifferential::Settings>()),
      centerDifferential(std::make_shared<KzCDifferential::Settings>()),
      interAxleDifferential(std::make_shared<KzCDifferential::Settings>()),
      torqueSplitter(std::make_shared<KzCTorqueSplitter::Settings>()) {}

// The axle differential is not among the parameters and keeps its own type. Call this while
// transmissionOverride is None: under an active override, going back to None would replace the
// center type and splitter stiffness written here with the values saved earlier.
void KzTransmission::SetVehicleDefaults(KzCDifferential::Settings& center, KzCDifferential::Settings& interAxle,
                                        KzCTorqueSplitter::Settings& splitter) {
    center.type = KzCDifferential::Type::Locked;
    center.gearRatio = 1.0f;
    interAxle.type = KzCDifferential::Type::Locked;
    interAxle.gearRatio = 1.0f;
    splitter.stiffness = 0.5f;
}

// --- Building blocks ---

bool KzTransmission::ValidAxle(int32_t axle, size_t wheelCount) {
    // A negative index would address no wheel at all; it is as invalid as one past the end.
    return axle >= 0 && static_cast<size_t>(axle) * 2 < wheelCount;
}

// Connects input 0 of each downstream block to its own output of upstream. The argument order
// matters for a torque splitter, where out0 becomes the directly driven side.
void KzTransmission::Feed(KzComponent& upstream, KzComponent& out0, KzComponent& out1) {
    KzComponent::Connect(out0, 0, upstream, 0);
    KzComponent::Connect(out1, 0, upstream, 1);
}

// The settings are shared, not copied, which is what lets one write change every differential of a
// kind. The returned reference stays valid as m_blocks grows, because the vector moves only the
// owning pointers and not the blocks.
KzCDifferential& KzTransmission::NewDifferential(const std::shared_ptr<KzCDifferential::Settings>& s) {
    auto diff = std::make_unique<KzCDifferential>();
    diff->settings = s;
    // Taken before the move below, which leaves diff null.
    KzCDifferential& ref = *diff;
    m_blocks.push_back(std::move(diff));
    return ref;
}

// Expects an axle that has passed ValidAxle, as the wheels are indexed without a check. Axle 1
// takes wheels[2] on output 0 and wheels[3] on output 1.
KzCDifferential& KzTransmission::AxleDiff(const std::vector<KzComponent*>& wheels, int32_t axle) {
    KzCDifferential& diff = NewDifferential(axleDifferential);
    Feed(diff, *wheels[static_cast<size_t>(axle) * 2], *wheels[static_cast<size_t>(axle) * 2 + 1]);
    return diff;
}

// A rigid 1:1 joint made from a differential. It gets private settings instead of a shared
// section, so neither override can unlock it and edits to axleDifferential do not affect it.
KzCDifferential& KzTransmission::NewLink(KzComponent& out0, KzComponent& out1) {
    auto linkSettings = std::make_shared<KzCDifferential::Settings>();
    linkSettings->type = KzCDifferential::Type::Locked;
    linkSettings->gearRatio = 1.0f;
    KzCDifferential& link = NewDifferential(linkSettings);
    Feed(link, out0, out1);
    return link;
}

KzCTorqueSplitter& KzTransmission::NewSplitter() {
    auto splitter = std::make_unique<KzCTorqueSplitter>();
    splitter->settings = torqueSplitter;
    KzCTorqueSplitter& ref = *splitter;
    m_blocks.push_back(std::move(splitter));
    return ref;
}

// The cast gives both branches of the conditional one common type. Only the chosen branch runs, so
// a single block is created and added to m_blocks.
KzComponent& KzTransmission::NewCenterOrSplitter(bool center, KzComponent& out0, KzComponent& out1) {
    KzComponent& top = center ? static_cast<KzComponent&>(NewDifferential(centerDifferential)) : NewSplitter();
    Feed(top, out0, out1);
    return top;
}

// --- Layouts ---

void KzTransmission::SetupTransmission(const std::vector<KzComponent*>& wheels, KzComponent& powerTrainOutput) {
    // Call once per transmission: the builders append to m_blocks and do not clear blocks from an
    // earlier call.
    switch (settings->drivenAxles) {
        case DrivenAxles::SingleAxle: SetupSingleAxleTransmission(wheels, powerTrainOutput); break;
        case DrivenAxles::TwoAxles: SetupTwoAxlesTransmission(wheels, powerTrainOutput); break;
        case DrivenAxles::ThreeAxles: SetupThreeAxlesTransmission(wheels, powerTrainOutput); break;
        case DrivenAxles::FourAxles: SetupFourAxlesTransmission(wheels, powerTrainOutput); break;
        default: break;
    }
}

void KzTransmission::SetupSingleAxleTransmission(const std::vector<KzComponent*>& wheels,
                                                 KzComponent& powerTrainOutput) {
    const Settings& s = *settings;
    // With four wheels, axle 1 passes (2 < 4) and axle 2 fails (4 < 4 is false).
    if (!ValidAxle(s.firstDrivenAxle, wheels.size())) {
        SimLog::Error(kInvalidAxle);
        return;
    }
    KzCDifferential& diff = AxleDiff(wheels, s.firstDrivenAxle);
    // With one driven axle its differential is also the top block, so no center differential or
    // splitter is involved.
    KzComponent::Connect(diff, 0, powerTrainOutput, 0);
}

void KzTransmission::SetupTwoAxlesTransmission(const std::vector<KzComponent*>& wheels, KzComponent& powerTrainOutput) {
    const Settings& s = *settings;
    const size_t n = wheels.size();
    if (!ValidAxle(s.firstDrivenAxle, n) || !ValidAxle(s.secondDrivenAxle, n)) {
        SimLog::Error(kInvalidAxles);
        return;
    }
    // Index of each axle's left wheel; the right wheel is one higher. The default axles 1 and 0
    // give a = 2 and b = 0.
    const size_t a = static_cast<size_t>(s.firstDrivenAxle) * 2;
    const size_t b = static_cast<size_t>(s.secondDrivenAxle) * 2;

    KzComponent* top = nullptr;
    switch (s.twoDrivenAxlesConfig) {
        case TwoAxlesConfig::CenterDifferential:
        case TwoAxlesConfig::TorqueSplitter: {
            KzCDifferential& p = AxleDiff(wheels, s.firstDrivenAxle);
            KzCDifferential& q = AxleDiff(wheels, s.secondDrivenAxle);
            // The first driven axle goes to output 0, so with a splitter it is the directly driven
            // one. By default that is axle 1, with axle 0 on output 1.
            top = &NewCenterOrSplitter(s.twoDrivenAxlesConfig == TwoAxlesConfig::CenterDifferential, p, q);
            break;
        }
        // Locks the two left wheels together and the two right wheels together, then divides
        // torque between the sides. The one differential uses axleDifferential, so
        // differentialOverride acts on it, while transmissionOverride has nothing to act on in
        // this layout.
        case TwoAxlesConfig::LinkedSides: {
            KzCDifferential& left = NewLink(*wheels[a], *wheels[b]);
            KzCDifferential& right = NewLink(*wheels[a + 1], *wheels[b + 1]);
            KzCDifferential& diff = NewDifferential(axleDifferential);
            Feed(diff, left, right);
            top = &diff;
            break;
        }
        // Nothing has been built at this point, so an unknown configuration leaves the power train
        // unconnected.
        default: return;
    }
    KzComponent::Connect(*top, 0, powerTrainOutput, 0);
}

void KzTransmission::SetupThreeAxlesTransmission(const std::vector<KzComponent*>& wheels,
                                                 KzComponent& powerTrainOutput) {
    const Settings& s = *settings;
    const size_t n = wheels.size();
    if (!ValidAxle(s.firstDrivenAxle, n) || !ValidAxle(s.secondDrivenAxle, n) || !ValidAxle(s.thirdDrivenAxle, n)) {
        SimLog::Error(kInvalidAxles);
        return;
    }
    const size_t b = static_cast<size_t>(s.secondDrivenAxle) * 2;
    const size_t c = static_cast<size_t>(s.thirdDrivenAxle) * 2;

    // Axles B and C are always linked side by side.
    KzCDifferential& left = NewLink(*wheels[b], *wheels[c]);
    KzCDifferential& right = NewLink(*wheels[b + 1], *wheels[c + 1]);
    KzCDifferential& p = AxleDiff(wheels, s.firstDrivenAxle);
    // Uses the same settings as the first axle's differential, so differentialOverride locks or
    // opens both together.
    KzCDifferential& sides = NewDifferential(axleDifferential);
    Feed(sides, left, right);

    KzComponent* top = nullptr;
    switch (s.threeDrivenAxlesConfig) {
        case ThreeAxlesConfig::SideLinkedAndCenterDifferential: {
            KzCDifferential& center = NewDifferential(centerDifferential);
            Feed(center, p, sides);
            top = &center;
            break;
        }
        // The two splitter cases differ only in Feed order. Here the linked pair takes output 0
        // and is driven directly; with the default axles that is axles 0 and 2, leaving axle 1 on
        // output 1.
        case ThreeAxlesConfig::SideLinkedAndTorqueSplitterAtLinkedAxles: {
            KzCTorqueSplitter& splitter = NewSplitter();
            Feed(splitter, sides, p);
            top = &splitter;
            break;
        }
        case ThreeAxlesConfig::SideLinkedAndTorqueSplitterAtIndependentAxle: {
            KzCTorqueSplitter& splitter = NewSplitter();
            Feed(splitter, p, sides);
            top = &splitter;
            break;
        }
        default: return;  // the wheel-side blocks stay without a top block
    }
    KzComponent::Connect(*top, 0, powerTrainOutput, 0);
}

void KzTransmission::SetupFourAxlesTransmission(const std::vector<KzComponent*>& wheels,
                                                KzComponent& powerTrainOutput) {
    const Settings& s = *settings;
    const size_t n = wheels.size();
    // All four indices are checked before the switch, because every case below uses all of them.
    if (!ValidAxle(s.firstDrivenAxle, n) || !ValidAxle(s.secondDrivenAxle, n) || !ValidAxle(s.thirdDrivenAxle, n) ||
        !ValidAxle(s.fourthDrivenAxle, n)) {
        SimLog::Error(kInvalidAxles);
        return;
    }
    const size_t a = static_cast<size_t>(s.firstDrivenAxle) * 2;
    const size_t b = static_cast<size_t>(s.secondDrivenAxle) * 2;
    const size_t c = static_cast<size_t>(s.thirdDrivenAxle) * 2;
    const size_t d = static_cast<size_t>(s.fourthDrivenAxle) * 2;

    KzComponent* top = nullptr;
    switch (s.fourDrivenAxlesConfig) {
        case FourAxlesConfig::DualInterAxleAndCenterDifferential:
        case FourAxlesConfig::DualInterAxleDifferentialAndTorqueSplitter: {
            KzCDifferential& pa = AxleDiff(wheels, s.firstDrivenAxle);
            KzCDifferential& pb = AxleDiff(wheels, s.secondDrivenAxle);
            KzCDifferential& pc = AxleDiff(wheels, s.thirdDrivenAxle);
            KzCDifferential& pd = AxleDiff(wheels, s.fourthDrivenAxle);
            // Both pairs share interAxleDifferential, which neither override writes to, so the
            // inter-axle type stays as configured even when the other differentials are forced.
            KzCDifferential& e = NewDifferential(interAxleDifferential);
            Feed(e, pa, pb);
            KzCDifferential& f = NewDifferential(interAxleDifferential);
            Feed(f, pc, pd);
            top = &NewCenterOrSplitter(s.fourDrivenAxlesConfig == FourAxlesConfig::DualInterAxleAndCenterDifferential,
                                       e, f);
            break;
        }
        case FourAxlesConfig::DualLinkedSidesAndCenterDifferential:
        case FourAxlesConfig::DualLinkedSidesAndTorqueSplitter:
        case FourAxlesConfig::FullLinkedSides: {
            // The three linked layouts start from the same four links: first with second axle and
            // third with fourth, separately on each side.
            KzCDifferential& l1 = NewLink(*wheels[a], *wheels[b]);
            KzCDifferential& r1 = NewLink(*wheels[a + 1], *wheels[b + 1]);
            KzCDifferential& l2 = NewLink(*wheels[c], *wheels[d]);
            KzCDifferential& r2 = NewLink(*wheels[c + 1], *wheels[d + 1]);
            // Links the links, so all four left wheels turn as one and all four right wheels as
            // another, with a single differential between the sides. The break leaves the switch
            // and skips the pairwise joining below.
            if (s.fourDrivenAxlesConfig == FourAxlesConfig::FullLinkedSides) {
                KzCDifferential& e = NewLink(l1, l2);
                KzCDifferential& f = NewLink(r1, r2);
                KzCDifferential& diff = NewDifferential(axleDifferential);
                Feed(diff, e, f);
                top = &diff;
                break;
            }
            // Each linked pair of axles gets its own side-to-side differential. Both use
            // axleDifferential, so differentialOverride acts on them and transmissionOverride acts
            // on the block above.
            KzCDifferential& e = NewDifferential(axleDifferential);
            Feed(e, l1, r1);
            KzCDifferential& f = NewDifferential(axleDifferential);
            Feed(f, l2, r2);
            top = &NewCenterOrSplitter(s.fourDrivenAxlesConfig == FourAxlesConfig::DualLinkedSidesAndCenterDifferential,
                                       e, f);
            break;
        }
        default: return;
    }
    KzComponent::Connect(*top, 0, powerTrainOutput, 0);
}

// --- Overrides ---

void KzTransmission::differentialOverride(Override value) {
    if (value == m_differentialOverride) return;
    // Saved only when leaving None, so switching directly between forced states keeps the
    // configured type. From Viscous, ForceLocked then ForceUnlocked then None ends at Viscous;
    // saving on each change would end at Locked.
    if (m_differentialOverride == Override::None) m_differentialType = axleDifferential->type;
    switch (value) {
        case Override::None: axleDifferential->type = m_differentialType; break;
        case Override::ForceUnlocked: axleDifferential->type = KzCDifferential::Type::Open; break;
        case Override::ForceLocked: axleDifferential->type = KzCDifferential::Type::Locked; break;
        default: break;
    }
    m_differentialOverride = value;
}

void KzTransmission::transmissionOverride(Override value) {
    if (value == m_transmissionOverride) return;
    // Both values are saved and forced whichever block the layout uses, so no layout check is
    // needed. A stiffness of 0.5 becomes 1 under ForceLocked, 0 if then switched to ForceUnlocked,
    // and 0.5 again at None.
    if (m_transmissionOverride == Override::None) {
        m_transmissionDifferentialType = centerDifferential->type;
        m_torqueSplitterStiffness = torqueSplitter->stiffness;
    }
    switch (value) {
        case Override::None:
            centerDifferential->type = m_transmissionDifferentialType;
            torqueSplitter->stiffness = m_torqueSplitterStiffness;
            break;
        case Override::ForceUnlocked:
            centerDifferential->type = KzCDifferential::Type::Open;
            torqueSplitter->stiffness = 0.0f;
            break;
        case Override::ForceLocked:
            centerDifferential->type = KzCDifferential::Type::Locked;
            torqueSplitter->stiffness = 1.0f;
            break;
        default: break;
    }
    m_transmissionOverride = value;
}

}  // namespace vehicle
