// A pathway opened through the File tab as a user meets it, read from the
// screen: names in a still view, lines of an unbuilt drawing picked with the
// Create tab's tool and the context menu, the explore plane in a view that
// the experiments panel narrows.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QListWidget>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include "MenuAnswer.h"
#include "SamplePathways.h"
#include "StdoutCapture.h"
#include "WindowFixture.h"
#include "app/App.h"
#include "model/ProteinGraph.h"
#include "pathway/ExploreEntity.h"
#include "pathway/PathwayLayoutEntity.h"
#include "pathway/PathwayLayouter.h"
#include "scene/EdgeEntity.h"
#include "scene/NodeEntity.h"
#include "support/ScreenPoint.h"
#include "ui/AnalyzeTabWidget.h"
#include "ui/CreateTabWidget.h"
#include "ui/OpenTabWidget.h"
#include "ui/ProteinPage.h"
#include "ui/RenderWindow.h"

namespace {

class OpenedPathway : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    RenderWindow* view() { return window->renderWindow(); }

    // "Open Pathway" clicked on the File tab, the file dialog answering `path`.
    void openThroughFileTab(const std::filesystem::path& path) {
        window->tabWidget()->setCurrentIndex(0);
        dialogs->openFiles.push_back(QString::fromStdString(path.string()));
        QPushButton* open = nullptr;
        for (QPushButton* button : window->fileTab()->findChildren<QPushButton*>()) {
            if (button->text() == "Open Pathway")
                open = button;
        }
        ASSERT_NE(open, nullptr);
        stdoutOf([&] { QTest::mouseClick(open, Qt::LeftButton); });
        ASSERT_NE(app().pathway(), nullptr);
    }

    // What the view shows after `stillMs` without input: its last frame,
    // read back without drawing another (grabFramebuffer draws one first).
    // The screen shows the colour channels as they are; alpha plays no part.
    QImage shownAfter(int stillMs) {
        stdoutOf([&] { QTest::qWait(stillMs); });
        RenderWindow* v = view();
        const qreal ratio = v->devicePixelRatioF();
        const int w = static_cast<int>(v->width() * ratio),
                  h = static_cast<int>(v->height() * ratio);
        QImage image(w, h, QImage::Format_RGBA8888);
        v->makeCurrent();
        QOpenGLFunctions* gl = v->context()->functions();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, v->defaultFramebufferObject());
        gl->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        v->doneCurrent();
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                row[4 * x + 3] = 255;
        }
        return image.mirrored();
    }

    // A pixel on the drawn line of `edge` that no protein covers.
    std::optional<QPoint> pointOnLine(const EdgeEntity* edge) {
        const Vector3 a = edge->getNodeA()->getGlobalFrame().translation;
        const Vector3 b = edge->getNodeB()->getGlobalFrame().translation;
        for (float t : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f}) {
            const auto [x, y] = pixelOf(app(), a + (b - a) * t);
            bool covered = false;
            for (const auto& node : app().pathway()->nodes()) {
                const auto p = pixelOf(app(), node->topLeft());
                const auto q = pixelOf(app(), node->bottomRight());
                covered = covered || (x >= std::min(p.first, q.first) - 3 &&
                                      x <= std::max(p.first, q.first) + 3 &&
                                      y >= std::min(p.second, q.second) - 3 &&
                                      y <= std::max(p.second, q.second) + 3);
            }
            if (!covered && view()->rect().contains(x, y))
                return QPoint(x, y);
        }
        return std::nullopt;
    }
    // Whether an interaction still joins the two proteins.
    bool joined(const NodeEntity* a, const NodeEntity* b) {
        for (const auto& edge : app().pathway()->edges()) {
            if ((edge->getNodeA() == a && edge->getNodeB() == b) ||
                (edge->getNodeA() == b && edge->getNodeB() == a))
                return true;
        }
        return false;
    }
};

// Pixels of the box from a to b (corners in either order) darker than `limit`
// in the sum of their channels.
int darkPixels(const QImage& image, std::pair<int, int> a, std::pair<int, int> b, int limit) {
    int count = 0;
    for (int y = std::min(a.second, b.second); y <= std::max(a.second, b.second); ++y) {
        for (int x = std::min(a.first, b.first); x <= std::max(a.first, b.first); ++x) {
            if (!image.valid(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            count += c.red() + c.green() + c.blue() < limit ? 1 : 0;
        }
    }
    return count;
}

TEST_F(OpenedPathway, AStillViewEndsInAFullFrameWithTheNamesOfSmallProteins) {
    // Every frame counts as slow, as a software renderer or a large pathway
    // makes it: then only motion may drop the small proteins' names.
    app().setFrameBudget(0);
    const std::filesystem::path built = samplepathways::copyBuilt(folder.path());
    ASSERT_FALSE(built.empty());
    openThroughFileTab(built);
    // Closer, so that the small proteins' names are large enough to be read.
    const QPointF centre(view()->width() / 2.0, view()->height() / 2.0);
    for (int notch = 0; notch < 5; ++notch) {
        QWheelEvent wheel(centre, view()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &wheel);
    }
    const QImage still = shownAfter(600);

    // Each small protein in view with a name: its box shows dark text.
    int named = 0;
    for (Entity* child : app().pathway()->edgeContainer()->getChildren()) {
        if (child->getType() != "NodeEntity")
            continue;
        auto* node = static_cast<NodeEntity*>(child);
        const auto a = pixelOf(app(), node->topLeft());
        const auto b = pixelOf(app(), node->bottomRight());
        if (node->getLabelText().empty() || !still.rect().contains(a.first, a.second) ||
            !still.rect().contains(b.first, b.second))
            continue;
        ++named;
        EXPECT_GT(darkPixels(still, a, b, 200), 3) << node->getName();
    }
    EXPECT_GT(named, 0);

    // The layout left running (as after every build) moves the proteins, not
    // the view: frames stay full.
    window->analyzeTab()->setLayoutRunning(true);
    ASSERT_TRUE(app().pathway()->layouter() && app().pathway()->layouter()->isRunning());
    stdoutOf([&] { QTest::qWait(600); });
    EXPECT_FALSE(app().lastFrameQuick());
    stdoutOf([&] { window->analyzeTab()->setLayoutRunning(false); });
}

TEST_F(OpenedPathway, LinesOfAnUnbuiltDrawingGoWithTheToolAndWithTheMenu) {
    // Saved half drawn: its hand-placed proteins come back off the plane.
    openThroughFileTab(samplepathways::copyUnbuilt(folder.path()));
    ASSERT_FALSE(app().pathway()->hasNetwork());
    ASSERT_GE(app().pathway()->edges().size(), 2u);
    CreateTabWidget* create = window->createTab();
    ASSERT_NE(create->deleteInteractionButton(), nullptr);

    const EdgeEntity* first = app().pathway()->edges()[0].get();
    const NodeEntity* a = first->getNodeA();
    const NodeEntity* b = first->getNodeB();
    const std::optional<QPoint> onFirst = pointOnLine(first);
    ASSERT_TRUE(onFirst);
    QTest::mouseClick(create->deleteInteractionButton(), Qt::LeftButton);
    stdoutOf([&] { QTest::mouseClick(view(), Qt::LeftButton, {}, *onFirst); });
    EXPECT_FALSE(joined(a, b));
    QTest::mouseClick(create->deleteInteractionButton(), Qt::LeftButton);

    const EdgeEntity* second = app().pathway()->edges()[0].get();
    const NodeEntity* c = second->getNodeA();
    const NodeEntity* d = second->getNodeB();
    const std::optional<QPoint> onSecond = pointOnLine(second);
    ASSERT_TRUE(onSecond);
    MenuAnswer answer("&Delete");
    stdoutOf([&] { QTest::mouseClick(view(), Qt::RightButton, {}, *onSecond); });
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(answer.entries,
              (std::vector<std::string>{"&Delete", "&Change Color", "&Change Size"}));
    EXPECT_FALSE(joined(c, d));
}

TEST_F(OpenedPathway, TheExplorePlaneStaysInsideAViewNarrowedByTheExperiments) {
    openThroughFileTab(samplepathways::copyBuilt(folder.path()));
    AnalyzeTabWidget* analyze = window->analyzeTab();
    ASSERT_NE(analyze->experimentsPanel(), nullptr);
    // GRB2 has many partners and lies left of the middle.
    QListWidget* list = analyze->proteinPage()->list();
    QListWidgetItem* item = list->findItems("GRB2", Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    stdoutOf([&] {
        QTest::mouseClick(analyze->proteinPage()->exploreButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app().isExploring() && !app().isAnimating(); }));
    });

    const ExploreEntity* plane = app().exploreView();
    const CoordinateFrame frame = plane->getGlobalFrame();
    const Vector3 size = plane->getSize();
    for (const Vector3& corner : {Vector3(0, 0, 0), Vector3(size.x, -size.y, 0)}) {
        const auto [x, y] = pixelOf(app(), frame.pointToWorldSpace(corner));
        EXPECT_TRUE(view()->rect().contains(x, y)) << x << ", " << y;
    }
    // The explored protein is seen whole, with its name.
    const auto* centre = static_cast<const NodeEntity*>(
        plane->findExploredNode(app().pathway()->graph().getNodeByName("GRB2")));
    ASSERT_NE(centre, nullptr);
    const auto a = pixelOf(app(), centre->topLeft());
    const auto b = pixelOf(app(), centre->bottomRight());
    EXPECT_TRUE(view()->rect().contains(a.first, a.second));
    EXPECT_TRUE(view()->rect().contains(b.first, b.second));
    EXPECT_GT(darkPixels(shownAfter(300), a, b, 200), 3);
}

}  // namespace
