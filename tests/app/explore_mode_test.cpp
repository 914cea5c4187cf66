// Exploring from the scene core without a window: one view per start, where
// the view lands on screen, readable partner labels, selection looks that
// come back, walking on by double-click, and removals while exploring.
#include <cstdlib>
#include <memory>

#include <QGuiApplication>

#include "SceneFixture.h"
#include "pathway/ExploreEntity.h"
#include "render/OffscreenGL.h"
#include "support/LayoutHeldOff.h"

namespace {

// A GUI application for the offscreen context, made once for the program.
bool ensureGuiApplication() {
    // Creates the application only when none exists yet; argc, argv and the name are static
    // because Qt keeps references to them for the application's whole life.
    if (QGuiApplication::instance() == nullptr) {
        // With neither an X display nor a chosen platform plugin, Qt's offscreen platform is
        // selected so the application can start on a headless machine; a platform the caller
        // already set is left alone.
        if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        // Made once and never deleted, so later tests reuse the same application.
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    }
    // Answers false when the existing instance is only a QCoreApplication, and callers then skip
    // drawing.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

// Every test starts from the built pathway with the loaded tool active, so starts have proteins to
// explore.
class Exploring : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        builtPathway();
        app.setTool(App::kToolLoaded);
    }

    // Starts exploring and lets every animation finish.
    void explore(const std::string& label) {
        app.startExplore(label);
        // The first test shows a start is still pending at 0.3 s and open at 0.7 s, so 0.7 passes
        // the pause; the extra 2.0 lets the partners finish growing.
        advance(0.7);
        advance(2.0);
    }

    ExploreEntity* view() { return app.exploreView(); }

    // Null when the view holds no copy of the identifier; the cast takes the explored node to be a
    // NodeEntity.
    NodeEntity* copyOf(const std::string& id) {
        return static_cast<NodeEntity*>(view()->findExploredNode(id));
    }

    // Matches an edge copy in either direction by comparing the explored names of both ends, and
    // returns the first match or null.
    EdgeEntity* edgeCopy(const std::string& a, const std::string& b) {
        for (Entity* child : view()->getChildren()) {
            if (child->getType() != "EdgeEntity") {
                continue;
            }
            auto* edge = static_cast<EdgeEntity*>(child);
            const std::string ea = view()->exploredNodeName(edge->nodeA);
            const std::string eb = view()->exploredNodeName(edge->nodeB);
            if ((ea == a && eb == b) || (ea == b && eb == a)) {
                return edge;
            }
        }
        return nullptr;
    }

    // After a removal, each edge copy still in the view must have both end nodes as children of
    // the view, so no edge points at a removed copy.
    void expectEdgesEndAtShownNodes() {
        for (Entity* child : view()->getChildren()) {
            if (child->getType() == "EdgeEntity") {
                auto* edge = static_cast<EdgeEntity*>(child);
                EXPECT_TRUE(view()->hasChild(edge->nodeA));
                EXPECT_TRUE(view()->hasChild(edge->nodeB));
            }
        }
    }
};

TEST_F(Exploring, OneViewPerStartAfterThePause) {
    // An unknown label leaves nothing pending.
    app.startExplore("nobody");
    EXPECT_FALSE(app.isExplorePending());

    // Repeated starts during the pause collapse into one pending activity, and the first label
    // wins: the view opens on "a", not "b".
    app.startExplore("A");
    app.startExplore("A");
    app.startExplore("B");
    EXPECT_TRUE(app.isExplorePending());
    EXPECT_EQ(app.idleEntity().activityCount(), 1u) << "one pending start, one view";
    // 0.3 s is inside the pause; 0.3 + 0.4 = 0.7 s is past it.
    advance(0.3);
    EXPECT_FALSE(app.isExploring());
    advance(0.4);
    ASSERT_TRUE(app.isExploring());
    EXPECT_FALSE(app.isExplorePending());
    EXPECT_EQ(view()->currentProtein, "a");
    for (const char* id : {"a", "b", "p1", "p2", "p3"}) {
        EXPECT_NE(copyOf(id), nullptr) << id;
    }
    // A start while a view is already open leaves the explored protein unchanged.
    app.startExplore("B");
    advance(1.0);
    EXPECT_EQ(view()->currentProtein, "a");

    // Grown partners carry the label a node of their final size would.
    advance(2.0);
    NodeEntity* centre = copyOf("a");
    for (const char* id : {"b", "p1", "p2", "p3"}) {
        NodeEntity* partner = copyOf(id);
        // Once grown, each partner matches the centre's size within 1e-4 and its label size within
        // 1e-6.
        EXPECT_NEAR(partner->getSize().x, centre->getSize().x, 1e-4) << id;
        EXPECT_NEAR(partner->getLabelSize(), centre->getLabelSize(), 1e-6) << id;
        EXPECT_EQ(partner->getLabelText(), partner->getName()) << id;
        EXPECT_FALSE(partner->getLabelText().empty()) << id;
    }

    // Leaving forgets the view; a start pending while the pathway closes or
    // the view is left never opens one.
    app.leaveExplore();
    EXPECT_FALSE(app.isExploring());
    // A start pending when the view is left must not open one later.
    app.startExplore("A");
    app.leaveExplore();
    advance(1.0);
    EXPECT_FALSE(app.isExploring());
    // The same holds when the pathway is closed during the pause.
    app.startExplore("A");
    app.close();
    advance(1.0);
    EXPECT_FALSE(app.isExploring());
}

TEST_F(Exploring, ViewLandsInsideWhatTheWindowShows) {
    struct Case {
        float width, height;
        Vector3 camera;
        bool tilted;
    };
    // Several window shapes and camera offsets, some with the tilted explore plane; the last
    // camera sits at z 0.5, close enough that the view could spill past the window.
    const Case cases[] = {
        {800, 600, Vector3(0, 0, 4), false},           {800, 600, Vector3(0.8f, -0.5f, 4), false},
        {1280, 720, Vector3(0, 0, 5), false},          {600, 800, Vector3(-0.5f, 0.3f, 6), false},
        {1000, 800, Vector3(0, 0, 4.5f), true},        {800, 600, Vector3(1.5f, 1.0f, 6), true},
        {800, 600, Vector3(0.3f, -0.2f, 0.5f), false},  // zoomed in past the view
    };
    for (const Case& c : cases) {
        // Each failure reports the window size, camera and tilt of its case.
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " camera (" << c.camera.x << ", "
                     << c.camera.y << ", " << c.camera.z << ")" << (c.tilted ? " tilted" : ""));
        // The fallback viewport stands in for the window size used to turn world points into
        // pixels.
        app.setFallbackViewport(Rect2D::xywh(0, 0, c.width, c.height));
        app.camera().setPosition(c.camera);
        app.pathway()->setTiltedExplorePlane(c.tilted);
        for (const char* label : {"A", "P2"}) {
            explore(label);
            ASSERT_TRUE(app.isExploring()) << label;
            const CoordinateFrame& frame = view()->getGlobalFrame();
            const Vector3 size = view()->getSize();
            // The four corners of the view in its own frame, with the origin at the top left and y
            // running negative downwards; each must project within 0..width and 0..height.
            for (const Vector3& corner : {Vector3(0, 0, 0), Vector3(size.x, 0, 0),
                                          Vector3(0, -size.y, 0), Vector3(size.x, -size.y, 0)}) {
                const auto [x, y] = pixelOf(frame.pointToWorldSpace(corner));
                EXPECT_GE(x, 0) << label;
                EXPECT_LE(x, c.width) << label;
                EXPECT_GE(y, 0) << label;
                EXPECT_LE(y, c.height) << label;
            }
            // Leaving and waiting between labels makes each start open a fresh view.
            app.leaveExplore();
            advance(1.0);
        }
    }
}

TEST_F(Exploring, SelectionLooksComeBackAndDoubleClickWalksOn) {
    explore("A");
    ASSERT_TRUE(app.isExploring());
    NodeEntity* p1 = copyOf("p1");
    NodeEntity* p2 = copyOf("p2");
    // Colour and depths are recorded before any selection so that restored looks can be compared
    // exactly.
    const Color4 p1Colour = p1->getColor();
    const float p1Depth = p1->getLocalFrame().translation.z;
    const float p2Depth = p2->getLocalFrame().translation.z;

    // Selecting a node copy multiplies its red by 1.5, lifts it 0.02 in z and reports its label,
    // "P1", to the analysis.
    press(p1);
    ASSERT_EQ(app.selectedNode(), p1);
    EXPECT_NEAR(p1->getColor().r, p1Colour.r * 1.5f, 1e-5);
    EXPECT_NEAR(p1->getLocalFrame().translation.z, p1Depth + 0.02f, 1e-6);
    EXPECT_EQ(analyze.proteins.back(), "P1");
    // Pressing the already selected node neither brightens nor lifts it again, and reports nothing
    // new.
    press(p1);
    EXPECT_NEAR(p1->getColor().r, p1Colour.r * 1.5f, 1e-5) << "a second press changes nothing";
    EXPECT_NEAR(p1->getLocalFrame().translation.z, p1Depth + 0.02f, 1e-6);
    EXPECT_EQ(analyze.proteins.size(), 1u);

    // Seven selections of p1 and p2 in turn; the last press leaves p2 selected, so p1 must be back
    // to its exact colour and depth with no accumulated rounding.
    for (int round = 0; round < 3; ++round) {
        press(p2);
        press(p1);
    }
    press(p2);
    EXPECT_EQ(p1->getColor(), p1Colour) << "no drift after many selections";
    EXPECT_FLOAT_EQ(p1->getLocalFrame().translation.z, p1Depth);

    // An interaction pick gives the node back its colour and its depth.
    const Color4 p2Lit = p2->getColor();
    EdgeEntity* ap3 = edgeCopy("a", "p3");
    ASSERT_NE(ap3, nullptr);
    const Color4 edgeColour = ap3->color;
    // Presses the midpoint of the a–p3 edge copy, which selects the edge and drops the node
    // selection.
    pressAt(ap3->endPointA() + (ap3->endPointB() - ap3->endPointA()) * 0.5f);
    ASSERT_EQ(app.selectedEdge(), ap3);
    EXPECT_EQ(app.selectedNode(), nullptr);
    // p2 loses its lit colour and returns to its recorded depth; the edge's green is multiplied by
    // 1.5 instead.
    EXPECT_NE(p2->getColor(), p2Lit);
    EXPECT_FLOAT_EQ(p2->getLocalFrame().translation.z, p2Depth);
    EXPECT_NEAR(ap3->color.g, edgeColour.g * 1.5f, 1e-5);
    ASSERT_FALSE(analyze.interactions.empty());
    // The interaction is reported by its labels, not by its identifiers.
    EXPECT_EQ(analyze.interactions.back(), (std::pair<std::string, std::string>("A", "P3")));
    // Selecting a node again restores the edge's original colour.
    press(p2);
    EXPECT_EQ(ap3->color, edgeColour);

    // A double-click on a partner walks on and restarts the timers.
    const auto [x, y] = pixelOf(p2);
    app.doubleClick(x, y);
    EXPECT_EQ(view()->currentProtein, "p2");
    EXPECT_EQ(app.selectedNode(), nullptr);
    ASSERT_FALSE(window.timers.empty());
    EXPECT_EQ(window.timers.back(), (std::pair<double, double>(30, 20000)));
    advance(2.0);
    // After the walk settles, partners of "a" that are not partners of "p2" are gone, while "a"
    // stays as the way back.
    EXPECT_EQ(copyOf("p1"), nullptr) << "the old partners are cleaned up";
    EXPECT_NE(copyOf("a"), nullptr) << "the way back stays";

    // Closing the pathway forgets the selection with the view.
    press(copyOf("a"));
    ASSERT_NE(app.selectedNode(), nullptr);
    app.close();
    EXPECT_EQ(app.selectedNode(), nullptr);
}

TEST_F(Exploring, RemovalsTakeOnlyWhatTheyRemove) {
    explore("A");
    ASSERT_TRUE(app.isExploring());
    // A selected node copy is needed to check that the removal at 236 clears the selection.
    press(copyOf("p1"));
    ASSERT_NE(app.selectedNode(), nullptr);

    // An interaction copy: only it goes, with the network's interaction.
    EdgeEntity* ap1 = edgeCopy("a", "p1");
    ASSERT_NE(ap1, nullptr);
    // Removing an edge copy also removes the network's edge and the graph's edge, while both node
    // copies and the other edge copies stay.
    app.removeInteraction(ap1);
    EXPECT_EQ(edgeCopy("a", "p1"), nullptr);
    EXPECT_NE(copyOf("a"), nullptr);
    EXPECT_NE(copyOf("p1"), nullptr);
    EXPECT_NE(copyOf("p2"), nullptr);
    EXPECT_NE(edgeCopy("a", "p2"), nullptr);
    EXPECT_EQ(app.pathway()->findEdge("a", "p1"), nullptr);
    EXPECT_FALSE(app.pathway()->graph().hasEdge("a", "p1"));
    EXPECT_EQ(app.selectedNode(), nullptr);
    // Snapshot of the change count; after the two removals that follow, it has risen by two.
    const int changes = analyze.changes;

    // The network's interaction: its copy in the view goes with it.
    app.removeInteraction(app.pathway()->findEdge("a", "p3"));
    EXPECT_EQ(edgeCopy("a", "p3"), nullptr);
    EXPECT_NE(copyOf("p3"), nullptr);

    // A partner: its copy and the copies of its interactions.
    press(copyOf("p2"));
    // Removal by label: "P2" removes the network node p2, its copy in the view, and the copies of
    // its interactions.
    app.removeProteinByName("P2");
    EXPECT_EQ(copyOf("p2"), nullptr);
    EXPECT_EQ(edgeCopy("a", "p2"), nullptr);
    EXPECT_EQ(node("p2"), nullptr);
    EXPECT_EQ(app.selectedNode(), nullptr);
    EXPECT_EQ(analyze.changes, changes + 2);
    expectEdgesEndAtShownNodes();
    // An update pass runs over the view right after the removals.
    app.update();

    // A copy picked in the view stands for its protein.
    app.removeProtein(copyOf("p3"));
    EXPECT_EQ(node("p3"), nullptr);
    EXPECT_EQ(copyOf("p3"), nullptr);
    expectEdgesEndAtShownNodes();

    // Drawing runs once over the trimmed view, only when a GUI application and an offscreen
    // context exist; the render device is reset to null afterwards.
    if (ensureGuiApplication()) {
        OffscreenGL gl(320, 240);
        if (gl.ok()) {
            app.setRenderDevice(gl.rd());
            app.doGraphics();
            app.setRenderDevice(nullptr);
        }
    }

    // The explored protein itself ends the view.
    app.removeProtein(copyOf("a"));
    EXPECT_FALSE(app.isExploring());
    EXPECT_EQ(node("a"), nullptr);
    EXPECT_EQ(app.selectedNode(), nullptr);
    EXPECT_EQ(app.selectedEdge(), nullptr);
}

TEST_F(Exploring, RenamingACopyRenamesTheProtein) {
    explore("A");
    ASSERT_TRUE(app.isExploring());
    // A name with a line break is refused.
    EXPECT_FALSE(app.renameProtein(copyOf("p1"), "a\nb"));
    // The accepted rename reaches the copy, the network node and the graph's protein name; the
    // refused attempt adds no change to the count.
    ASSERT_TRUE(app.renameProtein(copyOf("p1"), "Renamed"));
    EXPECT_EQ(copyOf("p1")->getName(), "Renamed");
    EXPECT_EQ(node("p1")->getName(), "Renamed");
    EXPECT_EQ(app.pathway()->graph().getProteinName("p1"), "Renamed");
    EXPECT_EQ(analyze.changes, 1);

    // Selecting by label reaches the protein shown in the view.
    app.selectProtein("Renamed");
    // Selection by label finds the renamed protein and selects it by its identifier "p1".
    EXPECT_EQ(app.pathway()->getSelectedNodes(), (Array<std::string>{"p1"}));
}

// A protein or interaction that only the graph and the view hold is removed
// from the graph between two layout passes: the layout reads the degrees.
TEST_F(Exploring, GraphOnlyRemovalsWaitForTheLayout) {
    // q and its interaction are added to the graph only, under the layout lock, so the view gets a
    // copy of q while the network has no node for it.
    app.pathway()->withLayoutLocked([this] {
        app.pathway()->graph().addNode("q");
        app.pathway()->graph().setProteinName("q", "Q");
        app.pathway()->graph().addEdge("a", "q");
    });
    explore("A");
    ASSERT_NE(copyOf("q"), nullptr);
    ASSERT_EQ(node("q"), nullptr);

    PathwayLayoutEntity& p = *app.pathway();
    // Each removal must block on the layout mutex before the graph changes; afterwards the edge
    // and then the node are gone from the graph.
    EXPECT_TRUE(waitsForTheLayoutMutex(p, [&] { app.removeInteraction(edgeCopy("a", "q")); }));
    EXPECT_FALSE(app.pathway()->graph().hasEdge("a", "q"));
    EXPECT_TRUE(waitsForTheLayoutMutex(p, [&] { app.removeProtein(copyOf("q")); }));
    EXPECT_FALSE(app.pathway()->graph().hasNode("q"));
}
