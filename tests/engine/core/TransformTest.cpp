// Transforms: world and local poses through a hierarchy, re-parenting, look-at.
#include "CoreFixture.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct Transforms : coretest::World {
    GameObject* car = GameObject::Create("car");
    GameObject* wheel = GameObject::Create("wheel", &car->transform());
    void SetUp() override {
        car->transform().SetPosition({10, 0, 0});
        car->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
        car->transform().SetLocalScale({2, 2, 2});
        wheel->transform().SetLocalPosition({0, 0, 1});  // one unit ahead, before scaling
    }
};

}  // namespace

TEST_F(Transforms, WorldPoseComposesParentPoseAndScale) {
    Transform& w = wheel->transform();
    ExpectNear(w.position(), {12, 0, 0});  // ahead of a car facing +x, doubled
    ExpectNear(w.forward(), Vector3::right());
    ExpectNear(w.right(), Vector3::back());
    ExpectNear(w.lossyScale(), {2, 2, 2});
    ExpectNear(car->transform().TransformPoint({0, 1, 0}), {10, 2, 0});
    ExpectNear(car->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectNear(car->transform().TransformDirection(Vector3::forward()), Vector3::right());
    ExpectNear(car->transform().TransformVector(Vector3::forward()), {2, 0, 0});
    ExpectNear(car->transform().InverseTransformDirection(Vector3::right()), Vector3::forward());
    ExpectNear(w.localToWorldMatrix().MultiplyPoint3x4(Vector3::zero()), w.position());
    ExpectNear(w.worldToLocalMatrix().MultiplyPoint3x4(w.position()), Vector3::zero());
    EXPECT_NEAR(w.eulerAngles().y, 90.0f, 1e-3f);
}

// World poses are kept between changes; a change of any ancestor (pose, scale, parent) shows in
// the descendants at once and moves their worldVersion, reading does not.
TEST_F(Transforms, KeptWorldPosesFollowEveryAncestorChange) {
    GameObject* hub = GameObject::Create("hub", &wheel->transform());
    hub->transform().SetLocalPosition({0, 1, 0});
    Transform& h = hub->transform();
    Transform& w = wheel->transform();
    // The chain of local frames, worked through by hand (TransformPoint keeps nothing).
    auto throughChain = [&] {
        return w.parent()->TransformPoint(w.localPosition() + w.localRotation() * Vector3(0, 1, 0));
    };
    ExpectNear(h.position(), {12, 2, 0});
    const std::uint64_t v0 = h.worldVersion();
    EXPECT_EQ(h.worldVersion(), v0);  // reading changes nothing
    car->transform().SetPosition({0, 0, 0});
    EXPECT_NE(h.worldVersion(), v0);
    ExpectNear(h.position(), {2, 2, 0});
    const std::uint64_t v1 = h.worldVersion();
    w.SetLocalRotation(Quaternion::Euler(0, 0, 90));
    EXPECT_NE(h.worldVersion(), v1);
    ExpectNear(h.position(), throughChain());
    ExpectNear(h.up(), car->transform().rotation() * (Quaternion::Euler(0, 0, 90) * Vector3::up()));
    car->transform().SetLocalScale({1, 1, 1});
    ExpectNear(h.lossyScale(), {1, 1, 1});
    ExpectNear(h.position(), throughChain());
    GameObject* other = GameObject::Create("other");
    other->transform().SetPosition({0, 5, 0});
    const std::uint64_t v2 = h.worldVersion();
    w.SetParent(&other->transform(), false);  // keeps its local pose under the new parent
    EXPECT_NE(h.worldVersion(), v2);
    ExpectNear(h.position(), throughChain());
    EXPECT_NEAR(h.position().y, 5.0f, 1e-4f);
}

TEST_F(Transforms, SettingWorldPoseUnderAParentKeepsItExact) {
    Transform& w = wheel->transform();
    w.SetPosition({0, 5, 0});
    w.SetRotation(Quaternion::Euler(10, 20, 30));
    ExpectNear(w.position(), {0, 5, 0});
    EXPECT_NEAR(Quaternion::Angle(w.rotation(), Quaternion::Euler(10, 20, 30)), 0.0f, 0.05f);
}

TEST_F(Transforms, ReparentingKeepsWorldPoseOrLocalPoseOnRequest) {
    Transform& w = wheel->transform();
    Vector3 before = w.position();
    w.SetParent(nullptr);
    ExpectNear(w.position(), before);
    ExpectNear(w.lossyScale(), {2, 2, 2});
    EXPECT_EQ(car->transform().childCount(), 0);
    w.SetParent(&car->transform(), false);  // keep the local pose instead
    ExpectNear(w.localPosition(), before);
    EXPECT_EQ(w.parent(), &car->transform());
    // A cycle is refused.
    car->transform().SetParent(&w);
    EXPECT_EQ(car->transform().parent(), nullptr);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 1u);
}

TEST_F(Transforms, ParentingUnderAnInactiveObjectDeactivatesInHierarchy) {
    GameObject* box = GameObject::Create("box");
    box->SetActive(false);
    wheel->transform().SetParent(&box->transform());
    EXPECT_TRUE(wheel->activeSelf());
    EXPECT_FALSE(wheel->activeInHierarchy());
}

TEST_F(Transforms, LookAtRotateAndTranslate) {
    Transform& t = GameObject::Create("camera")->transform();
    t.LookAt(Vector3{0, 0, -5});
    ExpectNear(t.forward(), Vector3::back());
    t.SetRotation(Quaternion::identity());
    t.Rotate({0, 90, 0});
    ExpectNear(t.forward(), Vector3::right());
    t.Translate(Vector3::forward());  // along its own forward
    ExpectNear(t.position(), {1, 0, 0});
    t.Translate(Vector3::forward(), Space::World);
    ExpectNear(t.position(), {1, 0, 1});
    t.RotateAround(Vector3::zero(), Vector3::up(), 90.0f);
    ExpectNear(t.position(), {1, 0, -1});
}

TEST_F(Transforms, SiblingOrderCanBeChanged) {
    GameObject* a = GameObject::Create("a", &car->transform());
    GameObject* b = GameObject::Create("b", &car->transform());
    EXPECT_EQ(b->transform().GetSiblingIndex(), 2);
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(car->transform().GetChild(0), &b->transform());
    wheel->transform().SetAsLastSibling();
    EXPECT_EQ(car->transform().GetChild(2), &wheel->transform());
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
}

// Points go through the kept world pose where it gives the whole matrix and through every local
// frame where an uneven scale above turns into a shear: either way they agree with the product of
// the local matrices, both ways, and follow a scale that changes between the two.
TEST_F(Transforms, PointsMatchTheChainOfLocalMatricesWithAnyScales) {
    struct Case {
        const char* what;
        Vector3 rootScale, midScale, leafScale;
    };
    const Case cases[] = {
        {"even scales", {2, 2, 2}, {0.5f, 0.5f, 0.5f}, {3, 3, 3}},
        {"uneven leaf", {2, 2, 2}, {1, 1, 1}, {1, 3, 0.5f}},
        {"uneven middle (the leaf is sheared)", {1, 1, 1}, {1, 3, 0.5f}, {1, 1, 1}},
        {"uneven root", {4, 1, 2}, {1, 1, 1}, {2, 2, 2}},
        {"a flat axis", {1, 0, 1}, {1, 1, 1}, {1, 1, 1}},
    };
    Transform& root = car->transform();
    Transform& mid = wheel->transform();
    Transform& leaf = GameObject::Create("leaf", &mid)->transform();
    mid.SetLocalRotation(Quaternion::Euler(30, -20, 10));
    leaf.SetLocalPosition({0.5f, -1, 2});
    leaf.SetLocalRotation(Quaternion::Euler(-15, 40, 5));
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.SetLocalScale(c.rootScale);
        mid.SetLocalScale(c.midScale);
        leaf.SetLocalScale(c.leafScale);
        for (const Transform* t : {&root, &mid, &leaf}) {
            const Matrix4x4 m = t->localToWorldMatrix();
            ExpectNear(t->position(), m.MultiplyPoint3x4(Vector3::zero()));
            for (const Vector3& q : points) {
                const Vector3 world = t->TransformPoint(q);
                ExpectNear(world, m.MultiplyPoint3x4(q), 1e-3f);
                // Back again, where the scale can be undone.
                if (c.rootScale.y != 0.0f) ExpectNear(t->InverseTransformPoint(world), q, 1e-3f);
            }
        }
    }
}
