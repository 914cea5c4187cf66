// Edge picking in the parent's plane.
#include "SceneTestSupport.h"
#include "scene/ContainerEntity.h"
#include "scene/EdgeEntity.h"

namespace {

// Two 0.01 nodes one unit apart on the x axis joined by a grey edge of width 3. Each test rebuilds
// the fixture, so frame changes made in one test do not carry over.
class EdgePickTest : public ::testing::Test {
protected:
    NodeEntity a{CoordinateFrame(Vector3(0, 0, 0)),
                 "a",
                 0,
                 Vector3(0.01f, 0.01f, 0.01f),
                 Color4(1, 1, 1, 1),
                 false};
    NodeEntity b{CoordinateFrame(Vector3(1, 0, 0)),
                 "b",
                 0,
                 Vector3(0.01f, 0.01f, 0.01f),
                 Color4(1, 1, 1, 1),
                 false};
    EdgeEntity edge{&a, &b, 2, 0.5f, 0.5f, 0.5f, 1.0f, 3.0};
};

TEST_F(EdgePickTest, PicksWithinTheFixedDistanceOfTheSegment) {
    // The pick tolerance lies between 0.049 and 0.05 from the segment, and the width of 3 does not
    // widen it.
    EXPECT_EQ(edge.pick(downRay(0.5f, 0.049f)), &edge);
    EXPECT_EQ(edge.pick(downRay(0.5f, -0.049f)), &edge);
    EXPECT_EQ(edge.pick(downRay(0.5f, 0.05f)), nullptr);
    // Beyond an end the distance is to that end, not to the line.
    EXPECT_EQ(edge.pick(downRay(1.04f, 0)), &edge);
    EXPECT_EQ(edge.pick(downRay(1.04f, 0.04f)), nullptr);

    // A loop's segment collapses to a point. (0.03, 0.03) is about 0.042 from it and is picked,
    // while (0.04, 0.04) is about 0.057 away and is missed.
    EdgeEntity loop(&a, &a, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(loop.pick(downRay(0.03f, 0.03f)), &loop);
    EXPECT_EQ(loop.pick(downRay(0.04f, 0.04f)), nullptr);
}

TEST_F(EdgePickTest, EndsOffThePlaneArePickedWhereTheyAreSeen) {
    a.setLocalFrame(CoordinateFrame(Vector3(0, 0, 0.1f)));
    b.setLocalFrame(CoordinateFrame(Vector3(1, 0, 0.1f)));
    // With both ends raised by the same 0.1, straight-down rays give the same results as before.
    EXPECT_EQ(edge.pick(downRay(0.5f, 0.049f)), &edge);
    EXPECT_EQ(edge.pick(downRay(0.5f, 0.05f)), nullptr);
    // A camera off to the side sees the lifted line shifted on the plane.
    const Vector3 eye(3, 2, 4);
    const Vector3 middle(0.5f, 0, 0.1f);
    // Seen from an oblique eye, the raised midpoint projects to a point on the plane away from
    // (0.5, 0), and the ray aimed at it must still pick the edge.
    EXPECT_EQ(edge.pick(Ray::fromOriginAndDirection(eye, (middle - eye).direction())), &edge);
    const Vector3 beside(0.5f, 0.06f, 0.1f);
    EXPECT_EQ(edge.pick(Ray::fromOriginAndDirection(eye, (beside - eye).direction())), nullptr);
}

TEST_F(EdgePickTest, MissesFromBehindWhenHiddenAndWithoutNodes) {
    // A ray coming up from below the plane misses.
    EXPECT_EQ(edge.pick(upRay(0.5f, 0)), nullptr);
    edge.hidden = true;
    EXPECT_EQ(edge.pick(downRay(0.5f, 0)), nullptr);
    // With a null end there is no segment, so nothing is picked.
    EdgeEntity dangling(&a, nullptr, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(dangling.pick(downRay(0, 0)), nullptr);
}

TEST_F(EdgePickTest, UsesThePlaneOfItsParent) {
    // A parent turned half around y faces -z: only rays from below hit its plane.
    ContainerEntity panel(
        CoordinateFrame(Matrix3::fromEulerAnglesXYZ(0, 3.14159265f, 0), Vector3(0, 0, 0)), "panel",
        Vector3(1, 1, 0.01f), Color4(1, 1, 1, 1));
    panel.addChild(&edge);
    EXPECT_EQ(edge.pick(downRay(0.5f, 0)), nullptr);
    // With the parent's plane facing -z, rays must come up from below, and 0.03 off the segment is
    // within tolerance.
    EXPECT_EQ(edge.pick(upRay(0.5f, 0.03f)), &edge);
}

TEST_F(EdgePickTest, ScaleChangesOnlyTheWidthAndOffsetsMoveEnds) {
    edge.scale(2);
    // The width doubles from 3 to 6 and the colour stays the same.
    EXPECT_DOUBLE_EQ(edge.width, 6.0);
    EXPECT_EQ(edge.color, Color4(0.5f, 0.5f, 0.5f, 1));
    edge.offsetB = CoordinateFrame(Vector3(0, 0, -0.5f));
    b.setLocalFrame(CoordinateFrame(Vector3(2, 1, 0.5f)));
    // Offset (0, 0, -0.5) added to b at (2, 1, 0.5) gives the endpoint (2, 1, 0).
    EXPECT_VEC3_NEAR(edge.endPointB(), Vector3(2, 1, 0), 1e-6);
}

}  // namespace
