/*
 * Shows an explore view of one protein's neighbourhood over the open pathway, and handles picking
 * and highlighting inside it. start checks the label, may tilt the pathway, and queues a
 * LoadExploreMode on the idle entity, keeping a pointer to it in pending_. openView builds the
 * ExploreEntity, its bounds and its glyph factories. press and doubleClick pick children of that
 * view and change the one selected node or edge. Each highlight saves the colour (and, for a node,
 * the depth) that its unhighlight puts back. leave and close both drop the view and its selection;
 * only leave animates the pathway back.
 */
#include "app/ExploreMode.h"

#include <cmath>

#include "app/AnalyzeServices.h"
#include "app/App.h"
#include "app/EntityKind.h"
#include "app/LoadExploreMode.h"
#include "engine/Matrix3.h"
#include "engine/Ray.h"
#include "model/ProteinGraph.h"
#include "model/WindowServices.h"
#include "pathway/ExploreEntity.h"
#include "pathway/PathwayLayoutEntity.h"
#include "scene/EdgeEntity.h"
#include "scene/Glyph.h"
#include "scene/NodeEntity.h"

namespace {

// The explore view's visible area is this part of what the window shows.
constexpr float kVisibleShare = 0.85f;
// The view stands this far in front of the pathway plane.
constexpr float kViewDepth = 1.0f;
// The least distance from the eye to the view when it opens: that of the
// first view of a pathway, where a neighbourhood has room.
constexpr float kViewDistance = 3.0f;
// Angle of the tilt about the negative x axis used when the pathway asks for a tilted explore
// plane.
constexpr float kTiltRadians = 0.2f;
// Factor on a selected node's or edge's red, green and blue; alpha is kept.
constexpr float kHighlight = 1.5f;
// How far along z a selected node is moved from its saved depth.
constexpr float kHighlightLift = 0.02f;

// Replaces only the z of the node's local translation, so x, y and rotation stay as they were.
void setDepth(NodeEntity* node, float z) {
    CoordinateFrame frame = node->getLocalFrame();
    frame.translation.z = z;
    node->setLocalFrame(frame);
}

}  // namespace

ExploreMode::ExploreMode(App& app) : app_(app) {}

// The queued load was given this object's pointer, so it is cancelled if it is still pending.
ExploreMode::~ExploreMode() {
    if (pending_ != nullptr) {
        pending_->cancel();
    }
}

// ---- starting, opening and leaving ----

void ExploreMode::start(const std::string& label) {
    PathwayLayoutEntity* pathway = app_.pathway();
    // Only one explore at a time: nothing happens while a view is open or a load is still queued.
    if (pathway == nullptr || view_ || pending_ != nullptr) {
        return;
    }
    const NodeEntity* node = app_.resolveProtein(label);
    const std::string id = node != nullptr ? pathway->getNodeId(node) : std::string();
    // The label must resolve to a node whose id the pathway's graph knows; otherwise start does
    // nothing.
    if (id.empty() || !pathway->graph().hasNode(id)) {
        return;
    }
    const double speed = app_.animationSpeed();
    // The frame saved here is what leave moves back to. The tilted frame is rotated kTiltRadians
    // and moved 1 back in z, over half the animation speed.
    if (pathway->tiltedExplorePlane()) {
        savedPathwayFrame_ = pathway->getGlobalFrame();
        tilted_ = true;
        CoordinateFrame tilted(Matrix3::fromAxisAngle(Vector3(-1, 0, 0), kTiltRadians),
                               savedPathwayFrame_.translation - Vector3(0, 0, 1.0f));
        pathway->moveGlobal(tilted, 0.5 * speed);
    }
    // pending_ lets dropView and the destructor cancel this load before it runs.
    auto* pending = new LoadExploreMode(id, this, 0.6 * speed);
    pending_ = pending;
    app_.idleEntity().add(pending);
    app_.setAnimating(true);
}

void ExploreMode::openView(const std::string& id) {
    PathwayLayoutEntity* pathway = app_.pathway();
    if (pathway == nullptr || view_ || !pathway->graph().hasNode(id)) {
        return;
    }
    const Vector3 size = pathway->getSize();
    auto view = std::make_unique<ExploreEntity>(
        &pathway->graph(), pathway, CoordinateFrame(), "explore",
        Vector3(size.x / 1.5f, size.y / 1.5f, 0.001f), Color4(1, 1, 1, 1));

    // Zoomed in past the view's depth, the eye would stand in front of the
    // view and show nothing of it: it steps back first.
    const float viewZ = pathway->getGlobalFrame().pointToWorldSpace(Vector3(0, 0, kViewDepth)).z;
    const float eyeZ = app_.camera().position().z;
    // Example: viewZ 1 and eyeZ 2 give a zoom of 1 + 3 - 2 = 2, which brings the eye to z 4.
    if (eyeZ < viewZ + kViewDistance) {
        app_.zoom(viewZ + kViewDistance - eyeZ);
    }

    // The placement compares the view's corners in the pathway's frame at the
    // view's depth, so the visible rectangle is taken there.
    const Rect2D visible = app_.screenToPlane(pathway->getGlobalFrame(), kViewDepth);
    // Example: a 10 by 6 rectangle centred at (0, 0) gives hw 4.25 and hh 2.55, so the bounds are
    // -4.25, -2.55, 4.25, 2.55.
    if (visible.width() > 0 && visible.height() > 0) {
        const Vector2 c = visible.center();
        const float hw = visible.width() * kVisibleShare / 2;
        const float hh = visible.height() * kVisibleShare / 2;
        view->bounds[0] = c.x - hw;
        view->bounds[1] = c.y - hh;
        view->bounds[2] = c.x + hw;
        view->bounds[3] = c.y + hh;
    } else {
        // Nothing of that plane is seen: no bound to keep the view in.
        view->bounds[0] = view->bounds[1] = -1e30f;
        view->bounds[2] = view->bounds[3] = 1e30f;
    }

    auto heatmaps = std::make_unique<HeatmapGlyphFactory>(&pathway->graph());
    heatmaps->experiment = app_.currentTabName();
    heatmaps->font = app_.font();
    auto explored = std::make_unique<AlreadyExploredGlyphFactory>(&pathway->graph());
    view->appendLoadItem(heatmaps.get());
    view->appendLoadItem(explored.get());
    // The view receives only raw pointers to the factories; glyphFactories_ holds them for as long
    // as the view lives.
    glyphFactories_.push_back(std::move(heatmaps));
    glyphFactories_.push_back(std::move(explored));

    view->animationTime = app_.animationSpeed();
    if (app_.font()) {
        view->setFont(app_.font());
    }
    view_ = std::move(view);
    view_->buildExploreView(id);
    app_.setAnimating(true);
    app_.requestRepaint();
}

void ExploreMode::dropView() {
    if (pending_ != nullptr) {
        pending_->cancel();
        pending_ = nullptr;
    }
    selectedNode_ = nullptr;
    selectedEdge_ = nullptr;
    // The view is reset before the factories are cleared, because it still points at them.
    view_.reset();
    glyphFactories_.clear();
}

void ExploreMode::leave() {
    // The saved frame is put back only if start tilted the pathway; close skips this step and
    // leaves the pathway where it is.
    if (app_.pathway() && tilted_) {
        app_.pathway()->moveGlobal(savedPathwayFrame_, 0.5 * app_.animationSpeed());
        app_.setAnimating(true);
    }
    tilted_ = false;
    dropView();
    app_.requestRepaint();
}

void ExploreMode::close() {
    dropView();
    tilted_ = false;
}

// ---- picking in the view ----

bool ExploreMode::owns(const Entity* entity) const {
    // Both tests are needed: an entity that is registered but no longer a child, such as one just
    // destroyed, does not count.
    return view_ && entity != nullptr && view_->ownsEntity(entity) && view_->hasChild(entity);
}

void ExploreMode::dropStaleSelection() {
    if (selectedNode_ != nullptr && !owns(selectedNode_)) {
        selectedNode_ = nullptr;
    }
    if (selectedEdge_ != nullptr && !owns(selectedEdge_)) {
        selectedEdge_ = nullptr;
    }
}

void ExploreMode::press(const Ray& ray) {
    Entity* hit = view_->pickChild(ray);
    if (hit == nullptr) {
        return;
    }
    ProteinGraph* graph = view_->graph;
    auto proteinName = [&](const Entity* entity) {
        const std::string id = view_->exploredNodeName(entity);
        if (id.empty() || graph == nullptr || !graph->hasNode(id)) {
            return id;
        }
        return graph->getProteinName(id);
    };
    AnalyzeServices* lists = app_.analyzeTab();
    if (isNode(hit)) {
        // A node without an explored name cannot be selected, and pressing the selected node again
        // changes nothing.
        if (view_->exploredNodeName(hit).empty() || hit == selectedNode_) {
            return;
        }
        unhighlightNode();
        unhighlightEdge();
        highlightNode(static_cast<NodeEntity*>(hit));
        app_.requestRepaint();
        if (lists) {
            lists->selectProteinInList(proteinName(hit));
        }
        return;
    }
    if (isEdge(hit) && hit != selectedEdge_) {
        unhighlightEdge();
        unhighlightNode();
        auto* edge = static_cast<EdgeEntity*>(hit);
        highlightEdge(edge);
        app_.requestRepaint();
        if (lists) {
            lists->selectInteractionInLists(proteinName(edge->nodeA), proteinName(edge->nodeB));
        }
    }
}

void ExploreMode::doubleClick(const Ray& ray) {
    dropStaleSelection();
    Entity* hit = view_->pickChild(ray);
    if (!isNode(hit)) {
        return;
    }
    // The press before this selected the node; it leaves as it came.
    unhighlightNode();
    view_->reexplore(hit);
    app_.setAnimating(true);
    if (app_.mainWindow()) {
        app_.mainWindow()->startTimers(30, 20000);
    }
}

void ExploreMode::dropCopies(const std::string& id) {
    if (!view_ || id.empty()) {
        return;
    }
    // The search runs again after each destroy and ends only when no copy with this id is left.
    for (Entity* copy = view_->findExploredNode(id); copy != nullptr;
         copy = view_->findExploredNode(id)) {
        // Takes the copy's edges and glyphs with it, and its registration.
        view_->destroyEntity(copy);
    }
}

// ---- highlighting ----

void ExploreMode::clearSelection() {
    unhighlightNode();
    unhighlightEdge();
}

void ExploreMode::highlightNode(NodeEntity* node) {
    selectedNode_ = node;
    // The colour and depth are saved before they are changed, and unhighlightNode restores them.
    // press clears any earlier selection first, so the saved values are never overwritten.
    selectedNodeLook_ = node->getColor();
    selectedNodeDepth_ = node->getLocalFrame().translation.z;
    const Color4 c = selectedNodeLook_;
    // Example: a channel of 0.4 becomes 0.6.
    node->setColor(c.r * kHighlight, c.g * kHighlight, c.b * kHighlight, c.a);
    setDepth(node, selectedNodeDepth_ + kHighlightLift);
    // Children are kept in depth order; the lifted node moves in that order.
    view_->removeChild(node);
    view_->addChild(node);
}

void ExploreMode::unhighlightNode() {
    // Run first, so that a selected node that has since been destroyed is forgotten instead of
    // being restored.
    dropStaleSelection();
    if (selectedNode_ == nullptr) {
        return;
    }
    const Color4 c = selectedNodeLook_;
    selectedNode_->setColor(c.r, c.g, c.b, c.a);
    setDepth(selectedNode_, selectedNodeDepth_);
    view_->removeChild(selectedNode_);
    view_->addChild(selectedNode_);
    selectedNode_ = nullptr;
}

void ExploreMode::highlightEdge(EdgeEntity* edge) {
    selectedEdge_ = edge;
    // Edges change only their colour: no depth change and no re-ordering among the children.
    selectedEdgeLook_ = edge->color;
    const Color4 c = selectedEdgeLook_;
    edge->color = Color4(c.r * kHighlight, c.g * kHighlight, c.b * kHighlight, c.a);
}

void ExploreMode::unhighlightEdge() {
    dropStaleSelection();
    if (selectedEdge_ == nullptr) {
        return;
    }
    selectedEdge_->color = selectedEdgeLook_;
    selectedEdge_ = nullptr;
}
