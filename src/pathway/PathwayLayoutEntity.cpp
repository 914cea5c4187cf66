// The pathway document: construction, the two tiers of proteins and
// interactions, colour scheme and sizes, picking, scaling and removal.
#include "pathway/PathwayLayoutEntity.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "engine/Plane.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "model/ProteinGraph.h"
#include "model/TextFile.h"
#include "model/Trace.h"

#include "pathway/PathwayFile.h"
#include "pathway/PathwayLayouter.h"
#include "pathway/ShapeFinder.h"

namespace {

// Builds a local-time stamp as month/day/two-digit-year, an underscore, then hour:minutes:seconds.
// localtime_r fills a struct owned by this call instead of the shared static one that
// std::localtime returns. Each 16-byte buffer holds the 8-character result and its terminator.
std::string creationStampNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16] = {0};
    char time[16] = {0};
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    return std::string(date) + "_" + time;
}

// Children are told apart only by the type string each entity sets for itself, as the constructor
// below does with "PathwayLayoutEntity", so the comparison must match that string exactly.
bool isNodeChild(const Entity* e) {
    return e->getType() == "NodeEntity";
}

bool isEdgeChild(const Entity* e) {
    return e->getType() == "EdgeEntity";
}

// Visits only the direct children of parent, so nodes held by edgeContainer_ need a separate call
// on that container. The static_cast relies on every child that reports "NodeEntity" really being
// a NodeEntity.
template <class Fn>
void forEachNodeChild(Entity* parent, Fn fn) {
    for (Entity* child : parent->getChildren()) {
        if (isNodeChild(child)) {
            fn(static_cast<NodeEntity*>(child));
        }
    }
}

// Same walk as above for edges: only direct children reporting "EdgeEntity" are visited and cast.
template <class Fn>
void forEachEdgeChild(Entity* parent, Fn fn) {
    for (Entity* child : parent->getChildren()) {
        if (isEdgeChild(child)) {
            fn(static_cast<EdgeEntity*>(child));
        }
    }
}

// Moves, resizes and relabels a node for a layout scaled by s.
void scaleNodeInLayout(NodeEntity* node, const Vector3& s) {
    // Position and size are scaled axis by axis, and the label by the mean of the x and y factors.
    // For example, s=(2,4,1) moves a node at (1,1,0) to (2,4,0) and multiplies its label size by
    // 3.
    CoordinateFrame frame = node->getLocalFrame();
    frame.translation *= s;
    node->setLocalFrame(frame);
    Vector3 size = node->getSize() * s;
    node->setSize(size.x, size.y, size.z);
    node->setLabelSize(node->getLabelSize() * (s.x + s.y) * 0.5);
}

}  // namespace

// A new pathway starts with an empty graph and a stamp of its creation time. The "pathway" texture
// is taken from the cache only if one is there; otherwise background_ stays empty until
// setBackground. edgeContainer_ holds the small tier but is not attached here, so small proteins
// and interactions stay hidden until setEdgesVisible(true).
PathwayLayoutEntity::PathwayLayoutEntity(const Vector3& position, const std::string& name,
                                         const Vector3& size, const Color4& colour)
    : ContainerEntity(CoordinateFrame(position), name, size, colour),
      graph_(std::make_unique<ProteinGraph>()),
      creationStamp_(creationStampNow()) {
    type = "PathwayLayoutEntity";
    // The pathway has no title strip, so every ray passes its body test.
    titled = false;
    auto cached = textureCache.find("pathway");
    if (cached != textureCache.end()) {
        background_ = cached->second;
    }
    edgeContainer_ = std::make_unique<ContainerEntity>(CoordinateFrame(), "", Vector3(1, 1, 0.01f),
                                                       Color4(1, 1, 1, 1));
    // The container draws no box of its own; only its children show.
    edgeContainer_->bodyHidden = true;
    // Small proteins' labels are the first thing a slow moving view drops.
    edgeContainer_->childLabelsWhenQuick = false;
}

// The layouter is stopped and released before the edge and node lists are freed.
PathwayLayoutEntity::~PathwayLayoutEntity() {
    dropLayouter();
    // Edges observe their nodes, so they go first.
    edges_.clear();
    nodes_.clear();
}

// The old layouter is stopped before the new one is stored. Passing null only stops and clears it.
void PathwayLayoutEntity::setLayouter(std::unique_ptr<PathwayLayouter> layouter) {
    dropLayouter();
    layouter_ = std::move(layouter);
}

// stopLayouter is called only when a layouter exists, so repeated calls are harmless.
void PathwayLayoutEntity::dropLayouter() {
    if (layouter_) {
        stopLayouter();
        layouter_.reset();
    }
}

// Swaps in the given graph and hands the previous one back to the caller. A null argument is
// replaced by a fresh empty graph, so graph_ is never null after this. Entities and id tables are
// left as they were.
std::unique_ptr<ProteinGraph> PathwayLayoutEntity::replaceGraph(
    std::unique_ptr<ProteinGraph> graph) {
    if (!graph) {
        graph = std::make_unique<ProteinGraph>();
    }
    graph_.swap(graph);
    return graph;
}

// ---- creation and lookups ----

NodeEntity* PathwayLayoutEntity::createNode(const CoordinateFrame& frame, const std::string& label,
                                            bool large) {
    // std::mutex is not recursive, so code already holding layoutMutex must call createNodeLocked
    // directly instead of this.
    std::lock_guard<std::mutex> lock(layoutMutex);
    return createNodeLocked(frame, label, large);
}

NodeEntity* PathwayLayoutEntity::createNodeLocked(const CoordinateFrame& frame,
                                                  const std::string& label, bool large) {
    // The tier picks size, body colour, label factor, font colour, shape and parent. Size is the
    // pathway size times the tier fraction per axis: a size of (1000,800,1) and a fraction of
    // (0.05,0.05,1) give (50,40,1). Label size is then node height times the factor.
    const Vector3& fraction = large ? style_.largeProteinSize : style_.smallProteinSize;
    const Color4& body = large ? style_.largeProteinsColor : style_.smallProteinsColor;
    auto node = std::make_unique<NodeEntity>(frame, label, 0, size * fraction, body, false);
    node->setLabelSize(node->getSize().y *
                       (large ? style_.largeLabelFactor : style_.smallLabelFactor));
    const Color4& text = large ? style_.largeProteinsFontColor : style_.smallProteinsFontColor;
    node->setFontColor(text.r, text.g, text.b, text.a);
    // Large proteins become direct children of the pathway. Small ones go under edgeContainer_, so
    // they show and hide with it.
    if (large) {
        node->shapeName = "ovalglow";
        addChild(node.get());
    } else {
        // Red until the scheme or the protein's own colour says otherwise.
        node->setColor(1, 0, 0, 1);
        node->shapeName = "empty";
        edgeContainer_->addChild(node.get());
    }
    // nodes_ owns every node, while parents keep only the raw pointer. The returned pointer stays
    // valid until removeNode, clear or dropEntities erases it. Giving the node an id is a separate
    // step through registerNode.
    node->draggable = true;
    node->setFont(font);
    nodes_.push_back(std::move(node));
    ++nodeListVersion_;
    return nodes_.back().get();
}

EdgeEntity* PathwayLayoutEntity::createEdge(NodeEntity* a, NodeEntity* b, bool large) {
    // A missing end yields null without taking the lock.
    if (a == nullptr || b == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(layoutMutex);
    std::unique_ptr<EdgeEntity> edge;
    // Large interactions are kind 2 and children of the pathway. Small ones are kind 0, use
    // edgeAlpha as their alpha, and live in edgeContainer_. Width is the pathway width times the
    // tier's width factor in both cases.
    if (large) {
        const Color4& c = style_.largeInteractionsColor;
        edge = std::make_unique<EdgeEntity>(a, b, 2, c.r, c.g, c.b, c.a,
                                            size.x * style_.largeInteractionWidth);
        addChild(edge.get());
    } else {
        const Color4& c = style_.smallInteractionsColor;
        edge = std::make_unique<EdgeEntity>(a, b, 0, c.r, c.g, c.b,
                                            static_cast<float>(style_.edgeAlpha),
                                            size.x * style_.smallInteractionWidth);
        // Both ends are drawn in the pathway's plane, whatever layer the proteins are on.
        const float z = globalFrame.translation.z;
        // Each offset cancels that end's height above the pathway plane. With the pathway at z=5
        // and a node at z=7, the offset is -2, so that end is drawn at z=5.
        edge->offsetA = CoordinateFrame(Vector3(0, 0, -(a->getGlobalFrame().translation.z - z)));
        edge->offsetB = CoordinateFrame(Vector3(0, 0, -(b->getGlobalFrame().translation.z - z)));
        // In front of the container's children, so that the small proteins
        // are drawn over their interactions.
        edgeContainer_->putChildInFront(edge.get());
    }
    // edges_ owns the edge, and its parent holds only the pointer. The version counter tells
    // readers that the list changed.
    edges_.push_back(std::move(edge));
    ++edgeListVersion_;
    return edges_.back().get();
}

NodeEntity* PathwayLayoutEntity::getNode(const std::string& id) const {
    // Finds only ids given to registerNode; an unregistered id gives null.
    auto it = nodeTable_.find(id);
    return it == nodeTable_.end() ? nullptr : it->second;
}

// Reverse lookup by a linear scan of nodeTable_. It returns "" for null or for a node with no id.
// If a node is stored under several ids, the first one the table yields is returned.
std::string PathwayLayoutEntity::getNodeId(const NodeEntity* node) const {
    if (node == nullptr) {
        return "";
    }
    for (const auto& [id, entity] : nodeTable_) {
        if (entity == node) {
            return id;
        }
    }
    return "";
}

// Matches the entity name, which is the label given at creation, and returns the first match in
// creation order.
NodeEntity* PathwayLayoutEntity::findNodeByName(const std::string& label) const {
    for (const auto& node : nodes_) {
        if (node->getName() == label) {
            return node.get();
        }
    }
    return nullptr;
}

std::string PathwayLayoutEntity::edgeTableKey(const std::string& a, const std::string& b) {
    // Graph identifiers never hold "|", so "12"+"345" and "123"+"45" stay apart.
    return PropertyGraph::edgeKey(a, b);
}

void PathwayLayoutEntity::registerNode(const std::string& id, NodeEntity* node) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Registering an id again replaces the earlier pointer.
    nodeTable_[id] = node;
}

void PathwayLayoutEntity::reserveNodes(std::size_t count) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Only capacity changes; no entity or id is added.
    nodes_.reserve(count);
    nodeTable_.reserve(count);
}

void PathwayLayoutEntity::reserveEdges(std::size_t count) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    edges_.reserve(count);
    edgeTable_.reserve(count);
}

// Only the id tables are emptied. Entities stay, but getNode and findEdge return null for them
// until they are registered again.
void PathwayLayoutEntity::forgetIds() {
    std::lock_guard<std::mutex> lock(layoutMutex);
    nodeTable_.clear();
    edgeTable_.clear();
}

void PathwayLayoutEntity::registerEdge(const std::string& a, const std::string& b,
                                       EdgeEntity* edge) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // The key keeps the order a, b as given; findEdge tries both orders.
    edgeTable_[edgeTableKey(a, b)] = edge;
}

LayoutForces PathwayLayoutEntity::layoutForces() const {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Returns a copy taken under the lock, so the caller never sees a half-written set.
    return forces_;
}

void PathwayLayoutEntity::setLayoutForces(const LayoutForces& forces) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    forces_ = forces;
}

void PathwayLayoutEntity::setInitialPositions(Array<Vector3> positions) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Positions are matched to nodes_ by index; removeNode keeps them aligned only while both
    // lists have the same length.
    initialPositions_ = std::move(positions);
}

void PathwayLayoutEntity::addControlPoint(const Vector3& point) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    controlPoints_.push_back(point);
}

EdgeEntity* PathwayLayoutEntity::findEdge(const std::string& a, const std::string& b) const {
    // Tries a→b and then b→a, so an edge registered once is found from either end.
    auto it = edgeTable_.find(edgeTableKey(a, b));
    if (it == edgeTable_.end()) {
        it = edgeTable_.find(edgeTableKey(b, a));
    }
    return it == edgeTable_.end() ? nullptr : it->second;
}

// ---- scheme and sizes ----

void PathwayLayoutEntity::applyColorScheme(float r, float g, float b, const std::string& name) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // schemeColor maps the scheme name to its stored slot; an unknown name changes nothing. The
    // colour is stored with alpha 1 and then painted onto existing entities.
    Color4* stored = schemeColor(name);
    if (stored == nullptr) {
        return;
    }
    *stored = Color4(r, g, b, 1);

    // Names ending in " Font" change text colour. A protein with its own "fontcolor" or "color"
    // property keeps it.
    const bool label = name.ends_with(" Font");
    const std::string own = label ? "fontcolor" : "color";
    auto paint = [&](const std::string& id) {
        NodeEntity* node = getNode(id);
        if (node == nullptr || hasOwnNodeProperty(id, own)) {
            return;
        }
        if (label) {
            node->setFontColor(r, g, b, 1);
        } else {
            node->setColor(r, g, b, 1);
        }
    };

    // "Large" repaints the proteins the graph marks as important. "Experimental" repaints those
    // with a "heatmap" property. "Small" repaints every protein that isImportantAnyway rejects.
    if (name == "Large Proteins" || name == "Large Proteins Font") {
        Array<std::string> important;
        graph_->getImportantProteins(important);
        for (const std::string& id : important) {
            paint(id);
        }
    } else if (name == "Experimental Proteins" || name == "Experimental Proteins Font" ||
               name == "Small Proteins" || name == "Small Proteins Font") {
        const bool experimental = name.starts_with("Experimental");
        for (const std::string& id : allProteins()) {
            if (experimental ? hasOwnNodeProperty(id, "heatmap") : !isImportantAnyway(id)) {
                paint(id);
            }
        }
    } else if (name == "Large Interactions") {
        // Interaction colours go to every edge of the tier with no per-edge property check. For
        // small interactions this also sets alpha to 1 in place of the value from setEdgeAlpha.
        forEachEdgeChild(this, [&](EdgeEntity* e) { e->color = Color4(r, g, b, 1); });
    } else if (name == "Small Interactions") {
        forEachEdgeChild(edgeContainer_.get(),
                         [&](EdgeEntity* e) { e->color = Color4(r, g, b, 1); });
    }
}

void PathwayLayoutEntity::setProteinClassSize(double value, const std::string& name) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // value is read against 50. A value of 25 with size (1000,800,1) gives parameter
    // (500,400,0.5), and that is stored as the tier's size fraction for later creations.
    const Vector3 parameter = size * static_cast<float>(value / 50.0);
    auto resize = [&](NodeEntity* node) {
        Vector3 s = parameter * size;
        node->setSize(s.x, s.y, s.z);
    };
    // Font entries store value itself as the label factor, so label size becomes node height times
    // value.
    auto relabel = [&](NodeEntity* node) { node->setLabelSize(node->getSize().y * value); };
    auto experimentalNodes = [&](auto fn) {
        for (const auto& [id, node] : nodeTable_) {
            // Experimental proteins are registered ids with a "heatmap" property, from either
            // tier.
            if (node != nullptr && hasOwnNodeProperty(id, "heatmap")) {
                fn(node);
            }
        }
    };

    if (name == "Large Proteins") {
        style_.largeProteinSize = parameter;
        forEachNodeChild(this, resize);
    } else if (name == "Large Proteins Font") {
        style_.largeLabelFactor = value;
        forEachNodeChild(this, relabel);
    } else if (name == "Small Proteins") {
        style_.smallProteinSize = parameter;
        forEachNodeChild(edgeContainer_.get(), resize);
    } else if (name == "Small Proteins Font") {
        style_.smallLabelFactor = value;
        forEachNodeChild(edgeContainer_.get(), relabel);
    } else if (name == "Experim. Proteins") {
        style_.experimentalProteinSize = parameter;
        experimentalNodes(resize);
    } else if (name == "Experim. Proteins Font") {
        style_.experimentalLabelFactor = value;
        experimentalNodes(relabel);
    } else if (name == "Large Interactions") {
        style_.largeInteractionWidth = value;
        // Interaction width becomes the pathway width times value; only edges in that tier are
        // changed.
        forEachEdgeChild(this, [&](EdgeEntity* e) { e->width = size.x * value; });
    } else if (name == "Small Interactions") {
        style_.smallInteractionWidth = value;
        forEachEdgeChild(edgeContainer_.get(), [&](EdgeEntity* e) { e->width = size.x * value; });
    }
}

void PathwayLayoutEntity::setEdgeAlpha(double alpha) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Only small interactions take the alpha, and the value is kept for small ones created later.
    forEachEdgeChild(edgeContainer_.get(),
                     [&](EdgeEntity* e) { e->color.a = static_cast<float>(alpha); });
    style_.edgeAlpha = alpha;
}

void PathwayLayoutEntity::setEdgesVisible(bool visible) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Attaching or detaching the container shows or hides the whole small tier. nodes_ and edges_
    // keep owning those entities either way.
    if (visible) {
        addChild(edgeContainer_.get());
    } else {
        removeChild(edgeContainer_.get());
    }
}

// ---- geometry ----

Entity* PathwayLayoutEntity::pickEntity(const Ray& ray) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Picking order: the body test, then the nearest hit large protein, then the nearest hit small
    // protein if that tier is shown, then the first hit edge in creation order.
    if (!hitsBody(ray)) {
        return nullptr;
    }
    // The plane passes through the frame's origin, its -y point and its +x point, so it is the
    // pathway's local xy plane.
    const Plane plane(globalFrame.pointToWorldSpace(Vector3(0, 0, 0)),
                      globalFrame.pointToWorldSpace(Vector3(0, -1, 0)),
                      globalFrame.pointToWorldSpace(Vector3(1, 0, 0)));
    const Vector3 hit = ray.intersection(plane);

    auto nearest = [&](Entity* parent) -> Entity* {
        Entity* best = nullptr;
        // Distance is measured from the node centre to the ray's hit point on the plane. Nodes
        // farther than 100000 from that point are never chosen.
        float bestDistance = 100000.0f;
        forEachNodeChild(parent, [&](NodeEntity* node) {
            // The node must be hit itself, not through a child, and sit at local z above -0.5.
            if (node->pick(ray) != node || !(node->getLocalFrame().translation.z > -0.5f)) {
                return;
            }
            const float d = (node->getGlobalFrame().translation - hit).length();
            if (d < bestDistance) {
                bestDistance = d;
                best = node;
            }
        });
        return best;
    };

    if (Entity* found = nearest(this)) {
        return found;
    }
    const bool smallShown = hasChild(edgeContainer_.get());
    if (smallShown) {
        if (Entity* found = nearest(edgeContainer_.get())) {
            return found;
        }
    }
    // Large interactions (kind 2) are always tested, and the first edge whose own pick returns it
    // wins.
    for (const auto& edge : edges_) {
        // Small interactions are not pickable while they are not shown.
        if (edge->kind != 2 && !smallShown && !hasChild(edge.get())) {
            continue;
        }
        if (edge->pick(ray) == edge.get()) {
            return edge.get();
        }
    }
    return nullptr;
}

void PathwayLayoutEntity::scaleLayout(float sx, float sy, float sz) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // setLayoutSize already holds the lock, so it calls scaleLayoutLocked directly.
    scaleLayoutLocked(sx, sy, sz);
}

void PathwayLayoutEntity::scaleLayoutLocked(float sx, float sy, float sz) {
    // Large proteins and interactions, then small proteins, then the pathway size and the shape
    // finder's axes are scaled. An interaction's width uses the mean of the x and y factors, and
    // any picture it refers to is resized per axis. Small interactions in edgeContainer_ are not
    // visited.
    const Vector3 s(sx, sy, sz);
    forEachNodeChild(this, [&](NodeEntity* node) { scaleNodeInLayout(node, s); });
    forEachEdgeChild(this, [&](EdgeEntity* edge) {
        edge->scale((sx + sy) * 0.5);
        edge->setLocalFrame(CoordinateFrame(edge->getLocalFrame().translation * s));
        if (const auto& picture = edge->getReferencedObject()) {
            Vector3 p = picture->getSize() * s;
            picture->setSize(p.x, p.y, p.z);
        }
    });
    forEachNodeChild(edgeContainer_.get(), [&](NodeEntity* node) { scaleNodeInLayout(node, s); });
    Vector3 scaled = size * s;
    setSize(scaled.x, scaled.y, scaled.z);
    if (shapeFinder_) {
        shapeFinder_->scaleAxes(sx, sy, sz);
    }
}

void PathwayLayoutEntity::setLayoutSize(float w, float h, float d) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // With no proteins, the existing entities are scaled to the new extent. A size of (200,100,0)
    // and a target of (400,300,1) give factors (2,3,1), and z is then set to 1 directly.
    if (graph_->nodeCount() == 0) {
        // A zero extent cannot be scaled up: that axis keeps its factor 1 and
        // takes the new extent directly.
        const Vector3 target(w, h, d);
        Vector3 factor(1, 1, 1);
        for (int i = 0; i < 3; ++i) {
            if (size[i] != 0) {
                factor[i] = target[i] / size[i];
            }
        }
        scaleLayoutLocked(factor.x, factor.y, factor.z);
        Vector3 now = size;
        for (int i = 0; i < 3; ++i) {
            if (now[i] == 0) {
                now[i] = target[i];
            }
        }
        setSize(now.x, now.y, now.z);
        return;
    }
    // With proteins, the graph takes the new x and y scale, and each registered protein is moved
    // to the position the graph reports, keeping its own z layer.
    setSize(w, h, d);
    graph_->scaleX = w;
    graph_->scaleY = h;
    // Keeps the graph's filtering off while positions are read, so filtered-out proteins are moved
    // too.
    FilteringOff all(graph_.get());
    for (const auto& [id, node] : nodeTable_) {
        Vector3 p;
        if (node == nullptr || !graph_->getProteinPosition(id, p)) {
            continue;
        }
        p.z = node->getLocalFrame().translation.z;
        node->setLocalFrame(CoordinateFrame(p));
    }
}

void PathwayLayoutEntity::setLocalFrame(const CoordinateFrame& frame) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Takes the lock, moves the frame through the base, then brings the shape finder along.
    ContainerEntity::setLocalFrame(frame);
    moveShapeFinder();
}

void PathwayLayoutEntity::setGlobalFrame(const CoordinateFrame& frame) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // The base would call the locking setLocalFrame again.
    ContainerEntity::setLocalFrame(parent != nullptr ? parent->getGlobalFrame().inverse() * frame
                                                     : frame);
    moveShapeFinder();
}

void PathwayLayoutEntity::moveShapeFinder() {
    // Painted regions and strokes lie on the picture, which moves with the
    // pathway however its frame is set (fitting the view sets the local one).
    if (shapeFinder_ && shapeFinderFollows_) {
        const Vector3& at = getGlobalFrame().translation;
        shapeFinder_->setOrigin(at.x, at.y, at.z);
    }
}

void PathwayLayoutEntity::setFont(std::shared_ptr<Font> newFont) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // The new font is stored for the pathway, content is invalidated, every node in both tiers
    // takes it, and update runs last.
    font = newFont;
    invalidateContent();
    for (const auto& node : nodes_) {
        node->setFont(newFont);
    }
    update();
}

void PathwayLayoutEntity::scale(double factor) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // The shape finder is scaled by the same factor as the pathway.
    ContainerEntity::scale(factor);
    if (shapeFinder_) {
        shapeFinder_->scale(factor);
    }
}

bool PathwayLayoutEntity::mousePress(const Ray& ray, int button) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Mouse events go through the base under layoutMutex, so they never interleave with layout
    // changes made under the same lock.
    return ContainerEntity::mousePress(ray, button);
}

bool PathwayLayoutEntity::mouseRelease(const Ray& ray, int button) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    return ContainerEntity::mouseRelease(ray, button);
}

bool PathwayLayoutEntity::drag(const Ray& previous, const Ray& current) {
    // When dragging is off, this returns false without taking the lock.
    if (!dragEnabled_) {
        return false;
    }
    std::lock_guard<std::mutex> lock(layoutMutex);
    const Array<std::string> selected = selection_.ids();
    const Plane plane(globalFrame.pointToWorldSpace(Vector3(0, 0, 0)),
                      globalFrame.pointToWorldSpace(Vector3(0, -1, 0)),
                      globalFrame.pointToWorldSpace(Vector3(1, 0, 0)));
    const Vector3 from = previous.intersection(plane);
    const Vector3 to = current.intersection(plane);
    // A ray parallel to the plane gives a non-finite point; that step moves nothing but still
    // counts as handled.
    if (!from.isFinite() || !to.isFinite()) {
        return true;
    }
    // Every selected, registered protein moves by the same in-plane step. From (10,10,0) to
    // (13,6,0) the step is (3,-4,0), and each new position is handed to the editor.
    const Vector3 move = to - from;
    for (const std::string& id : selected) {
        NodeEntity* node = getNode(id);
        if (node == nullptr) {
            continue;
        }
        const Vector3 p = node->getLocalFrame().translation + move;
        node->setLocalFrame(CoordinateFrame(p));
        editor_.storePosition(id, p, false);
    }
    return true;
}

// ---- background ----

void PathwayLayoutEntity::setBackground(const std::string& path) {
    // Decodes the picture from the file at path.
    setBackground(path, nullptr);
}

void PathwayLayoutEntity::setBackground(const std::string& path, std::unique_ptr<Image> decoded) {
    trace("setback %s\n", path.c_str());
    // A picture passed in is used as given; otherwise the file is read and ok reports success. A
    // texture is made only when visual_ is set.
    bool ok = decoded != nullptr;
    auto image = decoded ? std::move(decoded) : std::make_unique<Image>(Image::fromFile(path, &ok));
    if (ok && !image->isNull()) {
        if (visual_) {
            background_ = Texture::fromImage("background", *image);
        }
        sourceImage_ = std::move(image);
        sourceImageFile_ = path;
        // This keeps a second handle on the same pixels so that pictureUnchanged can compare
        // buffers.
        sourceImageAsRead_ = sourceImage_->qimage();
    } else {
        // On failure, any previous picture and its file name are dropped.
        std::fprintf(stderr, "pathway: cannot read the background picture %s\n", path.c_str());
        sourceImage_.reset();
        sourceImageFile_.clear();
        sourceImageAsRead_ = QImage();
    }
    // imageName_ takes the file name from path whether or not reading succeeded.
    imageName_ = std::filesystem::path(path).filename().string();
}

bool PathwayLayoutEntity::pictureUnchanged() const {
    // Any write into either image detaches it from the other.
    return sourceImage_ != nullptr && !sourceImage_->isNull() && !sourceImageFile_.empty() &&
           !sourceImageAsRead_.isNull() &&
           sourceImage_->qimage().constBits() == sourceImageAsRead_.constBits();
}

DecodedPicture PathwayLayoutEntity::unchangedPicture() const {
    // An empty result means the picture was edited or never loaded. Otherwise the file name and
    // image come back in the form loadPathway accepts as handed.
    if (!pictureUnchanged()) {
        return {};
    }
    return {sourceImageFile_, sourceImage_->qimage()};
}

// ---- pathway file ----

void PathwayLayoutEntity::writePathway(Array<std::string>& lines) {
    // Wraps the array in a LineList sink and writes through the other overload.
    LineList list(lines);
    writePathway(list);
}

void PathwayLayoutEntity::writePathway(LineSink& lines) {
    PathwayFileWriter(*this).write(lines);
}

bool PathwayLayoutEntity::savePathway(const std::string& path) {
    return PathwayFileWriter(*this).save(path);
}

bool PathwayLayoutEntity::loadPathway(const std::string& path, WindowServices* window,
                                      DecodedPicture handed) {
    // A line per protein and interaction read.
    const TraceBurst burst;
    return PathwayFileReader(*this, window, std::move(handed)).load(path);
}

bool PathwayLayoutEntity::readPathway(TextFileReader& reader, bool buildEntities,
                                      WindowServices* window) {
    const TraceBurst burst;
    // Reads from a reader that is already open; buildEntities is passed to the file reader.
    return PathwayFileReader(*this, window).read(reader, buildEntities);
}

// ---- removal ----

void PathwayLayoutEntity::forgetEdgeEntries(const EdgeEntity* edge) {
    // Erases every key that maps to this edge, in whichever order its ends were registered.
    for (auto it = edgeTable_.begin(); it != edgeTable_.end();) {
        it = it->second == edge ? edgeTable_.erase(it) : std::next(it);
    }
}

// The caller must hold layoutMutex. The edge is removed from the id table and from both possible
// parents before erasing its owner destroys it. The graph is not touched here; removeEdge updates
// it.
void PathwayLayoutEntity::destroyEdgeLocked(EdgeEntity* edge) {
    forgetEdgeEntries(edge);
    removeChild(edge);
    edgeContainer_->removeChild(edge);
    auto owned = std::find_if(edges_.begin(), edges_.end(),
                              [edge](const auto& e) { return e.get() == edge; });
    if (owned != edges_.end()) {
        edges_.erase(owned);
        ++edgeListVersion_;
    }
}

void PathwayLayoutEntity::removeNode(NodeEntity* node) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    auto owned = std::find_if(nodes_.begin(), nodes_.end(),
                              [node](const auto& n) { return n.get() == node; });
    // A null node or one not owned here is ignored.
    if (node == nullptr || owned == nodes_.end()) {
        return;
    }
    const std::string id = getNodeId(node);
    if (!id.empty()) {
        {
            // With filtering off, the "important" property is removed before the protein itself is
            // removed from the graph, its selection entry and its selection map entry.
            FilteringOff all(graph_.get());
            if (Property* important = graph_->findNodeProperty(id, "important")) {
                graph_->removeNodeProperty(id, important);
            }
        }
        graph_->removeNode(id);
        selection_.remove(id);
        nodeSelections_.erase(id);
    }
    for (auto it = nodeTable_.begin(); it != nodeTable_.end();) {
        it = it->second == node ? nodeTable_.erase(it) : std::next(it);
    }

    // Touching edges are collected first, because destroyEdgeLocked erases from edges_ while the
    // loop would still be walking it. They are destroyed before the node they observe.
    Array<EdgeEntity*> touching;
    for (const auto& edge : edges_) {
        if (edge->nodeA == node || edge->nodeB == node) {
            touching.push_back(edge.get());
        }
    }
    for (EdgeEntity* edge : touching) {
        destroyEdgeLocked(edge);
    }

    removeChild(node);
    edgeContainer_->removeChild(node);
    // Anchors follow the node list index for index; keep them aligned.
    const std::size_t index = static_cast<std::size_t>(owned - nodes_.begin());
    // When the lengths differ, initialPositions_ is left as it is.
    if (initialPositions_.size() == nodes_.size()) {
        initialPositions_.erase(initialPositions_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    nodes_.erase(owned);
    ++nodeListVersion_;
}

void PathwayLayoutEntity::removeEdge(EdgeEntity* edge) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    auto owned = std::find_if(edges_.begin(), edges_.end(),
                              [edge](const auto& e) { return e.get() == edge; });
    // A null edge or one not owned here is ignored.
    if (edge == nullptr || owned == edges_.end()) {
        return;
    }
    const std::string a = getNodeId(edge->nodeA);
    const std::string b = getNodeId(edge->nodeB);
    // The graph edge is removed only when both ends have ids; the entity is destroyed either way.
    if (!a.empty() && !b.empty()) {
        graph_->removeEdge(a, b);
    }
    destroyEdgeLocked(edge);
}

// Only the small tier's entities are dropped: edges touching a small protein, then the small
// proteins. Large proteins and the edges between them stay owned. The id table, selection, initial
// positions and graph are reset.
void PathwayLayoutEntity::clear() {
    std::lock_guard<std::mutex> lock(layoutMutex);
    hasNetwork_ = false;
    ContainerEntity* small = edgeContainer_.get();
    auto isSmall = [small](const NodeEntity* n) { return n != nullptr && n->getParent() == small; };

    Array<EdgeEntity*> doomed;
    for (const auto& edge : edges_) {
        if (isSmall(edge->nodeA) || isSmall(edge->nodeB)) {
            doomed.push_back(edge.get());
        }
    }
    for (EdgeEntity* edge : doomed) {
        destroyEdgeLocked(edge);
    }

    // Small nodes are unparented and destroyed here, after their edges are gone; the container's
    // child list is emptied next.
    if (std::erase_if(nodes_, [&](const std::unique_ptr<NodeEntity>& n) {
            if (!isSmall(n.get())) {
                return false;
            }
            removeChild(n.get());
            return true;
        }) > 0) {
        ++nodeListVersion_;
    }
    small->childList().clear();
    // The graph goes, so no protein id names an entity any more.
    nodeTable_.clear();
    selection_.clear();
    initialPositions_.clear();
    graph_ = std::make_unique<ProteinGraph>();
}

// Both child lists are emptied before the owning lists, so no container keeps a pointer to a freed
// entity. The graph is left as it is.
void PathwayLayoutEntity::dropEntities() {
    std::lock_guard<std::mutex> lock(layoutMutex);
    childList().clear();
    edgeContainer_->childList().clear();
    // Edges observe their nodes, so they go first.
    edges_.clear();
    ++edgeListVersion_;
    nodes_.clear();
    ++nodeListVersion_;
    initialPositions_.clear();
}

void PathwayLayoutEntity::forgetSelection(const ImageProcessorSelection* selection) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    // Removes every node and edge selection entry that points to this selection.
    for (auto* table : {&nodeSelections_, &edgeSelections_}) {
        for (auto it = table->begin(); it != table->end();) {
            it = it->second == selection ? table->erase(it) : std::next(it);
        }
    }
}
