#pragma once
// TerrainShape: the Bullet shape of a HeightFieldCollider (float heights, y up, each cell split
// along its diagonal from (i+1, j) to (i, j+1)). It answers two questions faster than Bullet's own
// grid walk and exactly as Bullet would:
//   - a box that lies wholly above (or below) every sample under it gets no triangles at all, so a
//     car driving over the ground costs its contact test no cell reads beyond that check;
//   - a ray that starts and ends above one cell (a suspension ray) is tested against that cell's
//     two triangles with Bullet's own arithmetic; other rays are left to Bullet;
//   - a rigid body's compound shape above the ground skips the whole contact test of the pair in
//     a step in which it could change nothing (see RegisterContactTests).
// Internal to engine/physics.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cstddef>
#include <vector>

class btCollisionDispatcher;

namespace engine {

class TerrainShape final : public btHeightfieldTerrainShape {
public:
    /// getUserIndex() of every TerrainShape.
    static constexpr int kTag = 0x7e44a1;

    /// `heights` (countX × countZ, row by row) must outlive the shape.
    TerrainShape(int countX, int countZ, const float* heights, float minHeight, float maxHeight);

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

    enum class Ray { Hit, Miss, NotInOneCell };
    /// The ray from→to (in the shape's frame) against the grid, as Bullet's ray test would find it,
    /// when it stays above one cell: Hit (with the fraction along it, below `closest`, and the
    /// unit normal in the shape's frame) or Miss. NotInOneCell leaves the ray to Bullet.
    Ray CastInOneCell(const btVector3& from, const btVector3& to, btScalar closest, btScalar& fraction,
                      btVector3& normal) const;

    /// No sample under the box's footprint (widened by two samples) reaches its height range, so
    /// no triangle of the grid can meet it. False also when it cannot tell cheaply.
    bool OutOfReach(const btVector3& aabbMin, const btVector3& aabbMax) const;

    /// Makes the dispatcher test compound shapes against terrain with Bullet's own compound test,
    /// skipped in a step in which it could not change anything: every child keeps its algorithm
    /// (none would be made or dropped), no child has a contact point, and every child is out of
    /// reach of the ground under it. The results stay those of Bullet's test bit for bit.
    static void RegisterContactTests(btCollisionDispatcher& dispatcher);
    /// Bytes of the algorithm those tests make per pair (a collision configuration whose
    /// algorithm pool has blocks this large keeps them in it).
    static std::size_t ContactTestSize();

private:
    /// The lowest and highest vertex height (as getVertex computes it) reach the box's height range.
    bool Reaches(float lowest, float highest, const btVector3& aabbMin, const btVector3& aabbMax) const;

    // The lowest and highest sample of each block of kBlock x kBlock samples, row by row: a first,
    // coarse look that reads a few numbers where the samples under a box are many.
    static constexpr int kBlock = 4;
    int blocksX_ = 0;
    std::vector<float> blockRange_;  // lowest, highest; per block
};

}  // namespace engine
