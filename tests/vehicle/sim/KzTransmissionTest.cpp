// Transmission layouts: the wiring of every layout, the axle checks and their messages, and the
// run-time overrides.

#include "SimLogCapture.h"

#include "vehicle/sim/KzCEngine.h"
#include "vehicle/sim/KzCGearbox.h"
#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzTransmission.h"
#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vehicle::testing {
namespace {

using T = KzTransmission;

/// Wheels, an engine and a gearbox, and a transmission built over them.
struct Layout {
    // Each wheel has its own allocation, so its address stays put when the vector grows. Describe
    // tells wheels apart by address.
    std::vector<std::unique_ptr<KzWheel>> wheels;
    KzCEngine engine;
    KzCGearbox gearbox;
    KzTransmission transmission;

    // Axle n owns wheels 2n (left) and 2n + 1 (right), so wheelCount / 2 is the number of axles
    // that the settings may address.
    Layout(size_t wheelCount, const T::Settings& settings) {
        for (size_t i = 0; i < wheelCount; ++i) wheels.push_back(std::make_unique<KzWheel>());
        KzComponent::Connect(gearbox, 0, engine, 0);
        *transmission.settings = settings;
        // The settings must be copied in before this call, which picks the layout from them and
        // hangs the top block on output 0 of the gearbox.
        transmission.SetupTransmission(wheels, gearbox);
    }

    /// The tree below the gearbox: W<i> a wheel, A an axle differential, C the center, I an
    /// inter-axle differential, L a link, S the splitter; children in output order.
    std::string Describe(const KzComponent* block) const {
        // Wheels end the recursion. They are matched by address because two wheels look alike
        // otherwise.
        for (size_t i = 0; i < wheels.size(); ++i)
            if (block == wheels[i].get()) return "W" + std::to_string(i);
        // Stays "?" for a block that fits none of the roles below, and no expected tree contains
        // that mark, so a stray block fails the comparison.
        std::string name = "?";
        if (dynamic_cast<const KzCTorqueSplitter*>(block)) {
            name = "S";
        } else if (const auto* diff = dynamic_cast<const KzCDifferential*>(block)) {
            // All differentials are of one class, so the role is read from the settings object a
            // block points to. Pointers are compared, not values: two sections with equal contents
            // are still told apart. A link uses none of the three shared sections and is
            // recognized last, by being locked at ratio 1.
            if (diff->settings == transmission.axleDifferential)
                name = "A";
            else if (diff->settings == transmission.centerDifferential)
                name = "C";
            else if (diff->settings == transmission.interAxleDifferential)
                name = "I";
            else if (diff->settings->type == KzCDifferential::Type::Locked && diff->settings->gearRatio == 1.0f)
                name = "L";
        }
        std::string children;
        // An output with nothing connected shows as "-", so a splitter with only its direct side
        // wired would read S(A(W2,W3),-) and not pass for a complete one.
        for (const auto& out : block->outputs())
            children += (children.empty() ? "" : ",") + (out ? Describe(out->input) : std::string("-"));
        return name + "(" + children + ")";
    }
    // Empty when nothing hangs on the gearbox, which is how the tests below see that no top block
    // was connected.
    std::string Tree() const {
        const auto& out = gearbox.outputs()[0];
        return out ? Describe(out->input) : "";
    }
};

// Leaves drivenAxles at its default, which is two axles. Three and Four have to set it as well,
// because each axle count has its own config field and drivenAxles decides which one applies.
T::Settings Two(T::TwoAxlesConfig c) {
    T::Settings s;
    s.twoDrivenAxlesConfig = c;
    return s;
}
T::Settings Three(T::ThreeAxlesConfig c) {
    T::Settings s;
    s.drivenAxles = T::DrivenAxles::ThreeAxles;
    s.threeDrivenAxlesConfig = c;
    return s;
}
T::Settings Four(T::FourAxlesConfig c) {
    T::Settings s;
    s.drivenAxles = T::DrivenAxles::FourAxles;
    s.fourDrivenAxlesConfig = c;
    return s;
}

TEST(KzTransmission, EveryLayoutIsWiredAndPassesTheSolverCheck) {
    // Default axles: first 1, second 0, third 2, fourth 3.
    T::Settings single;
    single.drivenAxles = T::DrivenAxles::SingleAxle;
    struct Case {
        T::Settings settings;
        size_t wheels;
        const char* tree;
    };
    // With the default axle order 1, 0, 2, 3 the wheel pairs come as (2,3), (0,1), (4,5), (6,7). A
    // link joins wheels of one side: L(W2,W0) holds the left wheels of axles 1 and 0, and the
    // differential above it splits left against right. Under S the first child is the direct
    // output and the second the coupled one, so the two three-axle splitter layouts differ only in
    // the order of their children.
    const Case cases[] = {
        {single, 4, "A(W2,W3)"},
        {T::Settings{}, 4, "S(A(W2,W3),A(W0,W1))"},  // the default: axle 1 direct, axle 0 coupled
        {Two(T::TwoAxlesConfig::CenterDifferential), 4, "C(A(W2,W3),A(W0,W1))"},
        {Two(T::TwoAxlesConfig::LinkedSides), 4, "A(L(W2,W0),L(W3,W1))"},
        {Three(T::ThreeAxlesConfig::SideLinkedAndCenterDifferential), 6, "C(A(W2,W3),A(L(W0,W4),L(W1,W5)))"},
        {Three(T::ThreeAxlesConfig::SideLinkedAndTorqueSplitterAtLinkedAxles), 6, "S(A(L(W0,W4),L(W1,W5)),A(W2,W3))"},
        {Three(T::ThreeAxlesConfig::SideLinkedAndTorqueSplitterAtIndependentAxle), 6,
         "S(A(W2,W3),A(L(W0,W4),L(W1,W5)))"},
        {Four(T::FourAxlesConfig::DualInterAxleAndCenterDifferential), 8,
         "C(I(A(W2,W3),A(W0,W1)),I(A(W4,W5),A(W6,W7)))"},
        {Four(T::FourAxlesConfig::DualInterAxleDifferentialAndTorqueSplitter), 8,
         "S(I(A(W2,W3),A(W0,W1)),I(A(W4,W5),A(W6,W7)))"},
        {Four(T::FourAxlesConfig::DualLinkedSidesAndCenterDifferential), 8,
         "C(A(L(W2,W0),L(W3,W1)),A(L(W4,W6),L(W5,W7)))"},
        {Four(T::FourAxlesConfig::DualLinkedSidesAndTorqueSplitter), 8, "S(A(L(W2,W0),L(W3,W1)),A(L(W4,W6),L(W5,W7)))"},
        {Four(T::FourAxlesConfig::FullLinkedSides), 8, "A(L(L(W2,W0),L(W4,W6)),L(L(W3,W1),L(W5,W7)))"},
    };
    for (const Case& c : cases) {
        SimLogCapture log;
        Layout layout(c.wheels, c.settings);
        EXPECT_EQ(layout.Tree(), c.tree);
        // A valid layout must be silent; a warning would count as a failure too.
        EXPECT_TRUE(log.entries.empty());
        KzSolver solver;
        EXPECT_TRUE(solver.Initialize(layout.wheels, false)) << c.tree << ": " << solver.resultMessage();
        // The 2 are the engine and the gearbox. The default layout gives 4 wheels + 3 blocks + 2 =
        // 9. Wheels of an undriven axle count as well: the single-axle case has 4 + 1 + 2 = 7.
        EXPECT_EQ(solver.components().size(), c.wheels + layout.transmission.blocks().size() + 2) << c.tree;
    }
}

TEST(KzTransmission, NoneBuildsNothing) {
    T::Settings s;
    s.drivenAxles = T::DrivenAxles::None;
    Layout layout(4, s);
    EXPECT_TRUE(layout.transmission.blocks().empty());
    EXPECT_EQ(layout.Tree(), "");
}

TEST(KzTransmission, InvalidAxlesAreReportedAndBuildNothing) {
    const std::string two = "Invalid driven axles. Configure Transmission > First and Second axles to valid values.";
    T::Settings single;
    single.drivenAxles = T::DrivenAxles::SingleAxle;
    // Axle 2 would need wheels 4 and 5, while four wheels end at axle 1.
    single.firstDrivenAxle = 2;
    T::Settings negative;
    negative.secondDrivenAxle = -1;  // would address no wheel: refused like an index past the end
    struct Case {
        T::Settings settings;
        size_t wheels;
        std::string message;
    };
    // Each case has one axle too many or an index out of range. Two wheels are axle 0 alone, but
    // the default first axle is 1. Three axles reach index 2, wheels 4 and 5, on a four-wheel car.
    // Four axles reach index 3, wheels 6 and 7, on a six-wheel car. The layouts with more than two
    // axles share the two-axle message.
    const Case cases[] = {
        {T::Settings{}, 2, two},  // a two-wheel car with two driven axles
        {single, 4, "Invalid driven axle. Configure Transmission > Axle to a valid axle value."},
        {negative, 4, two},
        {Three(T::ThreeAxlesConfig::SideLinkedAndCenterDifferential), 4, two},
        {Four(T::FourAxlesConfig::FullLinkedSides), 6, two},
    };
    for (const Case& c : cases) {
        SimLogCapture log;
        Layout layout(c.wheels, c.settings);
        // Fatal on purpose: the lines below read entry 0. One bad layout gives one message, even
        // if several of its axles are out of range.
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, SimLogLevel::Error);
        EXPECT_EQ(log.entries[0].message, c.message);
        EXPECT_TRUE(layout.transmission.blocks().empty());
        // The car rolls on free wheels: the solver sees only them, and nothing fails.
        KzSolver solver;
        EXPECT_TRUE(solver.Initialize(layout.wheels, false));
        // Engine and gearbox are missing from the count because no block joins them to a wheel.
        EXPECT_EQ(solver.components().size(), c.wheels);
    }
}

TEST(KzTransmission, ConfigOutsideItsEnumerationBuildsNoTopBlock) {
    SimLogCapture log;
    // 7 matches no enumerator. With two axles the config decides every block, axle differentials
    // included, so nothing is built.
    Layout two(4, Two(static_cast<T::TwoAxlesConfig>(7)));
    EXPECT_TRUE(two.transmission.blocks().empty());
    // Three axles: the wheel-side blocks are already connected, so the solver check fails.
    Layout three(6, Three(static_cast<T::ThreeAxlesConfig>(7)));
    // The two side links and the two axle differentials, made before the config picks the block on
    // top of them.
    EXPECT_EQ(three.transmission.blocks().size(), 4u);
    EXPECT_EQ(three.Tree(), "");
    // One capture spans both layouts. An unknown config is not logged; for three axles it shows in
    // the solver's result instead.
    EXPECT_TRUE(log.entries.empty());
    KzSolver solver;
    EXPECT_FALSE(solver.Initialize(three.wheels, false));
    EXPECT_EQ(solver.components().size(), 6u);
    EXPECT_NE(solver.resultMessage().find("Aborted."), std::string::npos);
}

TEST(KzTransmission, OverridesRestoreTheConfiguredValues) {
    Layout layout(4, T::Settings{});
    KzTransmission& t = layout.transmission;
    // The configured values differ from everything an override forces (Locked, Open, stiffness 0
    // or 1), so a restored value cannot be mistaken for a forced one.
    t.axleDifferential->type = KzCDifferential::Type::ClutchPack;
    t.centerDifferential->type = KzCDifferential::Type::Viscous;
    t.torqueSplitter->stiffness = 0.5f;

    t.differentialOverride(T::Override::ForceLocked);
    EXPECT_EQ(t.axleDifferential->type, KzCDifferential::Type::Locked);
    // Goes from one forced state straight to the other. The saved type must remain ClutchPack;
    // saving again here would store Locked, and None would then bring back the wrong value.
    t.differentialOverride(T::Override::ForceUnlocked);
    EXPECT_EQ(t.axleDifferential->type, KzCDifferential::Type::Open);
    t.differentialOverride(T::Override::None);
    EXPECT_EQ(t.axleDifferential->type, KzCDifferential::Type::ClutchPack);
    EXPECT_EQ(t.differentialOverride(), T::Override::None);

    // The splitter block built by the layout shares the settings the override changes.
    const auto* splitter = dynamic_cast<const KzCTorqueSplitter*>(t.blocks().back().get());
    // The top block is added last, so back() is the splitter in the default layout.
    ASSERT_NE(splitter, nullptr);
    // This override acts on the center differential and the splitter together, although the
    // default layout builds only the splitter.
    t.transmissionOverride(T::Override::ForceUnlocked);
    EXPECT_EQ(splitter->settings->stiffness, 0.0f);
    EXPECT_EQ(t.centerDifferential->type, KzCDifferential::Type::Open);
    t.transmissionOverride(T::Override::ForceLocked);
    EXPECT_EQ(splitter->settings->stiffness, 1.0f);
    EXPECT_EQ(t.centerDifferential->type, KzCDifferential::Type::Locked);
    t.transmissionOverride(T::Override::None);
    EXPECT_EQ(splitter->settings->stiffness, 0.5f);
    EXPECT_EQ(t.centerDifferential->type, KzCDifferential::Type::Viscous);
}

TEST(KzTransmission, SettingsTellWhichSectionsMatter) {
    struct Case {
        T::Settings s;
        bool inter, center, splitter;
    };
    // The flags follow the letters I, C and S in the layout's tree: FullLinkedSides consists of A
    // and L only, so all three are false. They depend on the settings alone, and no wheels or
    // blocks are needed to ask.
    const Case cases[] = {
        {T::Settings{}, false, false, true},
        {Two(T::TwoAxlesConfig::CenterDifferential), false, true, false},
        {Two(T::TwoAxlesConfig::LinkedSides), false, false, false},
        {Three(T::ThreeAxlesConfig::SideLinkedAndCenterDifferential), false, true, false},
        {Three(T::ThreeAxlesConfig::SideLinkedAndTorqueSplitterAtIndependentAxle), false, false, true},
        {Four(T::FourAxlesConfig::DualInterAxleAndCenterDifferential), true, true, false},
        {Four(T::FourAxlesConfig::DualInterAxleDifferentialAndTorqueSplitter), true, false, true},
        {Four(T::FourAxlesConfig::DualLinkedSidesAndCenterDifferential), false, true, false},
        {Four(T::FourAxlesConfig::FullLinkedSides), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.s.hasInterAxleDifferential(), c.inter);
        EXPECT_EQ(c.s.hasCenterDifferential(), c.center);
        EXPECT_EQ(c.s.hasTorqueSplitter(), c.splitter);
    }
}

}  // namespace
}  // namespace vehicle::testing
