// Nodes, containers and edges drawn into an offscreen framebuffer and read back.
#include <QColor>

#include "SceneTestSupport.h"
#include "engine/Vector2.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "render/OffscreenGL.h"
#include "scene/AlreadyExploredGlyph.h"
#include "scene/ContainerEntity.h"
#include "scene/EdgeEntity.h"

namespace {

// The framebuffer is 128 by 96 pixels, so toPixel works with an aspect ratio of 4/3. The camera
// stands kDistance units in front of the z = 0 plane, where every test places its entities.
constexpr int kW = 128, kH = 96;
constexpr float kDistance = 3;

// Pixel (from the top-left) where the camera at (0, 0, kDistance) sees (x, y, 0).
QPoint toPixel(const Camera& camera, float x, float y) {
    // t times kDistance is the half-height of the z = 0 plane that the camera sees, and the
    // half-width is that times the aspect. For example, with t = 1 the point (1, 0) gives nx = 1 /
    // (3 × 1 × 4/3) = 0.25, which lands on column int(1.25 × 64) = 80 and row int(1 × 48) = 48.
    const double t = std::tan(camera.fieldOfView() / 2);
    const double aspect = double(kW) / kH;
    const double nx = x / (kDistance * t * aspect), ny = y / (kDistance * t);
    // Normalised coordinates from -1 to 1 become pixels, with y flipped because image rows count
    // down from the top. The int cast truncates, so a point that falls exactly on a pixel boundary
    // lands in the pixel to its right or below it.
    return {int((nx + 1) * kW / 2), int((1 - ny) * kH / 2)};
}

class SceneDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an X display the whole test is skipped from SetUp, so its body never runs.
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no X display for OpenGL";
        }
        gl = std::make_unique<OffscreenGL>(kW, kH);
        ASSERT_TRUE(gl->ok()) << "no offscreen OpenGL context";
        camera = gl->lookFrom(kDistance);
        // Clearing to opaque black lets every "nothing drawn here" expectation compare against
        // QColor(0, 0, 0).
        rd()->setColorClearValue(Color4(0, 0, 0, 1));
        rd()->clear();
        // frameClipCount is static and shared by all tests. Resetting it here means the zero
        // checks in the clip tests see only what this test's own rendering left open.
        NodeEntity::frameClipCount = 0;
    }

    RenderDevice* rd() { return gl->rd(); }
    // Samples the grabbed image at the pixel where toPixel places the world point (x, y, 0).
    QColor at(const QImage& image, float x, float y) {
        const QPoint p = toPixel(camera, x, y);
        return image.pixelColor(p.x(), p.y());
    }

    std::unique_ptr<OffscreenGL> gl;
    Camera camera;
};

TEST_F(SceneDrawing, NodeFillsItsRectangleInItsColour) {
    // This is a 1 by 0.5 node centred on the origin. The probes just inside at (0.45, 0.2) and
    // just outside at (0.6, 0) and (0, 0.3) check both half-extents.
    NodeEntity node(CoordinateFrame(), "", 0, Vector3(1, 0.5f, 0.01f), Color4(1, 0, 0, 1), false);
    node.shapeName = "scene-test-none";
    node.update();
    node.render(rd());
    const QImage image = gl->grab();
    EXPECT_EQ(at(image, 0, 0), QColor(255, 0, 0));
    EXPECT_EQ(at(image, 0.45f, 0.2f), QColor(255, 0, 0));
    EXPECT_EQ(at(image, 0.6f, 0), QColor(0, 0, 0));
    EXPECT_EQ(at(image, 0, 0.3f), QColor(0, 0, 0));

    // Shape kind 7 draws nothing of its own.
    rd()->clear();
    node.shapeKind = 7;
    node.render(rd());
    EXPECT_EQ(at(gl->grab(), 0, 0), QColor(0, 0, 0));
}

TEST_F(SceneDrawing, ExplicitTextureIsUprightAndUntinted) {
    // Top half red, bottom half blue.
    Image picture(8, 8, 3);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            picture.setPixel(x, y,
                             y < 4 ? Color4uint8{255, 0, 0, 255} : Color4uint8{0, 0, 255, 255});
        }
    }
    // The node's own colour is green. The low green channel expected at 88 shows that an explicit
    // texture is drawn without the node colour mixed in.
    NodeEntity node(CoordinateFrame(), "", 0, Vector3(1, 1, 0.01f), Color4(0, 1, 0, 1), false);
    node.setTexture(Texture::fromImage("scene-test-picture", picture));
    node.render(rd());
    const QImage image = gl->grab();
    // The image's rows 0 to 3 are red, so red at y = +0.4 and blue at -0.4 show the texture is not
    // flipped. The 200/60 thresholds leave room for filtering.
    const QColor top = at(image, 0, 0.4f), bottom = at(image, 0, -0.4f);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
    EXPECT_LT(top.green(), 30);
}

TEST_F(SceneDrawing, ClippingContainerConfinesItsChildren) {
    // A 1 x 1 clipping panel centred on the origin holding a 3 x 3 green node.
    ContainerEntity panel(CoordinateFrame(Vector3(-0.5f, 0.5f, 0)), "", Vector3(1, 1, 0.01f),
                          Color4(1, 1, 1, 1));
    // bodyHidden keeps the white panel body from being drawn, so only the green child can colour
    // pixels.
    panel.clip = true;
    panel.bodyHidden = true;
    NodeEntity big(CoordinateFrame(), "", 0, Vector3(3, 3, 0.01f), Color4(0, 1, 0, 1), false);
    panel.addChild(&big);
    // The panel's frame sits at its top-left corner (-0.5, 0.5), so the local offset (0.5, -0.5)
    // centres the 3 by 3 child on the origin, spanning -1.5 to 1.5. The extra 0.001 in z places it
    // in front of the panel.
    big.setLocalFrame(CoordinateFrame(Vector3(0.5f, -0.5f, 0.001f)));
    panel.render(rd());
    // Zero means the clip the panel opened was closed again by the end of its render.
    EXPECT_EQ(NodeEntity::frameClipCount, 0);
    const QImage image = gl->grab();
    EXPECT_EQ(at(image, 0, 0), QColor(0, 255, 0));
    EXPECT_EQ(at(image, 0.4f, -0.4f), QColor(0, 255, 0));
    EXPECT_EQ(at(image, 0.8f, 0), QColor(0, 0, 0));
    EXPECT_EQ(at(image, 0, -0.8f), QColor(0, 0, 0));

    // Without the clip the whole child shows.
    rd()->clear();
    // With clip off, the child's full extent out to x = 1.5 is drawn, so (0.8, 0), black before,
    // turns green.
    panel.clip = false;
    panel.render(rd());
    EXPECT_EQ(at(gl->grab(), 0.8f, 0), QColor(0, 255, 0));
}

// A second clip inside an open one increments and then decrements over its
// own box, so what follows stays confined to the outer clip only.
TEST_F(SceneDrawing, NestedClipKeepsTheOuterClip) {
    ContainerEntity panel(CoordinateFrame(Vector3(-0.5f, 0.5f, 0)), "", Vector3(1, 1, 0.01f),
                          Color4(1, 1, 1, 1));
    panel.clip = true;
    panel.bodyHidden = true;
    // A clipping node over x from 0.2 to 0.8, y from -0.3 to 0.3.
    NodeEntity window(CoordinateFrame(), "", 0, Vector3(0.6f, 0.6f, 0.01f), Color4(1, 1, 1, 1),
                      false);
    window.clip = true;
    window.bodyHidden = true;
    NodeEntity big(CoordinateFrame(), "", 0, Vector3(3, 3, 0.01f), Color4(0, 1, 0, 1), false);
    panel.addChild(&window);
    // The global centre of the window is (-0.5 + 1.0, 0.5 - 0.5) = (0.5, 0), which with a size of
    // 0.6 gives the box in the comment above.
    window.setLocalFrame(CoordinateFrame(Vector3(1.0f, -0.5f, 0.002f)));
    window.addChild(&big);
    big.setLocalFrame(CoordinateFrame(Vector3(0, 0, 0.001f)));
    panel.render(rd());
    EXPECT_EQ(NodeEntity::frameClipCount, 0);
    const QImage image = gl->grab();
    // (0.35, 0) lies inside both boxes. (0, 0) and (0.35, 0.4) lie outside the window but inside
    // the panel, and both are green. (0.65, 0) lies inside the window but past the panel's edge at
    // x = 0.5, so it stays black.
    EXPECT_EQ(at(image, 0.35f, 0), QColor(0, 255, 0));
    EXPECT_EQ(at(image, 0, 0), QColor(0, 255, 0));
    EXPECT_EQ(at(image, 0.35f, 0.4f), QColor(0, 255, 0));
    EXPECT_EQ(at(image, 0.65f, 0), QColor(0, 0, 0));
    EXPECT_EQ(at(image, -0.8f, 0), QColor(0, 0, 0));

    // The outer clip is released with its opener: the next frame clips afresh.
    rd()->clear();
    panel.clip = false;
    // Rendered on its own, the window holds the only clip, so big is confined to the window's box:
    // (0.65, 0) now shows green and (0, 0) stays black.
    window.render(rd());
    EXPECT_EQ(at(gl->grab(), 0, 0), QColor(0, 0, 0));
    EXPECT_EQ(at(gl->grab(), 0.65f, 0), QColor(0, 255, 0));
}

TEST_F(SceneDrawing, LabelIsDrawnInsideTheBoxItsBoundsGive) {
    // This is a fixed system font path. The ASSERT stops the test with a hint when the font
    // package is not installed.
    auto font = Font::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font) << "DejaVu Sans (fonts-dejavu-core) is missing";
    NodeEntity node(CoordinateFrame(), "HHHH", 0, Vector3(2, 0.6f, 0.01f), Color4(0, 0, 0, 1),
                    false);
    node.setLabelSize(0.3);
    node.setFontColor(1, 1, 1, 1);
    node.setFont(font);
    ASSERT_EQ(node.getLabelText(), "HHHH");
    node.render(rd());
    const QImage image = gl->grab();
    // The label frame's translation is the text's top-left corner, and bounds gives its width and
    // height at size 0.3. Together they give the pixel box from low to high.
    const Vector3 topLeft = node.getLabelFrame().translation;
    const Vector2 extent = font->bounds("HHHH", 0.3);
    const QPoint low = toPixel(camera, topLeft.x, topLeft.y);
    const QPoint high = toPixel(camera, topLeft.x + extent.x, topLeft.y - extent.y);
    // The node body is black and the label is white, so any pixel with red of 128 or more is text.
    // Each such pixel is counted inside or outside the box, with a one-pixel margin for rounding
    // in toPixel.
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (image.pixelColor(x, y).red() < 128) {
                continue;
            }
            const bool in =
                x >= low.x() - 1 && x <= high.x() + 1 && y >= low.y() - 1 && y <= high.y() + 1;
            (in ? inside : outside) += 1;
        }
    }
    // More than 20 bright pixels inside the box shows the text was drawn, and none outside shows
    // it kept within its bounds.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);

    // A node showing an explicit texture has no label.
    rd()->clear();
    // The expectation at 189 is that no pixel anywhere has red of 128 or more, so neither the
    // label nor anything else bright appears once a texture is set.
    node.setTexture(Texture::fromImage("scene-test-black", Image(1, 1, 3)));
    node.render(rd());
    const QImage plain = gl->grab();
    int bright = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            bright += plain.pixelColor(x, y).red() >= 128 ? 1 : 0;
        }
    }
    EXPECT_EQ(bright, 0);
}

TEST_F(SceneDrawing, TitledFramedContainerDrawsBodyAndTubes) {
    ContainerEntity panel(CoordinateFrame(Vector3(-0.5f, 0.5f, 0)), "title", Vector3(1, 1, 0.01f),
                          Color4(0.2f, 0.2f, 0.8f, 1));
    // A non-zero frameWidth makes the container draw its frame tubes along with the body.
    panel.frameWidth = 0.02;
    panel.setFont(fixedAdvanceFont());
    panel.render(rd());
    const QImage image = gl->grab();
    // Inside the body: the panel's blue, lit or not.
    EXPECT_GT(at(image, 0, -0.2f).blue(), 100);
    // The title strip too.
    EXPECT_GT(at(image, 0.2f, 0.45f).blue(), 100);
    // Outside: nothing.
    EXPECT_EQ(at(image, 0.8f, 0), QColor(0, 0, 0));
}

TEST_F(SceneDrawing, EdgeDrawsALineAndKeepsItsKind) {
    // Shape kind 7 draws nothing of its own, as the first test shows, so the pixel at the origin
    // between the two nodes can only be coloured by the edge.
    NodeEntity a(CoordinateFrame(Vector3(-0.8f, 0, 0)), "", 7, Vector3(0.1f, 0.1f, 0.1f),
                 Color4(1, 1, 1, 1), false);
    NodeEntity b(CoordinateFrame(Vector3(0.8f, 0, 0)), "", 7, Vector3(0.1f, 0.1f, 0.1f),
                 Color4(1, 1, 1, 1), false);
    // The arguments after the ends are the kind, the red, green, blue and alpha of the colour, and
    // the width, as the scale test in edge_test confirms. That makes this a yellow edge, 5 wide,
    // which is why the midpoint is checked for strong red and green.
    EdgeEntity edge(&a, &b, 2, 1, 1, 0, 1, 5.0);
    edge.render(rd());
    EXPECT_EQ(edge.kind, 2);
    QColor mid = at(gl->grab(), 0, 0);
    EXPECT_GT(mid.red(), 150);
    EXPECT_GT(mid.green(), 150);

    rd()->clear();
    // A hidden edge leaves the framebuffer at the clear colour.
    edge.hidden = true;
    edge.render(rd());
    EXPECT_EQ(at(gl->grab(), 0, 0), QColor(0, 0, 0));
}

TEST_F(SceneDrawing, ExploredBarFollowsTheScaleOfItsGlyph) {
    // The bar runs from (0.08, -0.09) towards -x, red for the explored part.
    AlreadyExploredGlyph bar(0.5);
    bar.render(rd());
    // At scale 1 the bar stops short of x = -0.3.
    EXPECT_EQ(at(gl->grab(), -0.3f, -0.09f), QColor(0, 0, 0));
    rd()->clear();
    // After scale(10) the bar reaches further along -x: red at -0.2, white at -0.7, and nothing
    // yet at -1.1.
    bar.scale(10);
    bar.render(rd());
    const QImage scaled = gl->grab();
    EXPECT_EQ(at(scaled, -0.2f, -0.09f), QColor(255, 0, 0));
    EXPECT_EQ(at(scaled, -0.7f, -0.09f), QColor(255, 255, 255));
    EXPECT_EQ(at(scaled, -1.1f, -0.09f), QColor(0, 0, 0));
}

}  // namespace

namespace {

// A run of plain nodes (rectangles, then labels) gives the picture of each
// node drawn by itself when they do not overlap; a node with a child among
// them is drawn by itself, its child too.
TEST_F(SceneDrawing, RunOfPlainNodesDrawsAsEachNodeAlone) {
    auto font = Font::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font) << "DejaVu Sans (fonts-dejavu-core) is missing";
    // Each node is 0.35 wide and the centres are 0.4 apart, so neighbouring rectangles leave a
    // 0.05 gap and never overlap. This is the condition under which the batched drawing must match
    // drawing one node at a time.
    auto node = [&](float x, const Color4& colour) {
        auto n = std::make_unique<NodeEntity>(CoordinateFrame(Vector3(x, 0, 0)), "HH", 0,
                                              Vector3(0.35f, 0.3f, 0.01f), colour, false);
        n->shapeName = "scene-test-none";
        n->setLabelSize(0.1);
        n->setFontColor(1, 1, 1, 1);
        n->setFont(font);
        return n;
    };
    auto a = node(-0.6f, Color4(1, 0, 0, 1));
    auto b = node(-0.2f, Color4(0, 1, 0, 1));
    auto parent = node(0.2f, Color4(0, 0, 1, 1));
    auto child = node(0.6f, Color4(1, 1, 0, 1));
    parent->addChild(child.get());
    // child is left out of the list: it is drawn through parent in both passes.
    const Array<Entity*> entities{a.get(), b.get(), parent.get()};

    for (Entity* e : entities) {
        e->render(rd());
    }
    const QImage alone = gl->grab();
    rd()->clear();
    // renderEntities draws the list in one call. The result must equal the reference picture pixel
    // for pixel.
    NodeEntity::renderEntities(rd(), entities);
    const QImage together = gl->grab();
    EXPECT_EQ(together, alone);
    EXPECT_EQ(at(together, -0.6f, -0.12f), QColor(255, 0, 0));
    // The child stands at 0.6 from its parent.
    EXPECT_EQ(at(together, 0.8f, -0.12f), QColor(255, 255, 0));
}

}  // namespace
