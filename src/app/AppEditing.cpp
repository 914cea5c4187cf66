// Picking and editing in the scene: the App operations behind the mouse and
// keys of the 3D view and the editing tools of the Create tab. Every pointer
// the App keeps to an entity is checked against the scene before it is used,
// because the Analyze tab and the explore view's clean-ups delete entities
// without telling the App.
#include "app/App.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AnalyzeServices.h"
#include "app/DeleteInteractionTool.h"
#include "app/DeleteProteinTool.h"
#include "app/EntityKind.h"
#include "app/ExploreMode.h"
#include "app/PaintingTool.h"
#include "app/PlaceInteractionTool.h"
#include "app/PlaceProteinTool.h"
#include "app/SelectTool.h"
#include "engine/Plane.h"
#include "model/DataSource.h"
#include "model/ProteinGraph.h"
#include "model/TextConversions.h"
#include "model/WindowServices.h"
#include "pathway/ExploreEntity.h"
#include "pathway/PathwayLayoutEntity.h"
#include "pathway/ShapeFinder.h"
#include "scene/EdgeEntity.h"
#include "scene/NodeEntity.h"

namespace {

// The plane of the pathway: its frame's z = 0, seen from the front.
Plane pathwayPlane(const PathwayLayoutEntity& pathway) {
    // Three points of the frame's z = 0 plane, mapped into world space, fix the plane: its origin,
    // one unit down and one unit to the right.
    const CoordinateFrame& f = pathway.getGlobalFrame();
    return Plane(f.pointToWorldSpace(Vector3(0, 0, 0)), f.pointToWorldSpace(Vector3(0, -1, 0)),
                 f.pointToWorldSpace(Vector3(1, 0, 0)));
}

}  // namespace

// A label may hold no tab, carriage return or newline. An identifier is also refused for '#' or
// '|', since seed lines split at '#' and '|' joins the two names of an interaction. For example,
// the id "P1|P2" makes this false.
bool App::isPlaceable(const std::string& label, const std::string& id) {
    return label.find_first_of("\t\r\n") == std::string::npos &&
           id.find_first_of("\t\r\n#|") == std::string::npos;
}

bool App::isValidLabel(const std::string& label) {
    // Passing "" as the id leaves only the label's own characters to check, because "" holds none
    // of the refused ones. An empty label is refused before that.
    return !label.empty() && isPlaceable(label, "") && Property::isStorableValue(label);
}

// ---- observed entities ----

bool App::ownedByPathway(const Entity* entity) const {
    // Without a pathway, or for a null pointer, nothing is owned.
    if (!pathway_ || entity == nullptr) {
        return false;
    }
    // Ownership is found by comparing addresses with the pathway's node and edge lists, never by
    // reading through entity. This lets a pointer to an already deleted entity be tested. The cost
    // grows with the number of nodes plus edges.
    const auto& nodes = pathway_->nodes();
    const auto& edges = pathway_->edges();
    return std::any_of(nodes.begin(), nodes.end(),
                       [entity](const auto& n) { return n.get() == entity; }) ||
           std::any_of(edges.begin(), edges.end(),
                       [entity](const auto& e) { return e.get() == entity; });
}

bool App::inScene(const Entity* entity) const {
    // An entity is in the scene when the pathway or the explore view holds it.
    return ownedByPathway(entity) || explore_->owns(entity);
}

void App::dropStalePointers() {
    explore_->dropStaleSelection();
    // The first end of a half-placed interaction must still belong to the pathway; otherwise both
    // ends are forgotten.
    if (const NodeEntity* end = placeInteractionTool_->firstEnd();
        end != nullptr && !ownedByPathway(end)) {
        placeInteractionTool_->forgetEnds();
    }
    // shapeFinder_ follows whatever shape finder the current pathway holds now, or becomes null
    // when there is no pathway.
    if (shapeFinder_ != nullptr && (!pathway_ || pathway_->shapeFinder().get() != shapeFinder_)) {
        shapeFinder_ = pathway_ ? pathway_->shapeFinder().get() : nullptr;
    }
}

bool App::rayThrough(int x, int y, Ray& ray) const {
    const Rect2D vp = viewport();
    // The negated comparisons also refuse a NaN size, so an empty or unset viewport yields no ray.
    // A ray with a non-finite origin or direction is refused too, so callers simply skip the
    // event.
    if (!(vp.width() > 0) || !(vp.height() > 0)) {
        return false;
    }
    ray = camera_.worldRay(static_cast<float>(x), static_cast<float>(y), vp);
    return ray.origin.isFinite() && ray.direction.isFinite();
}

void App::notifyListsChanged() {
    if (analyzeTab_) {
        analyzeTab_->listsChanged();
    }
}

// ---- picking ----

Entity* App::pick(int x, int y) {
    Ray ray;
    if (!pathway_ || !rayThrough(x, y, ray)) {
        return nullptr;
    }
    // While the explore view is shown, only its children can be picked; the pathway's entities
    // behind it cannot.
    if (explore_->view()) {
        return explore_->view()->pickChild(ray);
    }
    return pathway_->pickEntity(ray);
}

void App::mousePress(int x, int y, bool right) {
    Ray ray;
    if (!pathway_ || !rayThrough(x, y, ray)) {
        return;
    }
    // Stale pointers are dropped before any tool can use them, and the shape finder is refreshed
    // on every press.
    dropStalePointers();
    shapeFinder_ = pathway_->shapeFinder().get();
    EditingTool& chosen = activeTool();
    // A tool that does not work on the picture hands the press to the explore view, which then
    // takes it whole, or first to the pathway. A tool that works on the picture skips both.
    if (!chosen.worksOnPicture()) {
        if (explore_->view()) {
            explore_->press(ray);
            return;
        }
        pathway_->mousePress(ray, 0);
    }
    chosen.press(ray, right);
}

EditingTool& App::activeTool() {
    // The painting tool is chosen only while painting is on and a shape finder exists; otherwise
    // the tool picked with setTool acts.
    if (painting_ && shapeFinder_ != nullptr) {
        return *paintingTool_;
    }
    return *chosenTool_;
}

std::string App::giveNodeKey(NodeEntity* node) {
    // A node that already has a node-table id returns it. Otherwise it is registered under a fresh
    // key, so later calls return that same key.
    std::string key = pathway_->getNodeId(node);
    if (!key.empty()) {
        return key;
    }
    key = PlaceProteinTool::freeNodeKey(*pathway_);
    pathway_->registerNode(key, node);
    return key;
}

void App::mouseRelease(int x, int y, bool /*right*/) {
    Ray ray;
    if (!rayThrough(x, y, ray)) {
        return;
    }
    // The release reaches the active tool even without a pathway; the ray is only passed on to the
    // pathway.
    shapeFinder_ = pathway_ ? pathway_->shapeFinder().get() : nullptr;
    activeTool().release();
    if (pathway_) {
        pathway_->mouseRelease(ray, 0);
    }
}

void App::drag(int x, int y, int lastX, int lastY) {
    Ray current, last;
    // Dragging is ignored while the explore view is shown. Rays are needed for both the current
    // and the previous mouse position.
    if (explore_->view() || !pathway_ || !rayThrough(x, y, current) ||
        !rayThrough(lastX, lastY, last)) {
        return;
    }
    shapeFinder_ = pathway_->shapeFinder().get();
    activeTool().drag(current, last);
}

void App::doubleClick(int x, int y) {
    Ray ray;
    if (!pathway_ || !rayThrough(x, y, ray)) {
        return;
    }
    if (explore_->view()) {
        explore_->doubleClick(ray);
        return;
    }
    // A pathway without a network has nothing to explore, so the double click does nothing.
    if (!pathway_->hasNetwork()) {
        return;
    }
    // The double click first acts as a left press, so the active tool handles what is under the
    // mouse. The Analyze tab then explores the selection, but only when the ray hit a pathway
    // entity.
    mousePress(x, y, false);
    if (pathway_ && pathway_->pickEntity(ray) != nullptr && analyzeTab_) {
        analyzeTab_->exploreSelected();
    }
}

// ---- exploring ----

void App::startExplore(const std::string& label) {
    explore_->start(label);
}

void App::leaveExplore() {
    explore_->leave();
}

ExploreEntity* App::exploreView() const {
    return explore_->view();
}

bool App::isExplorePending() const {
    return explore_->isPending();
}

NodeEntity* App::selectedNode() const {
    return explore_->selectedNode();
}

EdgeEntity* App::selectedEdge() const {
    return explore_->selectedEdge();
}

// ---- camera ----

void App::panDrag(int x, int y, int lastX, int lastY) {
    Ray current, last;
    if (!pathway_ || !rayThrough(x, y, current) || !rayThrough(lastX, lastY, last)) {
        return;
    }
    // Both mouse positions are projected onto the pathway plane, and the camera moves by before
    // minus now, so the point under the mouse stays under it. Example: a hit going from (2,0,0) to
    // (3,0,0) moves the camera by (-1,0,0).
    const Plane plane = pathwayPlane(*pathway_);
    const Vector3 now = current.intersection(plane);
    const Vector3 before = last.intersection(plane);
    // A ray parallel to the plane gives a non-finite hit, and the drag step is then dropped.
    if (!now.isFinite() || !before.isFinite()) {
        return;
    }
    const Vector3 moved = camera_.position() + (before - now);
    if (moved.isFinite()) {
        camera_.setPosition(moved);
        noteViewMoved();
    }
}

void App::zoom(double amount) {
    // A NaN amount would pass through the clamp as NaN, so non-finite amounts are ignored.
    if (!std::isfinite(amount)) {
        return;
    }
    Vector3 p = camera_.position();
    // The sum is clamped in double into [kMinCameraZ, kMaxCameraZ], so a zoom step that would pass
    // a bound stops at it.
    const double z = std::clamp(static_cast<double>(p.z) + amount, static_cast<double>(kMinCameraZ),
                                static_cast<double>(kMaxCameraZ));
    p.z = static_cast<float>(z);
    camera_.setPosition(p);
    noteViewMoved();
}

Rect2D App::screenToPlane() const {
    // Uses the identity frame at depth 0, which is the world's z = 0 plane.
    return screenToPlane(CoordinateFrame(), 0.0f);
}

Rect2D App::screenToPlane(const CoordinateFrame& frame, float depth) const {
    // Returns the part of the plane at depth, in the frame's own coordinates, that the viewport
    // shows. It returns an empty Rect2D when the viewport is empty, when a corner ray misses the
    // plane, or when the rectangle left has no area.
    const Rect2D vp = viewport();
    if (!(vp.width() > 0) || !(vp.height() > 0)) {
        return Rect2D();
    }
    const Plane plane(frame.pointToWorldSpace(Vector3(0, 0, depth)),
                      frame.pointToWorldSpace(Vector3(0, -1, depth)),
                      frame.pointToWorldSpace(Vector3(1, 0, depth)));
    Vector3 corner[4];  // top left, top right, bottom left, bottom right
    const float xs[4] = {0, vp.width(), 0, vp.width()};
    const float ys[4] = {0, 0, vp.height(), vp.height()};
    for (int i = 0; i < 4; ++i) {
        // One ray per viewport corner, each mapped back into the frame's object space.
        const Vector3 hit = camera_.worldRay(xs[i], ys[i], vp).intersection(plane);
        if (!hit.isFinite()) {
            return Rect2D();
        }
        corner[i] = frame.pointToObjectSpace(hit);
    }
    // A turned plane shows a trapezoid: keep the rectangle inside it.
    const float x0 = std::max(corner[0].x, corner[2].x);
    // The left edge takes the larger of the two left x values and the right edge the smaller right
    // x. The bottom corners bound y from below. Example: left corners at x -4 and -3 and right
    // corners at 5 and 6 give x0 = -3 and x1 = 5.
    const float x1 = std::min(corner[1].x, corner[3].x);
    const float y0 = std::max(corner[2].y, corner[3].y);
    const float y1 = std::min(corner[0].y, corner[1].y);
    // A box that is inverted or has no area gives an empty rectangle; the negated tests also catch
    // NaN.
    if (!(x0 < x1) || !(y0 < y1)) {
        return Rect2D();
    }
    return Rect2D::xyxy(x0, y0, x1, y1);
}

// ---- tools, keys and selection ----

void App::setTool(int value) {
    if (value != tool_) {
        // Switching to another tool abandons a half-placed interaction. Choosing the same tool
        // again keeps its first end.
        placeInteractionTool_->forgetEnds();
    }
    tool_ = value;
    auto found = toolsByValue_.find(value);
    // 8, 9 and a pathway made before any tool was chosen all select.
    chosenTool_ = found != toolsByValue_.end() ? found->second : selectTool_.get();
}

const NodeEntity* App::firstEnd() const {
    return placeInteractionTool_->firstEnd();
}

void App::setCtrlDown() {
    controlDown_ = true;
}
void App::setCtrlUp() {
    controlDown_ = false;
}

void App::selectProtein(const std::string& label) {
    if (!pathway_) {
        return;
    }
    dropStalePointers();
    // Without Ctrl, the selection is cleared first, so the toggle below selects only this label's
    // proteins. With Ctrl, the toggle adds to or removes from the current selection.
    if (!controlDown_) {
        pathway_->clearSelectedNodes();
    }
    // Every protein shown with that label toggles once, however many copies
    // of it the scene holds.
    Array<std::string> ids;
    auto note = [&ids](const std::string& id) {
        // Empty ids and repeated ids are skipped, so each id is toggled exactly once.
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    };
    Array<NodeEntity*> labelled;
    for (const auto& node : pathway_->nodes()) {
        // Only nodes drawn under the pathway or its edge container count; nodes held in the list
        // but not shown are skipped.
        if (node->getName() == label &&
            (pathway_->hasChild(node.get()) || pathway_->edgeContainer()->hasChild(node.get()))) {
            labelled.push_back(node.get());
        }
    }
    if (labelled.empty()) {
        // A protein renamed into a taken name is listed under its display name.
        const std::string named = pathway_->graph().getNodeByName(label);
        if (NodeEntity* node = named.empty() ? nullptr : pathway_->getNode(named)) {
            labelled.push_back(node);
        }
    }
    for (NodeEntity* node : labelled) {
        // A node without a node-table entry gets one, so that it is selected
        // by itself and not with every other such node.
        note(giveNodeKey(node));
    }
    if (explore_->view()) {
        for (Entity* child : explore_->view()->getChildren()) {
            // Explore copies with this label add the id they stand for. A copy of no protein gives
            // "", which note drops.
            if (isNode(child) && static_cast<NodeEntity*>(child)->getName() == label) {
                note(explore_->view()->exploredNodeName(child));
            }
        }
    }
    for (const std::string& id : ids) {
        // Each id flips: a selected one is deselected, any other is added.
        if (pathway_->isIdSelected(id)) {
            pathway_->deselectId(id);
        } else {
            pathway_->addSelectedNodeId(id);
        }
    }
    requestRepaint();
}

NodeEntity* App::resolveProtein(const std::string& label) const {
    // Prefers the node the graph names for label when that node also carries the label. Otherwise
    // it returns the first pathway node so named, and failing that the graph's node even though
    // its display name differs. Example: A1 and A2 both named "X", with the graph naming A2,
    // returns A2.
    if (!pathway_ || label.empty()) {
        return nullptr;
    }
    const std::string named = pathway_->graph().getNodeByName(label);
    NodeEntity* named_node = named.empty() ? nullptr : pathway_->getNode(named);
    NodeEntity* first = nullptr;
    for (const auto& node : pathway_->nodes()) {
        if (node->getName() != label) {
            continue;
        }
        if (node.get() == named_node) {
            return named_node;
        }
        if (first == nullptr) {
            first = node.get();
        }
    }
    return first != nullptr ? first : named_node;
}

// ---- renaming and removing ----

bool App::renameProtein(Entity* entity, const std::string& label) {
    // Ownership first: it compares pointers only, so a removed entity is
    // refused without being touched.
    if (!pathway_ || !inScene(entity) || !isNode(entity) || !isValidLabel(label)) {
        return false;
    }
    std::string id;
    NodeEntity* own = nullptr;
    // A pathway node is renamed under its own id. An explore copy is renamed through the id it
    // stands for and that id's pathway node, if there is one.
    if (ownedByPathway(entity)) {
        own = static_cast<NodeEntity*>(entity);
        id = pathway_->getNodeId(own);
    } else if (explore_->owns(entity)) {
        id = explore_->view()->exploredNodeName(entity);
        own = id.empty() ? nullptr : pathway_->getNode(id);
    } else {
        return false;
    }
    // When the pathway refuses the rename, nothing else is changed.
    if (own != nullptr && !pathway_->renameNode(own, label)) {
        return false;
    }
    if (ExploreEntity* view = explore_->view(); view && !id.empty()) {
        // Every explore copy standing for the same id takes the new label. exploredNames and
        // exploredEntities are read in step by index.
        for (std::size_t i = 0; i < view->exploredNames.size(); ++i) {
            if (view->exploredNames[i] == id && isNode(view->exploredEntities[i])) {
                static_cast<NodeEntity*>(view->exploredEntities[i])->setName(label);
            }
        }
    }
    if (own == nullptr) {
        // A copy with no pathway node behind it is renamed by itself only.
        static_cast<NodeEntity*>(entity)->setName(label);
    }
    notifyListsChanged();
    requestRepaint();
    return true;
}

void App::removeProtein(Entity* node) {
    if (!pathway_ || !inScene(node) || !isNode(node)) {
        return;
    }
    dropStalePointers();
    std::string id;
    NodeEntity* own = nullptr;
    if (ownedByPathway(node)) {
        own = static_cast<NodeEntity*>(node);
        id = pathway_->getNodeId(own);
    } else if (explore_->owns(node)) {
        id = explore_->view()->exploredNodeName(node);
        own = id.empty() ? nullptr : pathway_->getNode(id);
        if (id.empty()) {
            // A copy of no protein: only the view holds it.
            explore_->clearSelection();
            explore_->view()->destroyEntity(node);
            dropStalePointers();
            requestRepaint();
            return;
        }
    } else {
        return;
    }
    // The App's observers go before the entities do.
    explore_->clearSelection();
    if (own != nullptr) {
        // The first end is forgotten before removeNode, so the interaction tool never keeps a
        // freed node; forgetPlaced drops the id from the place tool.
        if (placeInteractionTool_->firstEnd() == own) {
            placeInteractionTool_->forgetEnds();
        }
        placeProteinTool_->forgetPlaced(id);
        pathway_->removeNode(own);
    } else if (!id.empty()) {
        // The layout reads the degrees of the graph.
        pathway_->withLayoutLocked([&] { pathway_->graph().removeNode(id); });
    }
    if (explore_->view() && !id.empty()) {
        // Removing the protein the view is centred on leaves exploring altogether. Any other
        // protein loses only its copies.
        if (id == explore_->view()->currentProtein) {
            leaveExplore();
        } else {
            explore_->dropCopies(id);
        }
    }
    // Pointers are checked again, because removal deletes entities the selection or the tools may
    // still point to.
    dropStalePointers();
    notifyListsChanged();
    requestRepaint();
}

void App::removeProteinByName(const std::string& label) {
    if (!pathway_) {
        return;
    }
    NodeEntity* node = resolveProtein(label);
    // When no pathway node has the label, the first explore copy that carries it and stands for a
    // protein is removed. Copies of no protein are never removed by name.
    if (node == nullptr && explore_->view()) {
        for (Entity* child : explore_->view()->getChildren()) {
            if (isNode(child) && static_cast<NodeEntity*>(child)->getName() == label &&
                !explore_->view()->exploredNodeName(child).empty()) {
                node = static_cast<NodeEntity*>(child);
                break;
            }
        }
    }
    if (node != nullptr) {
        removeProtein(node);
        requestRepaint();
    }
}

void App::removeInteraction(Entity* edge) {
    if (!pathway_ || !inScene(edge) || !isEdge(edge)) {
        return;
    }
    dropStalePointers();
    auto* e = static_cast<EdgeEntity*>(edge);
    EdgeEntity* own = nullptr;
    EdgeEntity* copy = nullptr;
    std::string a, b;
    if (ownedByPathway(e)) {
        own = e;
        a = pathway_->getNodeId(e->nodeA);
        b = pathway_->getNodeId(e->nodeB);
        // The explore copy of a pathway edge is found by matching the ids its ends stand for in
        // either order, so A–B also matches B–A.
        if (explore_->view() && !a.empty() && !b.empty()) {
            for (Entity* child : explore_->view()->getChildren()) {
                if (!isEdge(child)) {
                    continue;
                }
                auto* candidate = static_cast<EdgeEntity*>(child);
                const std::string ca = explore_->view()->exploredNodeName(candidate->nodeA);
                const std::string cb = explore_->view()->exploredNodeName(candidate->nodeB);
                if ((ca == a && cb == b) || (ca == b && cb == a)) {
                    copy = candidate;
                    break;
                }
            }
        }
    } else if (explore_->owns(e)) {
        copy = e;
        a = explore_->view()->exploredNodeName(e->nodeA);
        b = explore_->view()->exploredNodeName(e->nodeB);
        if (!a.empty() && !b.empty()) {
            // For an explore copy, the pathway edge between the same two ids is looked up. An edge
            // the pathway does not own is not removed through it.
            own = pathway_->findEdge(a, b);
            if (own != nullptr && !ownedByPathway(own)) {
                own = nullptr;
            }
        }
    } else {
        return;
    }
    explore_->clearSelection();
    if (own != nullptr) {
        pathway_->removeEdge(own);
    } else if (!a.empty() && !b.empty()) {
        pathway_->withLayoutLocked([&] { pathway_->graph().removeEdge(a, b); });
    }
    if (copy != nullptr && explore_->view()) {
        // Only the copy goes; the centre and the other partners stay.
        explore_->view()->destroyEntity(copy);
    }
    dropStalePointers();
    notifyListsChanged();
    requestRepaint();
}

// ---- search ----

std::vector<App::ProteinHit> App::searchProteins(const std::string& text, std::string* failure) {
    // Searches in the App's current species.
    return searchProteins(text, species_, failure);
}

std::vector<App::ProteinHit> App::searchProteins(const std::string& text,
                                                 const std::string& speciesCode,
                                                 std::string* failure) {
    std::vector<ProteinHit> hits;
    if (mainWindow_) {
        // The progress range is 0 to 4; it jumps from 1 to 4 once the names are in.
        mainWindow_->createProgressDialog(0, 4, "Looking for proteins");
        mainWindow_->stepProgress(0);
    }
    // Without a pathway there is no source, so the search finds nothing and reports that the
    // pathway has no data source.
    DataSource* source = pathway_ ? pathway_->graph().source.get() : nullptr;
    Array<std::string> ids, sources, names, annotations;
    Array<int> counts;
    if (source != nullptr) {
        // What failed in an earlier search says nothing about this one.
        source->clearFailure();
        ids = source->searchProteins(text, speciesCode, &sources);
    }
    if (mainWindow_) {
        mainWindow_->stepProgress(1);
    }
    if (source != nullptr && !ids.empty()) {
        source->getNames(ids, names, sources);
    }
    if (mainWindow_) {
        mainWindow_->stepProgress(4);
    }
    auto reportFailure = [&] {
        // The failure text is written only when the caller passes a pointer. It holds whatever the
        // source reports after this search.
        if (failure) {
            *failure = source ? source->failure() : "the pathway has no data source";
        }
    };
    if (ids.empty()) {
        reportFailure();
        std::fputs("No protein found.\n", stdout);
        std::fflush(stdout);
        return hits;
    }
    // ids is filled only through a source, so source is not null here.
    source->getInteractionCounts(ids, counts, speciesCode);
    source->getAnnotations(ids, annotations);
    reportFailure();
    hits.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ProteinHit hit;
        hit.id = ids[i];
        // Missing names, counts or annotations fall back to the id, 0 and "", so shorter arrays
        // from the source are never read past their ends.
        hit.name = i < names.size() ? names[i] : ids[i];
        hit.interactionCount = i < counts.size() ? counts[i] : 0;
        hit.annotation = i < annotations.size() ? annotations[i] : std::string();
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::string App::currentTabName() const {
    // Empty when there is no Analyze tab.
    return analyzeTab_ ? analyzeTab_->currentExperimentName() : std::string();
}
