// The 3D view: what its mouse, wheel and keys hand to the scene core, the
// context menu it opens on a right click, and the editing slots behind it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "KeyScript.h"
#include "MenuAnswer.h"
#include "SamplePathway.h"
#include "StdoutCapture.h"
#include "app/App.h"
#include "engine/render/Texture.h"
#include "model/ProteinGraph.h"
#include "pathway/PathwayLayoutEntity.h"
#include "scene/EdgeEntity.h"
#include "scene/NodeEntity.h"
#include "ui/AnalyzeTabWidget.h"
#include "ui/ProteinPage.h"
#include "ui/RenderWindow.h"

namespace {

// The view alone, shown at about the size the window gives it.
class RenderWindowTest : public PageTest {
protected:
    using PageTest::PageTest;
    // The view is tied to the fixture's scene core and to the fake services and dialogs, then
    // shown at 680 by 680 so picking maps to real widget pixels.
    void SetUp() override {
        shown = std::make_unique<RenderWindow>();
        view = shown.get();
        view->setApp(&core);
        view->setWindow(&services, &context.dialogs);
        view->resize(680, 680);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    void TearDown() override {
        // As the window goes: the pathway first, then the view.
        core.close();
        shown.reset();
        PageTest::TearDown();
    }

    // Three proteins "P0", "P1", "P2" (ids "id0".."id2") spread over the view,
    // with the interactions P0-P1 and P1-P2.
    void makePathway() {
        stdoutOf([&] { app->createPathway("made.pth"); });
        pathway = app->pathway();
        ASSERT_NE(pathway, nullptr);
        const Vector3 size = pathway->getSize();
        NodeEntity* made[3];
        for (int i = 0; i < 3; ++i) {
            // Places the proteins diagonally across the pathway: P0 at 20% across and 30% down, P1
            // at 50% and 50%, P2 at 80% and 70%, all at z 0.001 rather than 0.
            const Vector3 at(size.x * (0.2f + 0.3f * i), -size.y * (0.3f + 0.2f * i), 0.001f);
            made[i] = pathway->createNode(CoordinateFrame(at), "P" + std::to_string(i), true);
            // Registering each node under its identifier is what lets getNode, selection by
            // identifier and the graph find it later.
            pathway->registerNode("id" + std::to_string(i), made[i]);
        }
        for (int i = 0; i < 2; ++i) {
            EdgeEntity* edge = pathway->createEdge(made[i], made[i + 1], true);
            pathway->registerEdge("id" + std::to_string(i), "id" + std::to_string(i + 1), edge);
        }
    }

    // A widget point where the scene core picks an entity of that type.
    std::optional<QPoint> pointOn(const std::string& type) {
        // Scans a 6-pixel grid from (4,4) row by row and returns the first point whose pick has
        // the given type, so the result is the top-most, then left-most hit found.
        for (int y = 4; y < view->height(); y += 6) {
            for (int x = 4; x < view->width(); x += 6) {
                Entity* hit = app->pick(x, y);
                if (hit && hit->getType() == type)
                    return QPoint(x, y);
            }
        }
        return std::nullopt;
    }
    std::optional<QPoint> emptyPoint() {
        // A coarser 8-pixel grid is enough here, since any point where pick returns nothing will
        // do.
        for (int y = 4; y < view->height(); y += 8) {
            for (int x = 4; x < view->width(); x += 8) {
                if (!app->pick(x, y))
                    return QPoint(x, y);
            }
        }
        return std::nullopt;
    }

    void wheel(int delta) {
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent directly rather than posted, so the camera has moved by the time this returns; 120
        // is one wheel notch.
        QApplication::sendEvent(view, &event);
    }

    // Selects the protein `id` as the pathway's one selected protein and
    // prepares the menu over nothing.
    NodeEntity* selectOnly(const std::string& id) {
        // The view's own selection is built from the pathway's selected identifiers only when a
        // menu is prepared, so slots called afterwards act on this one protein; nothing is shown.
        pathway->clearSelectedNodes();
        pathway->addSelectedNodeId(id);
        NodeEntity* node = pathway->getNode(id);
        stdoutOf([&] { view->prepareContextMenuFor(nullptr); });
        return node;
    }
    EdgeEntity* anyEdge() { return pathway->edges().empty() ? nullptr : pathway->edges()[0].get(); }

    std::unique_ptr<RenderWindow> shown;
    RenderWindow* view = nullptr;
    App* app = &core;
    PathwayLayoutEntity* pathway = nullptr;
};

class RealDialogsViewTest : public RenderWindowTest {
protected:
    // The base is built with true; the test on this fixture meets QInputDialog and QMessageBox as
    // actual modal widgets.
    RealDialogsViewTest() : RenderWindowTest(true) {}
};

// The keys go where Qt sends typed keys: to the menu and to the dialog it opens.
TEST_F(RealDialogsViewTest, TheMenuAndTheRenameDialogTakeTheKeyboard) {
    makePathway();
    const std::optional<QPoint> at = pointOn("NodeEntity");
    const std::optional<QPoint> onEdge = pointOn("EdgeEntity");
    ASSERT_TRUE(at && onEdge);
    auto* node = static_cast<NodeEntity*>(app->pick(at->x(), at->y()));
    const std::string name = node->getName();
    // A left click on the protein makes it the one selected protein, so the right clicks below get
    // the protein entries.
    QTest::mouseClick(view, Qt::LeftButton, {}, *at);
    ASSERT_EQ(pathway->getSelectedNodes().size(), 1u);
    // Press and release are sent apart so the menu opens on release at the same point, as a plain
    // click would.
    const auto rightClick = [&](QPoint where, Qt::KeyboardModifiers modifiers) {
        stdoutOf([&] {
            QTest::mousePress(view, Qt::RightButton, modifiers, where);
            QTest::mouseRelease(view, Qt::RightButton, modifiers, where);
        });
    };

    // Escape closes the menu; a Control let go meanwhile reaches the view.
    KeyScript escape;
    // Each step waits for its kind of widget and then types into the widget that keys are routed
    // to; the script reports failure text or done once every step has run.
    escape.then("menu", KeyScript::menu, [](QWidget*) {
        QTest::keyRelease(KeyScript::routed, Qt::Key_Control);
        QTest::keyClick(KeyScript::routed, Qt::Key_Escape);
    });
    escape.then("menu closed by Escape", KeyScript::closed, [](QWidget*) {});
    // Control is pressed on the view before the menu opens and let go while the menu holds the
    // keyboard, so the release must still reach the scene core.
    QTest::keyPress(view, Qt::Key_Control);
    rightClick(*onEdge, Qt::ControlModifier);
    // Waits up to ten seconds for the script to finish or fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !escape.failure.empty() || escape.done(); }, 10000));
    EXPECT_TRUE(escape.done()) << escape.failure;
    EXPECT_FALSE(app->isControlDown());
    EXPECT_EQ(node->getName(), name);

    // The arrows and Return choose "&Rename"; the name is typed into Qt's dialog.
    // A name the graph cannot store is refused with a message, never shown.
    const std::string id = pathway->getNodeId(node);
    // Puts the protein into the graph under its identifier with its current name, so the graph's
    // copy of the name can be checked after each rename.
    pathway->graph().addNode(id);
    pathway->graph().setProteinName(id, name);
    for (const std::string typed : {"}", "EGFR2"}) {
        KeyScript rename;
        rename.then("menu", KeyScript::menu, [](QWidget*) {
            // With no entry highlighted, the first Down highlights "&Delete" and the second
            // "&Rename".
            QTest::keyClick(KeyScript::routed, Qt::Key_Down);
            QTest::keyClick(KeyScript::routed, Qt::Key_Down);
            QTest::keyClick(KeyScript::routed, Qt::Key_Return);
        });
        rename.then("rename dialog", KeyScript::modal<QInputDialog>, [&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Select A New Protein Name");
            QTest::keyClicks(KeyScript::routed, QString::fromStdString(typed));
            QTest::keyClick(KeyScript::routed, Qt::Key_Return);
        });
        // Only "}" is refused, so only that pass expects a message box, dismissed with Return.
        if (typed == "}") {
            rename.then("refusal", KeyScript::modal<QMessageBox>, [](QWidget* box) {
                EXPECT_TRUE(static_cast<QMessageBox*>(box)->text().contains("\"}\" alone"));
                QTest::keyClick(KeyScript::routed, Qt::Key_Return);
            });
        }
        rightClick(*at, {});
        EXPECT_TRUE(rename.done()) << typed << ": " << rename.failure;
        // After a refusal both the node and the graph keep the old name.
        const std::string shown = typed == "}" ? name : typed;
        EXPECT_EQ(node->getName(), shown);
        EXPECT_EQ(pathway->graph().getProteinName(id), shown);
    }
}

// Without a scene core every mouse, key and wheel event must neither paint, print nor plan a menu;
// the framebuffer keeps transparent black at (5,5).
TEST(RenderWindowWithoutApp, EveryHandlerOnlyClears) {
    RenderWindow view;
    view.resize(120, 90);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QPoint at(60, 45);
    const std::string out = stdoutOf([&] {
        QTest::mousePress(&view, Qt::RightButton, {}, at);
        QTest::mouseMove(&view, at + QPoint(10, 5));
        QTest::mouseRelease(&view, Qt::RightButton, {}, at + QPoint(10, 5));
        QTest::mouseClick(&view, Qt::RightButton, {}, at);
        QTest::mouseDClick(&view, Qt::LeftButton, {}, at);
        QTest::keyClick(&view, Qt::Key_Escape);
        QTest::keyClick(&view, Qt::Key_Control);
        QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
        QCoreApplication::processEvents();
    });
    EXPECT_FALSE(contains(out, "paintGL")) << out;
    EXPECT_FALSE(contains(out, "context menu")) << out;
    EXPECT_EQ(view.paintCount(), 0);
    EXPECT_FALSE(view.lastMenuPlan().show);
    const QImage frame = view.grabFramebuffer();
    EXPECT_EQ(frame.pixelColor(5, 5), QColor(0, 0, 0, 0));
}

TEST_F(RenderWindowTest, WheelAndDragsMoveTheCamera) {
    const float z = app->camera().position().z;
    wheel(120);
    // One notch of 120 moves the camera 0.4 along z, and the opposite notch brings it back.
    EXPECT_NEAR(app->camera().position().z, z + 0.4f, 1e-5f);
    wheel(-120);
    EXPECT_NEAR(app->camera().position().z, z, 1e-5f);

    // A right drag pans and opens no menu, though a click would have one.
    makePathway();
    const std::optional<QPoint> node = pointOn("NodeEntity");
    ASSERT_TRUE(node);
    // A selected protein under the mouse means a plain right click would open a menu, so its
    // absence below is due to the drag.
    QTest::mouseClick(view, Qt::LeftButton, {}, *node);
    ASSERT_EQ(pathway->getSelectedNodes().size(), 1u);
    const Vector3 before = app->camera().position();
    MenuAnswer answer;
    const std::string out = stdoutOf([&] {
        QTest::mousePress(view, Qt::RightButton, Qt::ControlModifier, *node);
        QTest::mouseMove(view, *node + QPoint(30, 20));
        QTest::mouseMove(view, *node + QPoint(60, 40));
        QTest::mouseRelease(view, Qt::RightButton, Qt::ControlModifier, *node + QPoint(60, 40));
        QCoreApplication::processEvents();
    });
    EXPECT_FALSE(answer.seen);
    EXPECT_FALSE(contains(out, "context menu\n"));
    const Vector3 after = app->camera().position();
    // The scene follows the mouse: right and down on screen moves the camera left and up.
    EXPECT_LT(after.x, before.x);
    EXPECT_GT(after.y, before.y);
    // Panning moves only across the view, never in depth.
    EXPECT_FLOAT_EQ(after.z, before.z);
}

TEST_F(RenderWindowTest, EscapeOnlyRepaintsUnlessExploring) {
    makePathway();
    QCoreApplication::processEvents();
    // The frame count is taken after pending events, so only the paint caused by Escape raises it.
    const int frames = view->paintCount();
    const Vector3 camera = app->camera().position();
    const std::string out = stdoutOf([&] {
        QTest::keyClick(view, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->paintCount() > frames; }));
    });
    // Outside exploring, Escape starts no timer and leaves the camera where it was.
    EXPECT_FALSE(contains(out, "starting timer"));
    EXPECT_TRUE(services.timers.empty());
    EXPECT_EQ(app->camera().position(), camera);

    // Control reaches the scene core's multi-selection flag.
    QTest::keyPress(view, Qt::Key_Control);
    EXPECT_TRUE(app->isControlDown());
    QTest::keyRelease(view, Qt::Key_Control);
    EXPECT_FALSE(app->isControlDown());
}

class ExploreKeysTest : public SamplePathwayTest {};

TEST_F(ExploreKeysTest, EscapeLeavesTheExploreViewAndUnchecksExplore) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    RenderWindow* view = window->renderWindow();
    stdoutOf([&] { window->analyzeTab()->assemblePages(); });
    QPushButton* explore = window->analyzeTab()->proteinPage()->exploreButton();
    // Explore is checked in code, and the click counter shows that Escape unchecks it without
    // emitting clicked.
    explore->setChecked(true);
    int clicks = 0;
    QObject::connect(explore, &QPushButton::clicked, [&] { ++clicks; });
    // With animation speed 0 each update finishes the move, so a few forced updates bring the core
    // into exploring.
    app().setAnimationSpeed(0);
    stdoutOf([&] {
        app().startExplore("EGFR");
        for (int i = 0; i < 5 && !app().isExploring(); ++i) {
            app().setAnimating(true);
            app().update();
        }
    });
    ASSERT_TRUE(app().isExploring());

    const std::string out = stdoutOf([&] { QTest::keyClick(view, Qt::Key_Escape); });
    EXPECT_FALSE(app().isExploring());
    EXPECT_TRUE(contains(out, "starting timer\n"));
    // Leaving explore restarts the window's timers at 20 ms for refresh and 5000 ms for stop.
    EXPECT_EQ(window->refreshTimer()->interval(), 20);
    EXPECT_EQ(window->stopTimer()->interval(), 5000);
    EXPECT_FALSE(explore->isChecked());
    EXPECT_EQ(clicks, 0);
}

TEST_F(RenderWindowTest, RightClickOnAProteinOffersTheProteinEntries) {
    makePathway();
    const std::optional<QPoint> node = pointOn("NodeEntity");
    ASSERT_TRUE(node);
    auto* picked = static_cast<NodeEntity*>(app->pick(node->x(), node->y()));
    // The fake colour dialog answers red, so the chosen "&Change Color" paints the picked protein
    // red.
    dialogs->colors.push_back(QColor(255, 0, 0));
    MenuAnswer answer("&Change Color");
    const std::string out = stdoutOf([&] { QTest::mouseClick(view, Qt::RightButton, {}, *node); });
    ASSERT_TRUE(answer.seen) << out;
    EXPECT_TRUE(contains(out, "context menu\n"));
    EXPECT_EQ(answer.entries,
              (std::vector<std::string>{"&Delete", "&Rename", "&Change Color", "&Change Font Color",
                                        "&Change Shape", "&Change Size"}));
    EXPECT_TRUE(answer.subEntries.empty());
    EXPECT_EQ(picked->getColor().r, 1.0f);
    EXPECT_EQ(picked->getColor().g, 0.0f);
    // Nothing of the menu outlives it.
    EXPECT_TRUE(view->selection().empty());
    EXPECT_EQ(view->selectedInteraction(), nullptr);
}

TEST_F(RenderWindowTest, RightClickOnAnInteractionOffersOnlyItsEntries) {
    makePathway();
    const std::optional<QPoint> edgePoint = pointOn("EdgeEntity");
    ASSERT_TRUE(edgePoint);
    auto* edge = static_cast<EdgeEntity*>(app->pick(edgePoint->x(), edgePoint->y()));
    const double width = edge->width;
    // One end is selected beforehand; the right click on the interaction clears the protein
    // selection, as the check below shows.
    pathway->addSelectedNodeId(pathway->getNodeId(edge->getNodeA()));
    // Choosing "+200%" doubles the width here, from the list of seven factors the size dialog
    // offers.
    dialogs->items.push_back(QString("+200%"));
    MenuAnswer answer("&Change Size");
    QTest::mouseClick(view, Qt::RightButton, {}, *edgePoint);
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(answer.entries,
              (std::vector<std::string>{"&Delete", "&Change Color", "&Change Size"}));
    EXPECT_TRUE(answer.subEntries.empty());
    EXPECT_TRUE(pathway->getSelectedNodes().empty());
    EXPECT_DOUBLE_EQ(edge->width, 2 * width);
    EXPECT_EQ(dialogs->lastItems,
              (QStringList{"-200%", "-400%", "-800%", "0%", "+200%", "+400%", "+800%"}));

    // Nothing under the mouse and nothing selected: no menu at all.
    const std::optional<QPoint> empty = emptyPoint();
    ASSERT_TRUE(empty);
    MenuAnswer none;
    QTest::mouseClick(view, Qt::RightButton, {}, *empty);
    QCoreApplication::processEvents();
    EXPECT_FALSE(none.seen);
    EXPECT_FALSE(view->lastMenuPlan().show);
}

TEST_F(RenderWindowTest, ControlOverAnInteractionAddsTheInteractionSubMenu) {
    makePathway();
    const std::optional<QPoint> edgePoint = pointOn("EdgeEntity");
    ASSERT_TRUE(edgePoint);
    auto* edge = static_cast<EdgeEntity*>(app->pick(edgePoint->x(), edgePoint->y()));
    const std::string a = pathway->getNodeId(edge->getNodeA());
    const std::string b = pathway->getNodeId(edge->getNodeB());
    // Both ends selected, with Control held, give the proteins' entries and the interaction's as a
    // submenu titled "Interaction".
    pathway->addSelectedNodeId(a);
    pathway->addSelectedNodeId(b);
    MenuAnswer answer("&Delete");
    QTest::keyPress(view, Qt::Key_Control);
    QTest::mouseClick(view, Qt::RightButton, Qt::ControlModifier, *edgePoint);
    QTest::keyRelease(view, Qt::Key_Control);
    ASSERT_TRUE(answer.seen);
    // Two proteins: no "&Rename"; the first "&Delete" is the proteins'.
    EXPECT_EQ(answer.entries,
              (std::vector<std::string>{"&Delete", "&Change Color", "&Change Font Color",
                                        "&Change Shape", "&Change Size"}));
    EXPECT_EQ(answer.subTitle, "Interaction");
    EXPECT_EQ(answer.subEntries,
              (std::vector<std::string>{"&Delete", "&Change Color", "&Change Size"}));
    // The proteins' "&Delete" ran: both ends went, and the interaction with them.
    EXPECT_EQ(pathway->getNode(a), nullptr);
    EXPECT_EQ(pathway->getNode(b), nullptr);
    // Deleting both ends also takes the interaction joining them.
    EXPECT_EQ(pathway->findEdge(a, b), nullptr);
}

TEST_F(RenderWindowTest, StaleIdentifiersAndRemovedEntitiesAreNeverTouched) {
    makePathway();
    const std::string id = "id1";
    pathway->clearSelectedNodes();
    // An identifier with no node is skipped, so only the real one counts and the single-protein
    // entry "&Rename" appears second.
    pathway->addSelectedNodeId("no-such-protein");
    pathway->addSelectedNodeId(id);
    const ContextMenuPlan plan = view->prepareContextMenuFor(nullptr);
    // The stale identifier is skipped, so one protein is selected and may be renamed.
    ASSERT_TRUE(plan.show);
    ASSERT_EQ(view->selection().size(), 1u);
    EXPECT_EQ(view->selection()[0], pathway->getNode(id));
    EXPECT_EQ(plan.entries[1].text, "&Rename");

    // Only a stale identifier and nothing under the mouse: no menu.
    pathway->clearSelectedNodes();
    pathway->addSelectedNodeId("no-such-protein");
    EXPECT_FALSE(view->prepareContextMenuFor(nullptr).show);

    // An interaction removed between the menu and its slot.
    EdgeEntity* edge = anyEdge();
    ASSERT_NE(edge, nullptr);
    pathway->clearSelectedNodes();
    // A menu over an interaction with nothing selected keeps that interaction for its slots.
    ASSERT_TRUE(view->prepareContextMenuFor(edge).takesInteraction);
    EXPECT_EQ(view->selectedInteraction(), edge);
    app->removeInteraction(edge);
    // Removing the interaction through the core clears the view's hold on it, so the three slots
    // after it open no dialog.
    EXPECT_EQ(view->selectedInteraction(), nullptr);
    view->changeInteractionColor();
    view->changeInteractionSize();
    view->deleteInteraction();
    EXPECT_TRUE(dialogs->calls.empty());

    // A protein removed between the menu and its slot.
    NodeEntity* node = selectOnly(id);
    ASSERT_EQ(view->selection().size(), 1u);
    // Removing the protein empties the view's selection in the same way, and its slots open no
    // dialog either.
    app->removeProtein(node);
    EXPECT_TRUE(view->selection().empty());
    view->changeProteinColor();
    view->changeProteinName();
    view->deleteProtein();
    EXPECT_TRUE(dialogs->calls.empty());

    // Without a pathway nothing is offered and nothing is printed.
    app->close();
    // With the pathway closed, preparing a menu must print nothing at all.
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(view->prepareContextMenuFor(nullptr).show); }), "");
}

TEST_F(RenderWindowTest, ProteinSlotsAskThroughTheDialogsAndForgetTheSelection) {
    makePathway();
    const std::string id = "id1";
    NodeEntity* node = selectOnly(id);
    ASSERT_NE(node, nullptr);
    const Color4 colour = node->getColor();
    const std::string label = node->getName();

    // A cancelled colour dialog changes nothing.
    view->changeProteinColor();
    EXPECT_EQ(node->getColor(), colour);
    EXPECT_TRUE(view->selection().empty());

    // Refused names are told, never written.
    for (const char* refused : {"", "a\nb", "a\tb", "}"}) {
        selectOnly(id);
        dialogs->texts.push_back(QString(refused));
        view->changeProteinName();
        EXPECT_EQ(node->getName(), label) << refused;
    }
    EXPECT_EQ(std::count_if(dialogs->calls.begin(), dialogs->calls.end(),
                            [](const std::string& c) { return c.starts_with("warning:"); }),
              4);
    selectOnly(id);
    dialogs->texts.push_back(QString("EGFR2"));
    view->changeProteinName();
    EXPECT_EQ(node->getName(), "EGFR2");

    // The shapes are the texture cache's names, sorted.
    selectOnly(id);
    // The shape list is checked for sorted order and for one entry per texture cache name; the
    // answer "rectcont" becomes the node's shape.
    dialogs->items.push_back(QString("rectcont"));
    view->changeProteinShape();
    QStringList sorted = dialogs->lastItems;
    sorted.sort();
    EXPECT_EQ(dialogs->lastItems, sorted);
    EXPECT_EQ(dialogs->lastItems.size(), static_cast<qsizetype>(textureCache.size()));
    EXPECT_EQ(node->shapeName, "rectcont");

    // Size: a cancelled first list asks nothing more; two answers scale both ways.
    dialogs->calls.clear();
    selectOnly(id);
    view->changeProteinSize();
    EXPECT_EQ(dialogs->calls, (std::vector<std::string>{"item:Choose a horizontal scale factor"}));
    const Vector3 size = node->getSize();
    selectOnly(id);
    // "+50%" scales the width by 1.5 and "-50%" the height by 0.5, so a 10 by 10 protein becomes
    // 15 by 5.
    dialogs->items = {QString("+50%"), QString("-50%")};
    view->changeProteinSize();
    EXPECT_NEAR(node->getSize().x, size.x * 1.5f, 1e-6f);
    EXPECT_NEAR(node->getSize().y, size.y * 0.5f, 1e-6f);

    selectOnly(id);
    dialogs->colors.push_back(QColor(0, 0, 255));
    view->changeProteinFontColor();
    EXPECT_EQ(node->getFontColor().b, 1.0f);

    selectOnly(id);
    view->threeStarProtein();
    EXPECT_TRUE(view->selection().empty());

    selectOnly(id);
    view->deleteProtein();
    EXPECT_EQ(pathway->getNode(id), nullptr);
    EXPECT_TRUE(view->selection().empty());
}

TEST_F(RenderWindowTest, InteractionSlotsActOnThePickedInteraction) {
    makePathway();
    EdgeEntity* edge = anyEdge();
    ASSERT_NE(edge, nullptr);
    const Color4 colour = edge->color;
    view->prepareContextMenuFor(edge);
    // Cancelling the colour still forgets the picked interaction, so each later slot needs its own
    // prepared menu.
    view->changeInteractionColor();  // cancelled
    EXPECT_EQ(edge->color, colour);
    EXPECT_EQ(view->selectedInteraction(), nullptr);

    view->prepareContextMenuFor(edge);
    dialogs->colors.push_back(QColor(0, 255, 0));
    view->changeInteractionColor();
    EXPECT_EQ(edge->color.g, 1.0f);
    EXPECT_EQ(edge->color.r, 0.0f);

    const std::size_t edges = pathway->edges().size();
    view->prepareContextMenuFor(edge);
    view->deleteInteraction();
    // Deleting removes exactly the picked interaction, one fewer than before.
    EXPECT_EQ(pathway->edges().size(), edges - 1);
}

}  // namespace
