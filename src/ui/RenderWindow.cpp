/*
 * A Qt OpenGL widget that owns the render device, hands it to App, and turns paint requests,
 * mouse, wheel and key events into App calls. App can be set before or after the GL context
 * exists; whichever comes second passes the device across, and releaseContext takes it back when
 * the context goes. Mouse state (`last_`, `leftDown_`, `rightDown_`, `moved_`) separates drags
 * from clicks: a right release that did not move opens a context menu. planContextMenu lays out
 * that menu; the widget records the chosen protein ids and the interaction pointer. Each editing
 * slot resolves those again through pathway() after its dialog, then clears them.
 */
#include "ui/RenderWindow.h"

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWheelEvent>

#include "app/App.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "model/Trace.h"
#include "model/WindowServices.h"
#include "pathway/PathwayLayoutEntity.h"
#include "scene/EdgeEntity.h"
#include "scene/NodeEntity.h"
#include "ui/Dialogs.h"
#include "ui/QGWindow.h"

namespace {

// Decides by the entity's type string. A null entity gives Nothing, and any type other than the
// two named gives Other.
PickedKind kindOf(const Entity* entity) {
    if (entity == nullptr)
        return PickedKind::Nothing;
    if (entity->getType() == "NodeEntity")
        return PickedKind::Protein;
    if (entity->getType() == "EdgeEntity")
        return PickedKind::Interaction;
    return PickedKind::Other;
}

// Keeps the order of the input, so an index picked in a dialog matches the vector's index.
QStringList toQStringList(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items)
        list << QString::fromStdString(item);
    return list;
}

// A little after App stops counting the view as moving.
constexpr int kStillAfterMs = 150;

// While the menu, and the dialog its entry opens inside the menu's loop, have
// the keyboard, a Control let go there still ends the view's multi-selection.
class ControlReleaseWatch : public QObject {
public:
    // The filter sits on the whole application, so it sees key releases sent to the menu's popup
    // and to dialogs. It is removed on destruction, so it lives only as long as the scope that
    // holds it.
    explicit ControlReleaseWatch(App* app) : app_(app) { qApp->installEventFilter(this); }
    ~ControlReleaseWatch() override { qApp->removeEventFilter(this); }

protected:
    // Always returns false: the release still reaches its real target. Only a Control release
    // acts, and only when an App is set.
    bool eventFilter(QObject*, QEvent* event) override {
        if (app_ && event->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control) {
            app_->setCtrlUp();
        }
        return false;
    }

private:
    App* app_;
};

const char* const kRenameRefused =
    "A protein name must not be empty, must not be \"}\" alone and must not hold a tab or a "
    "line break.";

}  // namespace

// Delegates with the surface format that default QGWindow settings produce.
RenderWindow::RenderWindow(QWidget* parent)
    : RenderWindow(QGWindow::formatFor(QGWindow::Settings{}), parent) {}

RenderWindow::RenderWindow(const QSurfaceFormat& format, QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(format);
    // Click focus alone, so mousePressEvent also sets focus explicitly; the Escape and Control
    // handling needs the keys.
    setFocusPolicy(Qt::ClickFocus);
    // X11 sends the context-menu event on press, which would break right-drag
    // panning and swallow the release: the menu opens on release instead.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Single-shot and restarted by every quick frame, so a run of quick frames ends in one
    // repaint, kStillAfterMs after the last of them.
    stillTimer_.setSingleShot(true);
    connect(&stillTimer_, &QTimer::timeout, this, &RenderWindow::requestRepaint);
    // Reports the seconds from the start of paintGL to the swap. For example, 16,000,000 ns
    // elapsed reports 0.016. The clock is invalid until the first paintGL starts it, so no swap is
    // reported before then.
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (app_ && frameClock_.isValid())
            app_->frameShown(frameClock_.nsecsElapsed() * 1e-9);
    });
}

// The disconnect stops aboutToBeDestroyed from calling into this object once it is gone. The
// device is then freed while its context still exists.
RenderWindow::~RenderWindow() {
    // The base class destroys the context after this object is gone.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    releaseContext();
}

// A null App is accepted and just stored. The fallback viewport uses widget pixels, for example 0,
// 0, 800, 600. If initializeGL has already run, the device is handed over here; otherwise
// initializeGL does it.
void RenderWindow::setApp(App* app) {
    app_ = app;
    if (!app_)
        return;
    app_->setFallbackViewport(
        Rect2D::xywh(0, 0, static_cast<float>(width()), static_cast<float>(height())));
    if (renderDevice_)
        app_->setRenderDevice(renderDevice_.get());
}

// Does nothing without a device, so a second call (first from aboutToBeDestroyed, then from the
// destructor) is harmless. App's device is cleared only if it is this widget's, so another
// widget's device is left alone.
void RenderWindow::releaseContext() {
    if (!renderDevice_)
        return;
    const bool current = context() != nullptr;
    if (current)
        makeCurrent();
    if (app_ && app_->renderDevice() == renderDevice_.get())
        app_->setRenderDevice(nullptr);
    renderDevice_.reset();
    if (current)
        doneCurrent();
}

// ---- painting ----

void RenderWindow::initializeGL() {
    // A fresh device for each context. When the context is replaced, releaseContext has already
    // dropped the old one.
    renderDevice_ = std::make_unique<RenderDevice>();
    renderDevice_->init();
    if (app_)
        app_->setRenderDevice(renderDevice_.get());
    // Moving the view to another top-level window replaces its context.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &RenderWindow::releaseContext,
            Qt::UniqueConnection);
}

void RenderWindow::resizeEvent(QResizeEvent* event) {
    QOpenGLWidget::resizeEvent(event);
    followSize();
}

// Called outside paintGL, so the context has to be made current before the viewport is set.
void RenderWindow::followSize() {
    if (app_) {
        app_->setFallbackViewport(
            Rect2D::xywh(0, 0, static_cast<float>(width()), static_cast<float>(height())));
    }
    if (renderDevice_ && context()) {
        makeCurrent();
        renderDevice_->setViewport(0, 0, width(), height());
        doneCurrent();
    }
}

void RenderWindow::resizeGL(int width, int height) {
    // Picking between frames runs through this viewport: widget pixels.
    if (renderDevice_)
        renderDevice_->setViewport(0, 0, width, height);
}

// Without an App or device, the frame is only cleared to transparent black. Otherwise App draws in
// device pixels; at a ratio of 2, an 800x600 widget draws at 1600x1200. The viewport then goes
// back to widget pixels for picking between frames.
void RenderWindow::paintGL() {
    std::lock_guard<std::mutex> lock(paintMutex_);
    QOpenGLFunctions* gl = context()->functions();
    if (!app_ || !renderDevice_) {
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    trace("paintGL\n");
    // The widget's own framebuffer is bound again before App draws into it.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    renderDevice_->beginFrame();
    const qreal ratio = devicePixelRatioF();
    renderDevice_->setViewport(0, 0, static_cast<int>(width() * ratio),
                               static_cast<int>(height() * ratio));
    // Handed over again on each frame, so App draws with this widget's device.
    app_->setRenderDevice(renderDevice_.get());
    // Starts the clock that the frameSwapped handler reads.
    frameClock_.start();
    app_->doGraphics();
    ++paintCount_;
    // Whatever moved the view, the full picture follows once it is still.
    if (app_->lastFrameQuick())
        stillTimer_.start(kStillAfterMs);
    if (ratio != 1.0)
        renderDevice_->setViewport(0, 0, width(), height());
}

// A synchronous paint outside Qt's update cycle. glFinish waits until the GPU has finished the
// frame. The result is false before any context exists.
bool RenderWindow::renderFrame() {
    if (!context())
        return false;
    makeCurrent();
    paintGL();
    context()->functions()->glFinish();
    doneCurrent();
    return true;
}

// Only writes a trace line; it draws nothing and schedules nothing.
void RenderWindow::repaintGL() {
    trace("repaintGL\n");
}

// update() only schedules a paint, so several requests in one event pass give a single paintGL.
void RenderWindow::requestRepaint() {
    update();
}

// Rotates about the Y axis by angle / 2000; an angle of 2000 passes 1.0 to fromAxisAngle.
void RenderWindow::setXRotation(int angle) {
    trace("rot = %d\n", angle);
    objectFrame_.rotation =
        Matrix3::fromAxisAngle(Vector3(0, 1, 0), static_cast<float>(angle / 2000.0));
}

// ---- mouse and keys ----

void RenderWindow::mousePressEvent(QMouseEvent* event) {
    // Focus is taken first, so the Control and Escape keys that follow reach this widget.
    setFocus(Qt::OtherFocusReason);
    const QPoint pos = event->position().toPoint();
    if (app_) {
        // A right press starts panning and a left press starts dragging; the bool tells App which
        // button it was. Other buttons set no state.
        if (event->button() == Qt::RightButton) {
            last_ = pos;
            rightDown_ = true;
            app_->mousePress(pos.x(), pos.y(), true);
        } else if (event->button() == Qt::LeftButton) {
            last_ = pos;
            leftDown_ = true;
            app_->mousePress(pos.x(), pos.y(), false);
        }
    }
    // Reset on every press, so each click is judged by its own movement.
    moved_ = false;
    requestRepaint();
}

void RenderWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    last_ = pos;
    // Worked out before the flags are cleared below. It needs a right press seen by this widget
    // and no real movement since then.
    const bool rightClick = event->button() == Qt::RightButton && rightDown_ && !moved_;
    if (app_) {
        if (event->button() == Qt::RightButton) {
            app_->mouseRelease(pos.x(), pos.y(), true);
        } else if (event->button() == Qt::LeftButton) {
            app_->mouseRelease(pos.x(), pos.y(), false);
        }
    }
    // Either button clears both flags. For example, hold left, press right, release right: the
    // left drag ends too.
    if (event->button() == Qt::RightButton || event->button() == Qt::LeftButton) {
        leftDown_ = false;
        rightDown_ = false;
    }
    requestRepaint();
    // The menu opens after App has seen the release.
    if (rightClick)
        openContextMenu(pos, event->globalPosition().toPoint());
}

void RenderWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    trace("mouse double click \n");
    const QPoint pos = event->position().toPoint();
    if (app_)
        app_->doubleClick(pos.x(), pos.y());
    requestRepaint();
}

void RenderWindow::mouseMoveEvent(QMouseEvent* event) {
    // Moves with no button held are ignored. While both buttons are held, left wins and the move
    // is a drag.
    if (!app_ || (!leftDown_ && !rightDown_))
        return;
    const QPoint pos = event->position().toPoint();
    if (leftDown_) {
        app_->drag(pos.x(), pos.y(), last_.x(), last_.y());
    } else {
        app_->panDrag(pos.x(), pos.y(), last_.x(), last_.y());
    }
    // A step that goes nowhere is not a drag: it must not cancel the menu.
    if (pos != last_)
        moved_ = true;
    // App receives each step from the previous point, not from the press point.
    last_ = pos;
    requestRepaint();
}

void RenderWindow::wheelEvent(QWheelEvent* event) {
    if (app_)
        app_->zoom(event->angleDelta().y() / 300.0);
    requestRepaint();
}

void RenderWindow::keyPressEvent(QKeyEvent* event) {
    // Leaving explore also restarts the main window's timers with 20 and 5000 and tells listeners.
    // A repaint is requested even when the view was not exploring.
    if (event->key() == Qt::Key_Escape) {
        if (app_ && app_->isExploring()) {
            app_->leaveExplore();
            if (window_) {
                window_->startTimers(20, 5000);
            }
            emit exploreLeft();
        }
        requestRepaint();
    } else if (event->key() == Qt::Key_Control) {
        if (app_)
            app_->setCtrlDown();
        requestRepaint();
    } else {
        // Every other key goes to the base class.
        QOpenGLWidget::keyPressEvent(event);
    }
}

void RenderWindow::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) {
        if (app_)
            app_->setCtrlUp();
    } else {
        QOpenGLWidget::keyReleaseEvent(event);
    }
}

// ---- context menu ----

PathwayLayoutEntity* RenderWindow::pathway() const {
    // Null when no App is set. Every slot below goes through this, so none of them touches App's
    // document without one.
    return app_ ? app_->pathway() : nullptr;
}

void RenderWindow::clearMenuSelection() {
    selectionIds_.clear();
    selectedInteraction_ = nullptr;
}

// Ids are resolved on each call, and ids no longer in the document are dropped. A caller that asks
// again after a dialog or a removal gets only nodes that still exist.
std::vector<NodeEntity*> RenderWindow::selection() const {
    std::vector<NodeEntity*> nodes;
    PathwayLayoutEntity* document = pathway();
    if (!document)
        return nodes;
    for (const std::string& id : selectionIds_) {
        if (NodeEntity* node = document->getNode(id))
            nodes.push_back(node);
    }
    return nodes;
}

// Compares addresses only, so a stale pointer is never dereferenced. It is returned only while
// some edge of the document still holds it.
EdgeEntity* RenderWindow::selectedInteraction() const {
    PathwayLayoutEntity* document = pathway();
    if (!document || !selectedInteraction_)
        return nullptr;
    const auto& edges = document->edges();
    const bool present = std::any_of(edges.begin(), edges.end(), [this](const auto& edge) {
        return edge.get() == selectedInteraction_;
    });
    return present ? selectedInteraction_ : nullptr;
}

// Picks at the widget pixel only when a pathway exists; otherwise the plan is built for nothing
// picked.
ContextMenuPlan RenderWindow::prepareContextMenu(const QPoint& pos) {
    if (!pathway())
        return prepareContextMenuFor(nullptr);
    return prepareContextMenuFor(app_->pick(pos.x(), pos.y()));
}

// Starts from an empty plan and an empty selection each time. Without a document it returns the
// default plan.
ContextMenuPlan RenderWindow::prepareContextMenuFor(Entity* picked) {
    clearMenuSelection();
    lastPlan_ = ContextMenuPlan();
    PathwayLayoutEntity* document = pathway();
    if (!document)
        return lastPlan_;
    trace("context menu\n");

    // Copied before the plan can clear the document's selection, so the proteins it takes are
    // still known afterwards.
    std::vector<std::string> ids;
    for (const std::string& id : document->getSelectedNodes()) {
        if (document->getNode(id))
            ids.push_back(id);
    }
    ContextMenuInput input;
    input.picked = kindOf(picked);
    input.selectedProteins = static_cast<int>(ids.size());
    input.control = app_->isControlDown();
    input.exploring = app_->isExploring();
    input.noProteins = document->noProteins();
    input.noInteractions = document->noInteractions();
    // The plan decides from counts and flags alone; the lines below apply what it decided.
    lastPlan_ = planContextMenu(input);

    if (lastPlan_.clearsProteinSelection)
        document->clearSelectedNodes();
    if (lastPlan_.takesProteins)
        selectionIds_ = std::move(ids);
    if (lastPlan_.takesInteraction)
        selectedInteraction_ = static_cast<EdgeEntity*>(picked);
    return lastPlan_;
}

// Entries are added in the plan's order, and each one is wired to its slot. The interaction
// submenu is attached last, and only if some entry went into it, so an empty submenu never shows.
void RenderWindow::addMenuEntries(QMenu& menu, QMenu& interactionMenu,
                                  const ContextMenuPlan& plan) {
    using Slot = void (RenderWindow::*)();
    auto slotOf = [](MenuAction action) -> Slot {
        switch (action) {
            case MenuAction::DeleteProtein:
                return &RenderWindow::deleteProtein;
            case MenuAction::RenameProtein:
                return &RenderWindow::changeProteinName;
            case MenuAction::ChangeProteinColor:
                return &RenderWindow::changeProteinColor;
            case MenuAction::ChangeProteinFontColor:
                return &RenderWindow::changeProteinFontColor;
            case MenuAction::ChangeProteinShape:
                return &RenderWindow::changeProteinShape;
            case MenuAction::ChangeProteinSize:
                return &RenderWindow::changeProteinSize;
            case MenuAction::DeleteInteraction:
                return &RenderWindow::deleteInteraction;
            case MenuAction::ChangeInteractionColor:
                return &RenderWindow::changeInteractionColor;
            case MenuAction::ChangeInteractionSize:
                return &RenderWindow::changeInteractionSize;
        }
        // Reached only by a value outside the listed cases.
        return nullptr;
    };
    bool subMenuUsed = false;
    for (const MenuEntry& entry : plan.entries) {
        QMenu& target = entry.inInteractionMenu ? interactionMenu : menu;
        subMenuUsed = subMenuUsed || entry.inInteractionMenu;
        QAction* action = target.addAction(QString::fromStdString(entry.text));
        connect(action, &QAction::triggered, this, slotOf(entry.action));
    }
    if (subMenuUsed)
        menu.addMenu(&interactionMenu);
}

// The selection is cleared whether or not the menu shows. Both menus are locals: the submenu is a
// child of the main menu and goes with it when exec returns.
void RenderWindow::openContextMenu(const QPoint& pos, const QPoint& globalPos) {
    const ContextMenuPlan plan = prepareContextMenu(pos);
    if (plan.show) {
        QMenu menu(this);
        QMenu interactionMenu("Interaction", &menu);
        addMenuEntries(menu, interactionMenu, plan);
        // No grab by the view: it would outrank the menu's own popup grab and
        // the modal dialog an entry opens inside exec, leaving both deaf to keys.
        const ControlReleaseWatch watch(app_);
        menu.exec(globalPos);
    }
    // What the menu chose has run by now; nothing may point into the scene
    // until the next menu.
    clearMenuSelection();
    requestRepaint();
}

// Only takes focus.
void RenderWindow::showingContextMenu() {
    setFocus(Qt::OtherFocusReason);
}

// ---- editing slots ----

bool RenderWindow::askColor(QWidget* parent, float& r, float& g, float& b) {
    // Returns false without dialogs or on cancel, and leaves r, g and b untouched then. Channels
    // are scaled from 0–255 to 0–1; for example, 128 becomes about 0.502. The dialog starts at
    // white.
    if (!dialogs_)
        return false;
    const std::optional<QColor> color = dialogs_->color(parent, Qt::white);
    if (!color)
        return false;
    r = static_cast<float>(color->red() / 255.0);
    g = static_cast<float>(color->green() / 255.0);
    b = static_cast<float>(color->blue() / 255.0);
    return true;
}

// Loops over a copy of the ids, fetching the document and each node afresh for every id.
void RenderWindow::deleteProtein() {
    if (app_) {
        // Resolved one at a time: a removal may take other entities with it.
        for (const std::string& id : std::vector<std::string>(selectionIds_)) {
            PathwayLayoutEntity* document = pathway();
            NodeEntity* node = document ? document->getNode(id) : nullptr;
            if (node)
                app_->removeProtein(node);
        }
    }
    clearMenuSelection();
    requestRepaint();
}

// Nothing is asked without an App, dialogs and at least one selected protein. A refused label
// shows a warning and renames nothing.
void RenderWindow::changeProteinName() {
    const std::vector<NodeEntity*> nodes = selection();
    if (app_ && dialogs_ && !nodes.empty()) {
        const std::optional<QString> text =
            dialogs_->text(this, "Select A New Protein Name", "Protein Name:", QString());
        if (text) {
            const std::string label = text->toStdString();
            if (!App::isValidLabel(label)) {
                dialogs_->warning(this, "Protein Application", kRenameRefused);
            } else {
                // Resolved again after the dialog's event loop, like the other slots.
                for (NodeEntity* node : selection())
                    app_->renameProtein(node, label);
                // The new label shows at once rather than at the next repaint.
                requestRepaint();
            }
        }
    }
    clearMenuSelection();
}

// The choices are the texture cache's keys, sorted by name, and nothing is asked when there are
// none. The dialog preselects the first choice and is not editable.
void RenderWindow::changeProteinShape() {
    PathwayLayoutEntity* document = pathway();
    if (document && dialogs_ && !selection().empty()) {
        std::vector<std::string> names;
        for (const auto& entry : textureCache)
            names.push_back(entry.first);
        std::sort(names.begin(), names.end());
        if (!names.empty()) {
            const std::optional<QString> shape =
                dialogs_->item(this, "Choose a shape", "Shape", toQStringList(names), 0, false);
            document = pathway();  // the dialog ran an event loop
            if (shape && document) {
                for (NodeEntity* node : selection())
                    document->setNodeShape(node, shape->toStdString());
            }
        }
    }
    clearMenuSelection();
    requestRepaint();
}

// `set` picks which colour setter runs. Inside the loop pathway() is never null: selection() is
// empty without a document.
void RenderWindow::recolourSelection(QWidget* parent, NodeColourSetter set) {
    float r = 0, g = 0, b = 0;
    if (!selection().empty() && askColor(parent, r, g, b)) {
        // Resolved again: the dialog ran an event loop.
        for (NodeEntity* node : selection())
            (pathway()->*set)(node, r, g, b);
    }
    clearMenuSelection();
    requestRepaint();
}

void RenderWindow::changeProteinColor() {
    recolourSelection(nullptr, &PathwayLayoutEntity::setNodeColor);
}

void RenderWindow::changeProteinFontColor() {
    recolourSelection(this, &PathwayLayoutEntity::setNodeFontColor);
}

// The vertical factor is asked for only after a horizontal one is accepted, and both are needed
// before any node changes.
void RenderWindow::changeProteinSize() {
    PathwayLayoutEntity* document = pathway();
    if (document && dialogs_ && !selection().empty()) {
        Dialogs& dialogs = *dialogs_;
        const QStringList items = toQStringList(proteinScaleItems());
        const std::optional<QString> horizontal =
            dialogs.item(this, "Choose a horizontal scale factor", "Scale factor", items, 0, false);
        const std::optional<QString> vertical =
            horizontal ? dialogs.item(this, "Choose a vertical scale factor", "Scale factor", items,
                                      0, false)
                       : std::nullopt;
        if (horizontal && vertical) {
            const double fx = proteinScaleFactor(horizontal->toStdString());
            const double fy = proteinScaleFactor(vertical->toStdString());
            for (NodeEntity* node : selection())
                pathway()->scaleNodeSize(node, fx, fy);
        }
    }
    clearMenuSelection();
    requestRepaint();
}

// selectedInteraction() is non-null only when pathway() is, and pathway() is non-null only with an
// App, so `app_` is set here.
void RenderWindow::deleteInteraction() {
    if (EdgeEntity* edge = selectedInteraction())
        app_->removeInteraction(edge);
    clearMenuSelection();
    requestRepaint();
}

void RenderWindow::changeInteractionColor() {
    float r = 0, g = 0, b = 0;
    if (selectedInteraction() && askColor(this, r, g, b)) {
        // Asked again: the dialog ran an event loop.
        if (EdgeEntity* edge = selectedInteraction())
            pathway()->setEdgeColor(edge, r, g, b);
    }
    clearMenuSelection();
    requestRepaint();
}

// The edge is looked up again after the dialog; if it is gone, nothing is scaled.
void RenderWindow::changeInteractionSize() {
    if (selectedInteraction() && dialogs_) {
        const std::optional<QString> item =
            dialogs_->item(this, "Choose scale factor", "Scale factor",
                           toQStringList(interactionScaleItems()), 0, false);
        EdgeEntity* edge = selectedInteraction();
        if (item && edge) {
            pathway()->scaleEdgeSize(edge, interactionScaleFactor(item->toStdString()));
        }
    }
    clearMenuSelection();
    requestRepaint();
}

// Applies the same star count to every selected protein. Unlike the slots above, it requests no
// repaint.
void RenderWindow::rateSelection(int stars) {
    if (PathwayLayoutEntity* document = pathway()) {
        for (NodeEntity* node : selection())
            document->setNodeRating(node, stars);
    }
    clearMenuSelection();
}

// Each of the five slots rates the selection with its own fixed count, from 1 to 5.
void RenderWindow::oneStarProtein() {
    rateSelection(1);
}
void RenderWindow::twoStarProtein() {
    rateSelection(2);
}
void RenderWindow::threeStarProtein() {
    rateSelection(3);
}
void RenderWindow::fourStarProtein() {
    rateSelection(4);
}
void RenderWindow::fiveStarProtein() {
    rateSelection(5);
}
