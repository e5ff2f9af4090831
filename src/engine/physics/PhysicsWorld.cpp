#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <bit>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsObjects.h"
#include "engine/physics/RayQuery.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainShape.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

using bullet::FromBt;
using bullet::ToBt;

namespace {

// Broad-phase groups. Static and kinematic things never meet each other; triggers meet what moves
// (a trigger riding on a body also meets static colliders).
enum Group : int {
    kDynamic = 1 << 0,
    kStatic = 1 << 1,
    kKinematic = 1 << 2,
    kTrigger = 1 << 3,        // trigger without a rigid body
    kMovingTrigger = 1 << 4,  // trigger moving with a rigid body
};
constexpr int kMaskDynamic = kDynamic | kStatic | kKinematic | kTrigger | kMovingTrigger;
constexpr int kMaskStatic = kDynamic | kMovingTrigger;
constexpr int kMaskKinematic = kDynamic | kTrigger | kMovingTrigger;
constexpr int kMaskTrigger = kDynamic | kKinematic;
constexpr int kMaskMovingTrigger = kDynamic | kStatic | kKinematic;

constexpr float kMinMass = 1e-4f;
// Bullet's own pools of contact manifolds and pair algorithms, filled when the world is made;
// beyond them it takes blocks from BulletMemory. Its default (4096 each) costs milliseconds of
// page faults for every world, a menu's as well as a level's.
constexpr int kPooledPairs = 256;
constexpr float kSleepLinear = 0.05f;   // m/s below which a body may fall asleep
constexpr float kSleepAngular = 0.05f;  // rad/s
constexpr float kNoColliderRadius = 0.05f;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

/// Bullet damps by (1 − d)^dt per step; our drag shrinks the velocity by 1/(1 + drag·dt).
float BulletDamping(float drag, float dt) {
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    const double d = 1.0 - std::pow(1.0 + static_cast<double>(drag) * dt, -1.0 / dt);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

Vector3 Cross(const Vector3& a, const Vector3& b) { return Vector3::Cross(a, b); }

/// Diagonal of R · diag(I) · Rᵀ: principal moments seen on the axes of the frame R maps into.
Vector3 RotatedDiagonal(const Quaternion& r, const Vector3& inertia) {
    const Vector3 ex = r * Vector3::right(), ey = r * Vector3::up(), ez = r * Vector3::forward();
    auto row = [&](int k) { return ex[k] * ex[k] * inertia.x + ey[k] * ey[k] * inertia.y + ez[k] * ez[k] * inertia.z; };
    return {row(0), row(1), row(2)};
}

template <typename T>
void EraseSerial(std::vector<T*>& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (it != list.end()) list.erase(it);
}

template <typename F>
void ForEachReceiver(GameObject& go, F&& call) {
    // By index: a handler may add components to the object.
    for (std::size_t i = 0; i < go.components().size(); ++i) {
        Component* c = go.components()[i].get();
        if (c && c->isAlive() && c->isActiveAndEnabled()) call(*c);  // call guards the hook itself
    }
}

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& o)
        : owner(o), config(Pools()), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(ToBt(gravity));
        world.setForceUpdateAllAabbs(false);
        TerrainShape::RegisterContactTests(dispatcher);
        colliders.reserve(256);
        bodies.reserve(64);
        wheels.reserve(64);
        movedBoxes.reserve(64);
        loose.reserve(256);
        rebuilt.reserve(16);
    }

    static btDefaultCollisionConstructionInfo Pools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kPooledPairs;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kPooledPairs;
        info.m_customCollisionAlgorithmMaxElementSize = static_cast<int>(TerrainShape::ContactTestSize());
        return info;
    }

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    Vector3 gravity = Physics::DefaultGravity;

    std::vector<Collider*> colliders;  // registration order
    std::vector<Collider*> loose;      // of them, those not part of a body's compound
    bool looseStale = true;
    std::vector<Collider*> rebuilt;  // scratch: a body's colliders to rebuild
    std::vector<Rigidbody*> bodies;
    std::vector<WheelCollider*> wheels;
    std::uint32_t nextSerial = 1;
    bool wheelsDirty = true;
    bool needsSync = true;
    // Wheel rays cast ahead of a step are reused by it while the epoch stands and none of the
    // boxes swept by what moved since (pairs of corners) meets them. The epoch moves on with
    // every step and every change of shapes or of the set of objects.
    std::uint64_t rayEpoch = 1;
    std::vector<btVector3> movedBoxes;
    // Moves on whenever the broad phase may have changed (a step, an object added, removed,
    // moved or reshaped): what was gathered from it before is stale.
    std::uint64_t treeVersion = 1;
    // What the last wheel ray's body has near it; the other wheels of that body use it too.
    struct NearBody {
        const btCollisionObject* body = nullptr;
        std::uint64_t treeVersion = 0;
        RayQuery::Near near;
    } nearBody;
    float stepDt = 0.02f;
    ContactTracker contacts;

    // --- finding what belongs together ---
    Rigidbody* FindBody(Transform& from) const {
        for (Transform* t = &from; t; t = t->parent()) {
            Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
            if (rb && rb->world_ == &owner && rb->serial_ != 0) return rb;
        }
        return nullptr;
    }
    static bool InWorld(const btCollisionObject* o) { return o && o->getBroadphaseHandle() != nullptr; }

    // --- what rays cast ahead of the step may still rely on ---
    void ShapesChanged() {
        ++rayEpoch;
        ++treeVersion;
    }
    /// Notes where an object is now (call before and after moving it).
    void NoteBounds(const btCollisionObject& o) {
        ++treeVersion;
        if (!o.getCollisionShape()) return;
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        movedBoxes.push_back(lo);
        movedBoxes.push_back(hi);
    }
    bool CrossesMoved(const WheelCollider::GroundRay& r) const {
        const Vector3 end = r.origin + r.direction * r.length;
        const btVector3 lo(std::min(r.origin.x, end.x), std::min(r.origin.y, end.y), std::min(r.origin.z, end.z));
        const btVector3 hi(std::max(r.origin.x, end.x), std::max(r.origin.y, end.y), std::max(r.origin.z, end.z));
        for (std::size_t i = 0; i + 1 < movedBoxes.size(); i += 2)
            if (TestAabbAgainstAabb2(lo, hi, movedBoxes[i], movedBoxes[i + 1])) return true;
        return false;
    }

    static Collider::BuiltFrom BuiltFrom(Collider& c) {
        Collider::BuiltFrom b;
        b.shapeKey = c.ShapeKey();
        b.center = c.center;
        b.friction = c.friction;
        b.bounciness = c.bounciness;
        b.trigger = c.isTrigger;
        return b;
    }
    static bool SameBits(float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    }
    static bool SameBits(const Vector3& a, const Vector3& b) {
        return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
    }
    /// The collider's own settings are those its shape was built from (the scale aside).
    static bool SameSettings(Collider& c) {
        const Collider::BuiltFrom& b = c.built_;
        return c.isTrigger == b.trigger && SameBits(c.friction, b.friction) && SameBits(c.bounciness, b.bounciness) &&
               SameBits(c.center, b.center) && c.ShapeKey() == b.shapeKey;
    }

    static btTransform ShapeWorldTransform(Collider& c, const Vector3& pos, const Quaternion& rot,
                                           const Vector3& scale) {
        const Vector3 offset = Vector3::Scale(c.center, scale) + c.ShapeOrigin(scale);
        return ToBt(pos + rot * offset, rot);
    }

    // --- colliders ---
    void Attach(Collider& c) {
        ShapesChanged();
        looseStale = true;
        Transform& t = c.transform();
        const Vector3 scale = t.lossyScale();
        c.built_ = BuiltFrom(c);
        c.builtScale_ = scale;
        Rigidbody* body = FindBody(t);
        if (body && !c.isTrigger && !c.CanMove()) {
            Debug::LogWarning("{} on \"{}\" cannot move with a rigid body; it stays static", "HeightFieldCollider",
                              c.name());
            body = nullptr;
        }
        c.attached_ = body;
        c.shape_ = c.CreateShape(scale, body != nullptr && !c.isTrigger);
        if (!c.shape_) return;  // an empty mesh or height field: nothing to collide with yet
        if (body && !c.isTrigger) {
            auto& list = body->colliders_;
            auto at = std::find_if(list.begin(), list.end(), [&](Collider* o) { return o->serial_ > c.serial_; });
            list.insert(at, &c);
            RebuildBody(*body);
        } else {
            CreateOwnObject(c, scale);
        }
    }

    /// Bodies asleep on or beside an object that goes away or moves must not stay hanging there.
    void WakeBodiesNear(const btCollisionObject& o) {
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        const btVector3 margin(0.1f, 0.1f, 0.1f);
        lo -= margin;
        hi += margin;
        for (Rigidbody* b : bodies) {
            btRigidBody& body = *b->body_;
            if (body.isActive() || b->isKinematic) continue;
            btVector3 blo, bhi;
            body.getAabb(blo, bhi);
            if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) body.activate(true);
        }
    }

    void Detach(Collider& c) {
        ShapesChanged();
        looseStale = true;
        if (c.object_) {
            // A trigger going away leaves what rests beside it resting.
            if (!c.isTrigger && InWorld(c.object_)) WakeBodiesNear(*c.object_);
            if (InWorld(c.object_)) world.removeCollisionObject(c.object_);
            delete c.object_;
            c.object_ = nullptr;
        }
        if (Rigidbody* body = c.attached_) {
            auto& list = body->colliders_;
            auto it = std::find(list.begin(), list.end(), &c);
            if (it != list.end()) {
                list.erase(it);
                RebuildBody(*body);
            }
        }
        delete c.shape_;
        c.shape_ = nullptr;
        c.attached_ = nullptr;
        c.childIndex_ = -1;
    }

    void CreateOwnObject(Collider& c, const Vector3& scale) {
        auto* o = new btCollisionObject();
        o->setCollisionShape(c.shape_);
        o->setUserIndex(static_cast<int>(ObjectKind::OwnObject));
        o->setUserPointer(&c);
        int flags = o->getCollisionFlags();
        if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (!c.attached_) flags |= btCollisionObject::CF_STATIC_OBJECT;
        o->setCollisionFlags(flags);
        if (c.isTrigger)
            o->setActivationState(DISABLE_DEACTIVATION);
        else if (!c.attached_)
            o->setActivationState(ISLAND_SLEEPING);  // Bullet leaves its bounds alone; a move updates them
        o->setFriction(c.friction);
        o->setRestitution(c.bounciness);
        Transform& t = c.transform();
        c.syncedVersion_ = t.worldVersion();
        c.syncedPosition_ = t.position();
        c.syncedRotation_ = t.rotation();
        o->setWorldTransform(ShapeWorldTransform(c, c.syncedPosition_, c.syncedRotation_, scale));
        int group = kStatic, mask = kMaskStatic;
        if (c.isTrigger) {
            group = c.attached_ ? kMovingTrigger : kTrigger;
            mask = c.attached_ ? kMaskMovingTrigger : kMaskTrigger;
        }
        world.addCollisionObject(o, group, mask);
        c.object_ = o;
    }

    void Rehome(Collider& c) {
        Detach(c);
        Attach(c);
    }

    // --- bodies ---
    /// Rebuilds the compound shape, centre of mass, inertia and material of a body from its colliders.
    void RebuildBody(Rigidbody& b) {
        ShapesChanged();
        btCompoundShape& compound = *b.compound_;
        for (int i = compound.getNumChildShapes() - 1; i >= 0; --i) compound.removeChildShapeByIndex(i);

        // Colliders are placed relative to the body's Transform; Bullet gets the physics pose (the
        // same, unless the Transform shows an interpolated pose right now).
        Transform& bt = b.transform();
        const Vector3 bodyPos = bt.position();
        const Quaternion inv = Quaternion::Inverse(bt.rotation());

        struct Part {
            Vector3 center;
            Quaternion rotation;
            float volume;
        };
        std::vector<Part> parts;  // rebuilding is not part of a regular step
        parts.reserve(b.colliders_.size());
        float totalVolume = 0.0f;
        Vector3 weighted;
        for (Collider* c : b.colliders_) {
            Transform& ct = c->transform();
            const Vector3 scale = ct.lossyScale();
            const Quaternion relRot = inv * ct.rotation();
            const Vector3 relPos = inv * (ct.position() - bodyPos);
            Part p{relPos + relRot * (Vector3::Scale(c->center, scale) + c->ShapeOrigin(scale)), relRot,
                   std::max(c->Volume(scale), 1e-9f)};
            totalVolume += p.volume;
            weighted += p.center * p.volume;
            c->localPosition_ = ct.localPosition();
            c->localRotation_ = ct.localRotation();
            c->syncedVersion_ = ct.version();
            parts.push_back(p);
        }
        // The colliders' own centre of mass. The inertia is theirs about it; a centre of mass set by
        // hand (ballast) moves the point the body turns about, not its resistance to turning.
        const Vector3 centroid = totalVolume > 0.0f ? weighted / totalVolume : Vector3::zero();
        if (!b.comFixed_) b.com_ = centroid;

        Vector3 inertia;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            Collider* c = b.colliders_[i];
            const Part& p = parts[i];
            compound.addChildShape(ToBt(p.center - b.com_, p.rotation), c->shape_);
            c->childIndex_ = static_cast<int>(i);
            const float share = p.volume / totalVolume;  // of 1 kg
            btVector3 local;
            c->shape_->calculateLocalInertia(share, local);
            const Vector3 d = p.center - centroid;
            const Vector3 parallel{share * (d.y * d.y + d.z * d.z), share * (d.x * d.x + d.z * d.z),
                                   share * (d.x * d.x + d.y * d.y)};
            inertia += RotatedDiagonal(p.rotation, FromBt(local)) + parallel;
        }
        btRigidBody& body = *b.body_;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (parts.empty()) {
            // A body without colliders still falls; a small sphere keeps Bullet's bounds valid, and
            // it touches nothing.
            static btSphereShape placeholder(kNoColliderRadius);
            compound.addChildShape(btTransform::getIdentity(), &placeholder);
            const float r = 0.5f;
            inertia = Vector3::one() * (0.4f * r * r);
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        }
        body.setCollisionFlags(flags);
        b.inertiaPerKg_ = Vector3::Max(inertia, Vector3::one() * 1e-6f);
        if (!parts.empty()) {
            body.setFriction(b.colliders_.front()->friction);
            body.setRestitution(b.colliders_.front()->bounciness);
        }
        // Keep the object where it is while the centre of mass moves inside it.
        const btTransform xf = ToBt(b.currentPosition_ + b.currentRotation_ * b.com_, b.currentRotation_);
        body.setWorldTransform(xf);
        body.setInterpolationWorldTransform(xf);
        ApplyMass(b);
        ApplyCcd(b);
        if (InWorld(&body)) {
            world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(),
                                                                                  &dispatcher);
            world.updateSingleAabb(&body);
        }
    }

    void ApplyMass(Rigidbody& b) {
        btRigidBody& body = *b.body_;
        const float m = std::max(b.mass, kMinMass);
        if (b.isKinematic) {
            body.setMassProps(0.0f, btVector3(0, 0, 0));
        } else {
            body.setMassProps(m, ToBt(b.inertiaPerKg_ * m));
        }
        body.updateInertiaTensor();
        b.builtMass_ = b.mass;
    }

    void ApplyCcd(Rigidbody& b) {
        btRigidBody& body = *b.body_;
        b.builtCcd_ = b.continuousCollision;
        if (!b.continuousCollision || b.colliders_.empty()) {
            body.setCcdMotionThreshold(0.0f);
            return;
        }
        btVector3 lo, hi;
        b.compound_->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        const float smallest = std::max(std::min({half.x(), half.y(), half.z()}), 0.01f);
        body.setCcdMotionThreshold(smallest);
        body.setCcdSweptSphereRadius(smallest * 0.8f);
    }

    void AddBodyToWorld(Rigidbody& b) {
        btRigidBody& body = *b.body_;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.isKinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setActivationState(DISABLE_DEACTIVATION);
        } else {
            body.forceActivationState(ACTIVE_TAG);
        }
        body.setCollisionFlags(flags);
        b.builtKinematic_ = b.isKinematic;
        ApplyMass(b);
        ApplyGravity(b);
        world.addRigidBody(&body, b.isKinematic ? kKinematic : kDynamic, b.isKinematic ? kMaskKinematic : kMaskDynamic);
        ApplyGravity(b);  // addRigidBody gives every body the world's gravity
    }

    void ApplyGravity(Rigidbody& b) {
        btRigidBody& body = *b.body_;
        const bool pulled = b.useGravity && !b.isKinematic;
        int flags = body.getFlags();
        if (pulled) {
            body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(ToBt(gravity));
        } else {
            body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        b.builtGravity_ = b.useGravity;
    }

    /// Pushes changed settings of a body into Bullet.
    void ApplySettings(Rigidbody& b, float dt) {
        btRigidBody& body = *b.body_;
        if (b.isKinematic != b.builtKinematic_) {
            ShapesChanged();
            world.removeRigidBody(&body);
            AddBodyToWorld(b);
        }
        if (b.mass != b.builtMass_) ApplyMass(b);
        if (b.useGravity != b.builtGravity_) {
            ApplyGravity(b);
            if (!b.isKinematic) body.activate(true);
        }
        if (b.drag != b.builtDrag_ || b.angularDrag != b.builtAngularDrag_ || dt != b.builtStep_) {
            body.setDamping(BulletDamping(b.drag, dt), BulletDamping(b.angularDrag, dt));
            b.builtDrag_ = b.drag;
            b.builtAngularDrag_ = b.angularDrag;
            b.builtStep_ = dt;
        }
        if (b.constraints != b.builtConstraints_) {
            using namespace RigidbodyConstraints;
            const std::uint32_t c = b.constraints;
            body.setLinearFactor(btVector3((c & FreezePositionX) ? 0.0f : 1.0f, (c & FreezePositionY) ? 0.0f : 1.0f,
                                           (c & FreezePositionZ) ? 0.0f : 1.0f));
            body.setAngularFactor(btVector3((c & FreezeRotationX) ? 0.0f : 1.0f, (c & FreezeRotationY) ? 0.0f : 1.0f,
                                            (c & FreezeRotationZ) ? 0.0f : 1.0f));
            b.builtConstraints_ = c;
        }
        if (b.continuousCollision != b.builtCcd_) ApplyCcd(b);
    }

    /// Puts the body at a pose at once: no velocity comes from the jump.
    void Teleport(Rigidbody& b, const Vector3& pos, const Quaternion& rot) {
        // Its wheels start afresh at the new place: no contact and no damper history from the old.
        for (WheelCollider* w : wheels)
            if (w->body_ == &b) {
                w->grounded_ = false;
                w->hasPreviousCompression_ = false;
                w->stepRay_.hit = false;
            }
        btRigidBody& body = *b.body_;
        const btTransform xf = ToBt(pos + rot * b.com_, rot);
        NoteBounds(body);
        body.setWorldTransform(xf);
        NoteBounds(body);
        body.setInterpolationWorldTransform(xf);
        if (!b.isKinematic) body.activate(true);
        if (InWorld(&body)) world.updateSingleAabb(&body);
        b.previousPosition_ = b.currentPosition_ = pos;
        b.previousRotation_ = b.currentRotation_ = rot;
    }

    void WriteTransform(Rigidbody& b, const Vector3& pos, const Quaternion& rot) {
        Transform& t = b.transform();
        // Changed by someone since the world last looked (it can only have been moved to the pose
        // it had): the next sync looks at the Transform afresh.
        const bool asLeft = t.worldVersion() == b.writtenVersion_;
        t.SetPositionAndRotation(pos, rot);
        // Remember what the Transform reads back, so only a change by someone else counts as a move.
        b.writtenPosition_ = t.position();
        b.writtenRotation_ = t.rotation();
        b.writtenVersion_ = asLeft ? t.worldVersion() : 0;
    }

    // --- the step's phases ---
    void SyncScene(float dt) {
        needsSync = false;
        // Each body with the colliders it is made of, while its data is at hand; then the
        // colliders with an object of their own (static ones and triggers) and those without a
        // shape yet, in registration order.
        for (Rigidbody* b : bodies) {
            ApplySettings(*b, dt);
            SyncBodyPose(*b);
            SyncParts(*b);
        }
        if (looseStale) {
            loose.clear();
            for (Collider* c : colliders)
                if (!IsPart(*c)) loose.push_back(c);
            looseStale = false;
        }
        for (std::size_t i = 0; i < loose.size(); ++i) SyncCollider(*loose[i]);
        if (wheelsDirty) {
            for (WheelCollider* w : wheels) w->body_ = FindBody(w->transform());
            wheelsDirty = false;
        }
    }

    /// The collider is one child of its body's compound shape.
    static bool IsPart(const Collider& c) { return c.attached_ && !c.object_ && c.shape_; }

    /// The colliders a body is made of: a changed setting, scale or place in the body rebuilds them.
    void SyncParts(Rigidbody& b) {
        const bool scaleMoved = b.scaleMoved_;
        b.scaleMoved_ = false;
        Transform& bt = b.transform();
        bool moved = false;
        for (Collider* c : b.colliders_) {
            Transform& t = c->transform();
            bool scaleMayDiffer = scaleMoved;
            bool placeMayDiffer = false;
            if (&t != &bt) {
                // On a child of the body's object that kept its local pose and scale (and its
                // parent), the place in the body stands and the scale follows the body's.
                const bool kept = t.parent() == &bt && t.version() == c->syncedVersion_;
                scaleMayDiffer |= !kept;
                placeMayDiffer = !kept;
            }
            if (!SameSettings(*c) || (scaleMayDiffer && !SameBits(t.lossyScale(), c->builtScale_))) {
                rebuilt.push_back(c);  // changed shape, size, scale, trigger flag or material
                continue;
            }
            if (placeMayDiffer) {
                if (t.localPosition() != c->localPosition_ || t.localRotation() != c->localRotation_)
                    moved = true;  // the collider moved inside its body
                else
                    c->syncedVersion_ = t.version();
            }
        }
        for (std::size_t i = 0; i < rebuilt.size(); ++i) Rehome(*rebuilt[i]);  // the body is rebuilt with them
        rebuilt.clear();
        if (moved) RebuildBody(b);
    }

    /// A collider with an object of its own, or without a shape yet.
    void SyncCollider(Collider& c) {
        Transform& t = c.transform();
        const std::uint64_t version = t.worldVersion();
        // An own object unmoved since the last sync (nor anything above it) kept its scale too.
        const bool unmoved = c.object_ && version == c.syncedVersion_;
        if (!SameSettings(c) || (!unmoved && !SameBits(t.lossyScale(), c.builtScale_))) {
            Rehome(c);  // changed shape, size, scale, trigger flag or material
            return;
        }
        if (unmoved || !c.object_) return;
        c.syncedVersion_ = version;
        const Vector3 pos = t.position();
        const Quaternion rot = t.rotation();
        if (pos != c.syncedPosition_ || rot != c.syncedRotation_) {
            const Vector3 scale = t.lossyScale();
            c.syncedPosition_ = pos;
            c.syncedRotation_ = rot;
            if (!c.isTrigger) WakeBodiesNear(*c.object_);  // what rested on it at the old place
            NoteBounds(*c.object_);
            c.object_->setWorldTransform(ShapeWorldTransform(c, pos, rot, scale));
            NoteBounds(*c.object_);
            world.updateSingleAabb(c.object_);
            if (!c.isTrigger) WakeBodiesNear(*c.object_);  // what it moved into
        }
    }

    void SyncBodyPose(Rigidbody& b) {
        btRigidBody& body = *b.body_;
        Transform& t = b.transform();
        // The Transform as the world left it (its world version unchanged): neither moved nor
        // scaled by anyone.
        if (t.worldVersion() != b.writtenVersion_) {
            const Vector3 pos = t.position();
            const Quaternion rot = t.rotation();
            if (pos != b.writtenPosition_ || rot != b.writtenRotation_) {
                Teleport(b, pos, rot);  // moved through its Transform
                b.writtenPosition_ = pos;
                b.writtenRotation_ = rot;
            }
            const Vector3 scale = t.lossyScale();
            if (!SameBits(scale, b.syncedScale_)) {
                b.syncedScale_ = scale;
                b.scaleMoved_ = true;  // its colliders check theirs
            }
            b.writtenVersion_ = t.worldVersion();
        }
        if (b.hasMoveTarget_ || b.hasMoveRotation_) {
            const Vector3 p = b.hasMoveTarget_ ? b.movePosition_ : b.currentPosition_;
            const Quaternion q = b.hasMoveRotation_ ? b.moveRotation_ : b.currentRotation_;
            b.hasMoveTarget_ = b.hasMoveRotation_ = false;
            if (b.isKinematic) {
                // Bullet derives the kinematic velocity from the last pose to this one.
                NoteBounds(body);
                body.setWorldTransform(ToBt(p + q * b.com_, q));
                NoteBounds(body);
            } else {
                Teleport(b, p, q);
            }
        }
        b.stepVelocity_ = FromBt(body.getLinearVelocity());
        b.stepAngularVelocity_ = FromBt(body.getAngularVelocity());
    }

    void UpdateSuspension(float dt) {
        WheelCollider::SimulateAll(wheels, dt);
        movedBoxes.clear();
    }

    void Simulate(float dt) { world.stepSimulation(dt, 0, dt); }

    /// Dynamic bodies' poses go to their Transforms, and every awake object's bounds to the broad
    /// phase, so that ray casts until the next step see things where they are now. Both in Bullet's
    /// order of objects (the bounds as btCollisionWorld::updateAabbs sets them), each body's while
    /// its data is at hand.
    void WriteBack() {
        btCollisionObjectArray& objects = world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            btCollisionObject* o = objects[i];
            if (static_cast<ObjectKind>(o->getUserIndex()) == ObjectKind::Body)
                WriteBack(*static_cast<Rigidbody*>(o->getUserPointer()));
            if (o->isActive()) world.updateSingleAabb(o);
        }
    }

    void WriteBack(Rigidbody& b) {
        btRigidBody& body = *b.body_;
        if (!Finite(FromBt(body.getLinearVelocity())) || !Finite(FromBt(body.getAngularVelocity())) ||
            !Finite(FromBt(body.getWorldTransform().getOrigin()))) {
            Recover(b);  // Bullet may also have taken it out of the simulation
            return;
        }
        if (!b.isKinematic && !body.isActive()) return;
        if (!b.isKinematic) {
            const btVector3 w = body.getAngularVelocity();
            const float limit = std::max(b.maxAngularVelocity, 0.0f);
            if (w.length2() > limit * limit) body.setAngularVelocity(w * (limit / w.length()));
        }
        const btTransform& xf = body.getWorldTransform();
        const Quaternion rot = FromBt(xf.getRotation());
        const Vector3 pos = FromBt(xf.getOrigin()) - rot * b.com_;
        if (!Finite(pos) || !Finite(rot)) {
            Recover(b);
            return;
        }
        if (pos == b.currentPosition_ && rot == b.currentRotation_) return;
        b.previousPosition_ = b.currentPosition_;
        b.previousRotation_ = b.currentRotation_;
        b.currentPosition_ = pos;
        b.currentRotation_ = rot;
        WriteTransform(b, pos, rot);
    }

    static bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    static bool Finite(const Quaternion& q) {
        return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    }

    /// A body whose state stopped being finite (forces of infinite size, a degenerate shape) goes
    /// back to its last finite pose, at rest, rather than spreading NaN through the scene.
    void Recover(Rigidbody& b) {
        if (!b.reportedNonFinite_) {
            Debug::LogError(
                "Rigidbody \"{}\": its motion stopped being finite; it is put back at its last pose, at rest",
                b.name());
            b.reportedNonFinite_ = true;
        }
        btRigidBody& body = *b.body_;
        body.clearForces();
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        if (!b.isKinematic) body.forceActivationState(ACTIVE_TAG);
        Teleport(b, b.currentPosition_, b.currentRotation_);
    }

    bool CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 const btCollisionObject* ignore, RaycastHit& hit) {
        return RayQuery::Cast(world, origin, direction, maxDistance, layerMask, ignore, hit);
    }

    /// A short ray of one body (a wheel's): the objects near the body are gathered from the broad
    /// phase once and kept for its other rays while the broad phase stands.
    bool CastNearBody(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      const btCollisionObject* body, RaycastHit& hit) {
        RayQuery::Segment ray;
        if (!body || !InWorld(body) || !RayQuery::Prepare(origin, direction, maxDistance, ray))
            return CastRay(origin, direction, maxDistance, layerMask, body, hit);
        NearBody& n = nearBody;
        if (n.body != body || n.treeVersion != treeVersion || !n.near.Holds(ray)) {
            // The body's bounds, widened by the ray's length each way, and the ray itself.
            const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
            const btScalar reach = ray.distance + 0.5f;
            btVector3 lo = proxy->m_aabbMin - btVector3(reach, reach, reach);
            btVector3 hi = proxy->m_aabbMax + btVector3(reach, reach, reach);
            lo.setMin(ray.from);
            lo.setMin(ray.to);
            hi.setMax(ray.from);
            hi.setMax(ray.to);
            RayQuery::Gather(broadphase, lo, hi, body, n.near);
            n.body = body;
            n.treeVersion = treeVersion;
        }
        if (!n.near.complete || !n.near.Holds(ray))
            return CastRay(origin, direction, maxDistance, layerMask, body, hit);
        return RayQuery::CastAmong(n.near, ray, layerMask, body, hit);
    }

    // --- events ---
    static bool Alive(const Collider* c, std::uint32_t serial, const PhysicsWorld* w) {
        return c->serial_ == serial && c->world_ == w;
    }

    Vector3 PointVelocity(const Collider& c, const Vector3& p) const {
        const Rigidbody* rb = c.attached_;
        if (!rb || !rb->body_) return Vector3::zero();
        if (rb->isKinematic) return rb->GetPointVelocity(p);
        return rb->stepVelocity_ + Cross(rb->stepAngularVelocity_, p - rb->worldCenterOfMass());
    }

    template <typename F>
    static void ForEachReceiverOf(Collider& c, F&& call) {
        GameObject* bodyObject = c.attached_ ? &c.attached_->gameObject() : nullptr;
        if (bodyObject) ForEachReceiver(*bodyObject, call);
        if (&c.gameObject() != bodyObject) ForEachReceiver(c.gameObject(), call);
    }

    void DeliverCollision(Collider& self, Collider& other, const ContactTracker::Pair& pair, float side) {
        Collision col;
        col.collider = &other;
        col.rigidbody = other.attached_;
        col.gameObject = other.attached_ ? &other.attached_->gameObject() : &other.gameObject();
        col.thisCollider = &self;
        col.point = pair.point;
        col.normal = pair.normalOnB * side;
        col.impulse = pair.normalOnB * (pair.impulse * side);
        col.relativeVelocity = PointVelocity(other, pair.point) - PointVelocity(self, pair.point);
        ForEachReceiverOf(
            self, [&](Component& c) { Engine::Guarded(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(col); }); });
    }

    void DispatchEvents() {
        for (const ContactTracker::Pair& pair : contacts.started()) {
            const auto sa = static_cast<std::uint32_t>(pair.key >> 32), sb = static_cast<std::uint32_t>(pair.key);
            auto alive = [&] { return Alive(pair.a, sa, &owner) && Alive(pair.b, sb, &owner); };
            if (!alive()) continue;
            if (pair.trigger) {
                Collider& trigger = pair.a->isTrigger ? *pair.a : *pair.b;
                Collider& other = &trigger == pair.a ? *pair.b : *pair.a;
                ForEachReceiverOf(other, [&](Component& c) {
                    Engine::Guarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(trigger); });
                });
                if (alive())
                    ForEachReceiverOf(trigger, [&](Component& c) {
                        Engine::Guarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); });
                    });
            } else {
                DeliverCollision(*pair.a, *pair.b, pair, 1.0f);
                if (alive()) DeliverCollision(*pair.b, *pair.a, pair, -1.0f);
            }
        }
    }

    // --- interpolation ---
    void ShowInterpolated() {
        const auto& ts = Engine::Current().time();
        const float alpha = ts.fixedDeltaTime > 0.0
                                ? static_cast<float>(std::clamp(ts.accumulator / ts.fixedDeltaTime, 0.0, 1.0))
                                : 1.0f;
        for (Rigidbody* b : bodies) {
            if (b->interpolation != RigidbodyInterpolation::Interpolate) continue;
            const Vector3 p = Vector3::LerpUnclamped(b->previousPosition_, b->currentPosition_, alpha);
            const Quaternion q = Quaternion::Slerp(b->previousRotation_, b->currentRotation_, alpha);
            if (!PhysicsAccess::AtWrittenPose(*b)) continue;  // moved by someone
            WriteTransform(*b, p, q);
        }
    }

    void RestorePhysicsPose() {
        for (Rigidbody* b : bodies) {
            if (b->interpolation != RigidbodyInterpolation::Interpolate) continue;
            if (!PhysicsAccess::AtWrittenPose(*b)) continue;
            if (b->writtenPosition_ == b->currentPosition_ && b->writtenRotation_ == b->currentRotation_) continue;
            WriteTransform(*b, b->currentPosition_, b->currentRotation_);
        }
    }
};

PhysicsWorld::PhysicsWorld() : impl_((BulletMemory::Install(), std::make_unique<Impl>(*this))) {}

PhysicsWorld::~PhysicsWorld() {
    Physics::ForgetWorld(*this);
    Impl& m = *impl_;
    while (!m.wheels.empty()) Unregister(*m.wheels.back());
    while (!m.colliders.empty()) Unregister(*m.colliders.back());
    while (!m.bodies.empty()) Unregister(*m.bodies.back());
}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vector3& g) {
    impl_->gravity = g;
    impl_->world.setGravity(ToBt(g));
    for (Rigidbody* b : impl_->bodies) {
        impl_->ApplyGravity(*b);
        if (!b->isKinematic) b->body_->activate(true);  // sleepers feel the new pull too
    }
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, const Rigidbody* ignore) {
    if (impl_->needsSync) impl_->SyncScene(impl_->stepDt);
    const btCollisionObject* skip = ignore && ignore->world_ == this ? ignore->body_ : nullptr;
    return impl_->CastRay(origin, direction, maxDistance, layerMask, skip, hit);
}

void PhysicsWorld::Step(float dt) {
    Impl& m = *impl_;
    const auto t0 = Clock::now();
    m.stepDt = dt;
    m.SyncScene(dt);
    const auto t1 = Clock::now();
    m.UpdateSuspension(dt);
    const auto t2 = Clock::now();
    m.Simulate(dt);
    const auto t3 = Clock::now();
    m.WriteBack();  // and the broad phase's bounds
    ++m.rayEpoch;   // and rays cast before it are stale
    ++m.treeVersion;
    m.contacts.Update(m.dispatcher);
    const auto t4 = Clock::now();
    stats_.steps += 1;
    stats_.suspensionSeconds += Seconds(t2 - t1);
    stats_.simulateSeconds += Seconds(t3 - t2);
    stats_.stepSeconds += Seconds(t4 - t0);
    stats_.bodies = static_cast<int>(m.bodies.size());
    stats_.colliders = static_cast<int>(m.colliders.size());
    stats_.wheels = static_cast<int>(m.wheels.size());
    stats_.contactPairs = m.contacts.activeCount();
    m.DispatchEvents();
}

void PhysicsWorld::SyncTransforms() { impl_->SyncScene(impl_->stepDt); }

bool PhysicsWorld::ReusableRay(const WheelCollider::GroundRay& probe, const WheelCollider::GroundRay& now) const {
    const Impl& m = *impl_;
    return probe.epoch == m.rayEpoch && probe.origin == now.origin && probe.direction == now.direction &&
           probe.length == now.length && !m.CrossesMoved(probe);
}

void PhysicsWorld::CastWheelRay(WheelCollider::GroundRay& ray, const btCollisionObject* ownBody) {
    Impl& m = *impl_;
    if (m.needsSync) m.SyncScene(m.stepDt);
    ray.hit = m.CastNearBody(ray.origin, ray.direction, ray.length, Physics::AllLayers, ownBody, ray.result);
    ray.epoch = m.rayEpoch;
}

void PhysicsWorld::RebuildCollider(Collider& c) {
    if (c.world_ == this) impl_->Rehome(c);
}

void PhysicsWorld::RebuildShape(Rigidbody& b) {
    if (b.world_ == this) impl_->RebuildBody(b);
}

void PhysicsWorld::FixedStep(float dt) { Step(dt); }

void PhysicsWorld::AfterFixedSteps() { impl_->ShowInterpolated(); }

void PhysicsWorld::BeginFrame() { impl_->RestorePhysicsPose(); }

// --- registration ---

void PhysicsWorld::Register(Collider& c) {
    if (c.world_) return;
    Impl& m = *impl_;
    c.world_ = this;
    c.serial_ = m.nextSerial++;
    m.colliders.push_back(&c);
    m.Attach(c);
    m.needsSync = true;
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.world_ != this) return;
    Impl& m = *impl_;
    m.Detach(c);
    EraseSerial(m.colliders, c);
    for (WheelCollider* w : m.wheels)
        if (w->hitCollider_ == &c) {
            w->hitCollider_ = nullptr;
            w->grounded_ = false;
        }
    c.world_ = nullptr;
    c.serial_ = 0;
}

void PhysicsWorld::Register(Rigidbody& b) {
    if (b.world_) return;
    Impl& m = *impl_;
    b.world_ = this;
    b.serial_ = m.nextSerial++;
    m.bodies.push_back(&b);
    b.compound_ = new btCompoundShape(true, 4);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound_, btVector3(1, 1, 1));
    b.body_ = new btRigidBody(info);
    b.body_->setUserIndex(static_cast<int>(ObjectKind::Body));
    b.body_->setUserPointer(&b);
    b.body_->setSleepingThresholds(kSleepLinear, kSleepAngular);
    Transform& t = b.transform();
    b.writtenPosition_ = b.previousPosition_ = b.currentPosition_ = t.position();
    b.writtenRotation_ = b.previousRotation_ = b.currentRotation_ = t.rotation();
    b.writtenVersion_ = t.worldVersion();
    b.syncedScale_ = t.lossyScale();
    m.RebuildBody(b);
    m.Teleport(b, b.writtenPosition_, b.writtenRotation_);
    m.AddBodyToWorld(b);
    m.ApplySettings(b, m.stepDt);
    b.body_->setLinearVelocity(ToBt(b.pendingVelocity_));
    b.body_->setAngularVelocity(ToBt(b.pendingAngularVelocity_));

    // Colliders below this body (down to the next body) now move with it.
    for (std::size_t i = 0; i < m.colliders.size(); ++i) {
        Collider& c = *m.colliders[i];
        if (c.transform().IsChildOf(t) && m.FindBody(c.transform()) != c.attached_) m.Rehome(c);
    }
    if (b.sleepPending_ && !b.isKinematic) {  // asked for before the body was in the world
        b.sleepPending_ = false;
        b.Sleep();
    }
    m.wheelsDirty = true;
    m.needsSync = true;
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    if (b.world_ != this) return;
    Impl& m = *impl_;
    b.pendingVelocity_ = FromBt(b.body_->getLinearVelocity());
    b.pendingAngularVelocity_ = FromBt(b.body_->getAngularVelocity());
    m.ShapesChanged();
    if (Impl::InWorld(b.body_)) m.world.removeRigidBody(b.body_);
    b.serial_ = 0;  // FindBody no longer sees it
    for (std::size_t i = 0; i < m.colliders.size(); ++i) {
        Collider& c = *m.colliders[i];
        if (c.attached_ == &b) m.Rehome(c);
    }
    for (int i = b.compound_->getNumChildShapes() - 1; i >= 0; --i) b.compound_->removeChildShapeByIndex(i);
    delete b.body_;
    delete b.compound_;
    b.body_ = nullptr;
    b.compound_ = nullptr;
    b.colliders_.clear();
    EraseSerial(m.bodies, b);
    for (WheelCollider* w : m.wheels)
        if (w->body_ == &b) w->body_ = nullptr;
    b.world_ = nullptr;
    m.wheelsDirty = true;
}

void PhysicsWorld::Register(WheelCollider& w) {
    if (w.world_) return;
    Impl& m = *impl_;
    w.world_ = this;
    w.serial_ = m.nextSerial++;
    w.hasPreviousCompression_ = false;
    w.grounded_ = false;
    w.probe_ = WheelCollider::GroundRay{};
    w.stepRay_ = WheelCollider::StepRay{};
    m.wheels.push_back(&w);
    m.wheelsDirty = true;
}

void PhysicsWorld::Unregister(WheelCollider& w) {
    if (w.world_ != this) return;
    EraseSerial(impl_->wheels, w);
    w.world_ = nullptr;
    w.body_ = nullptr;
    w.serial_ = 0;
    w.grounded_ = false;
}

}  // namespace engine
