#pragma once
// KzTransmission: builds the driveline between the gearbox output and the driven wheels.
//
// From how many axles are driven, which ones, and how torque is divided between them, it creates
// the differentials and torque splitters, connects them to the wheel blocks and to the gearbox
// once, and owns them for the life of the vehicle. Two run-time overrides force the axle
// differentials, and the front-to-rear division, open or locked.
//
// Wheel numbering: two wheel blocks per axle in axle order; axle k has its left wheel at index 2k
// and its right wheel at 2k + 1. A feeds B when B's input 0 is connected to one of A's outputs;
// output 0 of a torque splitter is its directly driven side.

#include "vehicle/sim/KzBlockArena.h"
#include "vehicle/sim/KzCDifferential.h"
#include "vehicle/sim/KzCTorqueSplitter.h"
#include "vehicle/sim/KzComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vehicle {

class KzTransmission : public KzArenaObject {
public:
    enum class DrivenAxles : int32_t { None = 0, SingleAxle = 1, TwoAxles = 2, ThreeAxles = 3, FourAxles = 4 };
    enum class TwoAxlesConfig : int32_t { CenterDifferential = 0, TorqueSplitter = 1, LinkedSides = 2 };
    enum class ThreeAxlesConfig : int32_t {
        SideLinkedAndCenterDifferential = 0,
        SideLinkedAndTorqueSplitterAtLinkedAxles = 1,
        SideLinkedAndTorqueSplitterAtIndependentAxle = 2,
    };
    enum class FourAxlesConfig : int32_t {
        DualInterAxleAndCenterDifferential = 0,
        DualInterAxleDifferentialAndTorqueSplitter = 1,
        DualLinkedSidesAndCenterDifferential = 2,
        DualLinkedSidesAndTorqueSplitter = 3,
        FullLinkedSides = 4,
    };
    enum class Override : int32_t { None = 0, ForceLocked = 1, ForceUnlocked = 2 };

    /// Layout settings.
    struct Settings {
        DrivenAxles drivenAxles = DrivenAxles::TwoAxles;  ///< How many axles are driven
        int32_t firstDrivenAxle = 1;                      ///< Axle index of the first driven axle, 0..axles − 1
        int32_t secondDrivenAxle = 0;                     ///< Axle index of the second driven axle, 0..axles − 1
        int32_t thirdDrivenAxle = 2;                      ///< Axle index of the third driven axle, 0..axles − 1
        int32_t fourthDrivenAxle = 3;                     ///< Axle index of the fourth driven axle, 0..axles − 1
        TwoAxlesConfig twoDrivenAxlesConfig = TwoAxlesConfig::TorqueSplitter;  ///< Layout with two driven axles
        ThreeAxlesConfig threeDrivenAxlesConfig =
            ThreeAxlesConfig::SideLinkedAndTorqueSplitterAtLinkedAxles;  ///< Layout with three driven axles
        FourAxlesConfig fourDrivenAxlesConfig =
            FourAxlesConfig::DualLinkedSidesAndTorqueSplitter;  ///< Layout with four driven axles

        /// Which of the transmission's settings objects the chosen layout uses.
        bool hasInterAxleDifferential() const;
        bool hasCenterDifferential() const;
        bool hasTorqueSplitter() const;
    };

    KzTransmission();
    KzTransmission(const KzTransmission&) = delete;
    KzTransmission& operator=(const KzTransmission&) = delete;

    std::shared_ptr<Settings> settings;  ///< Layout
    std::shared_ptr<KzCDifferential::Settings>
        axleDifferential;  ///< Shared by every axle (and side-to-side) differential
    std::shared_ptr<KzCDifferential::Settings> centerDifferential;     ///< Shared by the front-to-rear differential
    std::shared_ptr<KzCDifferential::Settings> interAxleDifferential;  ///< Shared by the inter-axle differentials
    std::shared_ptr<KzCTorqueSplitter::Settings> torqueSplitter;       ///< Shared by the torque splitter

    /// The sections as a vehicle sets them up (KzVehicleController, and test rigs standing in for
    /// it): center and inter-axle differentials locked at 1:1, torque splitter stiffness 0.5.
    static void SetVehicleDefaults(KzCDifferential::Settings& center, KzCDifferential::Settings& interAxle,
                                   KzCTorqueSplitter::Settings& splitter);
    /// SetVehicleDefaults on this transmission's own sections.
    void SetVehicleDefaults() { SetVehicleDefaults(*centerDifferential, *interAxleDifferential, *torqueSplitter); }

    /// Builds the layout for drivenAxles and feeds its top block from output 0 of
    /// powerTrainOutput. None (or a value outside the enumeration) builds nothing.
    void SetupTransmission(const std::vector<KzComponent*>& wheels, KzComponent& powerTrainOutput);
    /// Any range of wheel blocks (KzWheel*, std::unique_ptr<KzWheel>, ...).
    template <typename Range>
    void SetupTransmission(const Range& wheels, KzComponent& powerTrainOutput) {
        std::vector<KzComponent*> list;
        for (const auto& w : wheels) list.push_back(&*w);
        SetupTransmission(list, powerTrainOutput);
    }
    void SetupSingleAxleTransmission(const std::vector<KzComponent*>& wheels, KzComponent& powerTrainOutput);
    void SetupTwoAxlesTransmission(const std::vector<KzComponent*>& wheels, KzComponent& powerTrainOutput);
    void SetupThreeAxlesTransmission(const std::vector<KzComponent*>& wheels, KzComponent& powerTrainOutput);
    void SetupFourAxlesTransmission(const std::vector<KzComponent*>& wheels, KzComponent& powerTrainOutput);

    Override differentialOverride() const { return m_differentialOverride; }
    /// ForceLocked / ForceUnlocked set every axle differential Locked / Open; None restores the
    /// type configured before the first override.
    void differentialOverride(Override value);
    Override transmissionOverride() const { return m_transmissionOverride; }
    /// ForceLocked / ForceUnlocked set the center differential Locked / Open and the splitter's
    /// stiffness 1 / 0; None restores both.
    void transmissionOverride(Override value);

    /// The blocks built by the layout, in creation order (the top block last).
    const std::vector<std::unique_ptr<KzComponent>>& blocks() const { return m_blocks; }

private:
    KzCDifferential& AxleDiff(const std::vector<KzComponent*>& wheels, int32_t axle);
    KzCDifferential& NewDifferential(const std::shared_ptr<KzCDifferential::Settings>& s);
    KzCDifferential& NewLink(KzComponent& out0, KzComponent& out1);
    KzCTorqueSplitter& NewSplitter();
    /// The block that joins two halves of the layout: the center differential or the torque splitter.
    KzComponent& NewCenterOrSplitter(bool center, KzComponent& out0, KzComponent& out1);
    static void Feed(KzComponent& upstream, KzComponent& out0, KzComponent& out1);
    static bool ValidAxle(int32_t axle, size_t wheelCount);

    Override m_differentialOverride = Override::None;
    KzCDifferential::Type m_differentialType = KzCDifferential::Type::Viscous;
    Override m_transmissionOverride = Override::None;
    KzCDifferential::Type m_transmissionDifferentialType = KzCDifferential::Type::Viscous;
    float m_torqueSplitterStiffness = 1.0f;

    std::vector<std::unique_ptr<KzComponent>> m_blocks;
};

}  // namespace vehicle
