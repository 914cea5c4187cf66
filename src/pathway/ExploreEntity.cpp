// The explore view and its clean-up activity.
#include "pathway/ExploreEntity.h"

#include <algorithm>
#include <cmath>

#include "model/Cache.h"
#include "model/ProteinGraph.h"
#include "pathway/PathwayLayoutEntity.h"
#include "scene/EdgeEntity.h"
#include "scene/Glyph.h"
#include "scene/NodeEntity.h"

namespace {

// Full size of a centre node. Partners in buildExploreView start at 1% of it (0.0022 by 0.0015)
// and reach it again through animateScale(100).
const Vector3 centreSize(0.22f, 0.15f, 0.1f);

}  // namespace

// ---- ExploreClean ----

ExploreClean::ExploreClean(ExploreEntity* view, Array<Entity*> list, double duration)
    : Activity(duration), target(view), entities(std::move(list)) {}

// Removes this clean-up from the view's list so the view never keeps a pointer to it after
// deletion. The target is null when the view's own destructor has already detached it.
ExploreClean::~ExploreClean() {
    if (target != nullptr) {
        auto& all = target->cleanups;
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

// Does nothing until the base activity reports done. After that, each listed entity the view owns
// is deleted, and any other entity is only detached and unregistered.
void ExploreClean::update() {
    Activity::update();
    if (!done || target == nullptr) {
        return;
    }
    // destroyEntity prunes `entities` as it goes, so take the list first.
    const Array<Entity*> listed = std::move(entities);
    // After the move the list's state is unspecified; clearing it makes a later update, or a
    // forgetPending call, see an empty list.
    entities.clear();
    for (Entity* entity : listed) {
        if (target->ownsEntity(entity)) {
            target->destroyEntity(entity);
        } else {
            target->removeChild(entity);
            target->unregisterExploredNode(entity);
        }
    }
}

// ---- ExploreEntity ----

ExploreEntity::ExploreEntity(ProteinGraph* g, PathwayLayoutEntity* p, const CoordinateFrame& frame,
                             const std::string& name, const Vector3& viewSize,
                             const Color4& viewColor)
    : ContainerEntity(frame, name, viewSize, viewColor), graph(g), pathway(p) {
    type = "ExploreEntity";
    bodyHidden = true;
    childrenFirst = false;
    titled = false;
}

// The targets are nulled first so that a clean-up deleted later skips the erase from a vector that
// is gone. children is emptied before owned deletes the entities, so the base is left holding no
// pointers to them.
ExploreEntity::~ExploreEntity() {
    // Pending clean-ups are deleted with the base; they must not reach back.
    for (ExploreClean* clean : cleanups) {
        clean->target = nullptr;
    }
    cleanups.clear();
    children.clear();
    exploredNames.clear();
    exploredEntities.clear();
    owned.clear();
}

// Hands the entity to owned and returns a plain pointer. The pointer stays valid until
// destroyEntity erases the entry or the view is destroyed.
template <class T>
T* ExploreEntity::adopt(std::unique_ptr<T> entity) {
    T* raw = entity.get();
    owned.push_back(std::move(entity));
    return raw;
}

// Linear scan comparing raw pointers, so the cost grows with the number of nodes, edges and glyphs
// made.
bool ExploreEntity::ownsEntity(const Entity* entity) const {
    return std::any_of(owned.begin(), owned.end(),
                       [entity](const std::unique_ptr<Entity>& e) { return e.get() == entity; });
}

// explore may pass null for a missing centre; that only drops null entries.
void ExploreEntity::forgetPending(Entity* entity) {
    for (ExploreClean* clean : cleanups) {
        auto& list = clean->entities;
        list.erase(std::remove(list.begin(), list.end(), entity), list.end());
    }
}

// Works on a copy of the child list, because destroyEntity removes each glyph from this node's
// list while the loop runs.
void ExploreEntity::destroyGlyphsOf(Entity* node) {
    Array<Entity*> glyphs = node->getChildren();
    for (Entity* glyph : glyphs) {
        if (ownsEntity(glyph)) {
            destroyEntity(glyph);
        }
    }
    // Also detaches any child the view does not own, leaving the node bare.
    node->childList().clear();
}

// Order matters. The entity is detached, unregistered and dropped from clean-ups while it still
// exists, and it is deleted only by the final erase from owned. An entity the view does not own
// goes through every step but is not deleted.
void ExploreEntity::destroyEntity(Entity* entity) {
    if (entity == nullptr) {
        return;
    }
    removeChild(entity);
    // Glyphs hang under nodes rather than under the view, so their own parent must drop them as
    // well.
    if (Entity* parent = entity->getParent(); parent != nullptr && parent != this) {
        parent->removeChild(entity);
    }
    unregisterExploredNode(entity);
    forgetPending(entity);
    // An edge takes no part in this branch, so the recursive calls on edges below stop after one
    // level.
    if (entity->getType() != "EdgeEntity") {
        destroyGlyphsOf(entity);
        // No edge may keep pointing at a node that is gone.
        Array<Entity*> edges;
        // Edges are collected first, because each recursive call erases from owned and would
        // invalidate this loop.
        for (const auto& e : owned) {
            if (e->getType() == "EdgeEntity") {
                auto* edge = static_cast<EdgeEntity*>(e.get());
                if (edge->nodeA == entity || edge->nodeB == entity) {
                    edges.push_back(edge);
                }
            }
        }
        for (Entity* edge : edges) {
            destroyEntity(edge);
        }
    }
    owned.erase(
        std::remove_if(owned.begin(), owned.end(),
                       [entity](const std::unique_ptr<Entity>& e) { return e.get() == entity; }),
        owned.end());
}

// Searches from the end, so when one name has several nodes the latest registration wins. Answers
// null when the name is unknown.
Entity* ExploreEntity::findExploredNode(const std::string& name) const {
    for (std::size_t i = exploredNames.size(); i-- > 0;) {
        if (exploredNames[i] == name) {
            return exploredEntities[i];
        }
    }
    return nullptr;
}

// Answers the latest name recorded for the entity, or an empty string when it has none;
// refreshExplore skips nodes that come back empty.
std::string ExploreEntity::exploredNodeName(const Entity* entity) const {
    for (std::size_t i = exploredEntities.size(); i-- > 0;) {
        if (exploredEntities[i] == entity) {
            return exploredNames[i];
        }
    }
    return "";
}

// Only an exact name and entity pair is skipped. The same name with a new node adds a second
// entry, for example when explore creates another node for a protein already on screen.
void ExploreEntity::registerExploredNode(Entity* entity, const std::string& name) {
    for (std::size_t i = 0; i < exploredNames.size(); ++i) {
        if (exploredNames[i] == name && exploredEntities[i] == entity) {
            return;
        }
    }
    exploredNames.push_back(name);
    exploredEntities.push_back(entity);
}

// Removes every entry for the entity. It walks backwards so that an erase never shifts an index
// still to be visited, and erases at the same index in both arrays to keep them parallel.
void ExploreEntity::unregisterExploredNode(const Entity* entity) {
    for (std::size_t i = exploredEntities.size(); i-- > 0;) {
        if (exploredEntities[i] == entity) {
            exploredEntities.erase(exploredEntities.begin() + static_cast<std::ptrdiff_t>(i));
            exploredNames.erase(exploredNames.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Nodes are tried before edges, so a node wins where the two overlap. A node's hit counts only if
// the hit itself is a direct child of the view.
Entity* ExploreEntity::pickChild(const Ray& ray) {
    for (Entity* child : children) {
        if (child->getType() == "NodeEntity") {
            Entity* hit = child->pick(ray);
            if (hit != nullptr && hasChild(hit)) {
                return hit;
            }
        }
    }
    for (Entity* child : children) {
        if (child->getType() == "EdgeEntity" && child->pick(ray) != nullptr) {
            return child;
        }
    }
    return nullptr;
}

// Entities not in the name table are ignored. A registered one is explored again under its latest
// name.
void ExploreEntity::reexplore(Entity* entity) {
    for (const Entity* registered : exploredEntities) {
        if (registered == entity) {
            explore(exploredNodeName(entity));
            return;
        }
    }
}

// Null factories are dropped. The view keeps the pointers but does not delete them.
void ExploreEntity::appendLoadItem(GlyphFactory* factory) {
    if (factory != nullptr) {
        glyphFactories.push_back(factory);
    }
}

// Answers ids.size() + 1 entries: the view size first, then one position per id in the same order,
// so ids[i] sits at entry i + 1.
Array<Vector3> ExploreEntity::neighbourhoodPositions(const Array<std::string>& ids) {
    Array<Vector3> out;
    if (pathway != nullptr) {
        Cache* cache = pathway->neighbourhoods().cache();
        if (!pathway->lookupNeighbourhoodPositions(ids, out, cache)) {
            pathway->computeNeighbourhoodPositions(ids, out);
            // A computed layout is cached only for neighbourhoods of more than 10 ids, and only
            // when it has the expected count.
            if (ids.size() > 10 && cache != nullptr && out.size() == ids.size() + 1) {
                pathway->storeNeighbourhoodPositions(ids, out, cache);
            }
        }
    }
    // The fallback replaces any answer of the wrong length. For 5 ids, the centre goes to (0.6,
    // -0.6) and 4 partners sit at 90 degree steps on a 0.45 circle, the first at (1.05, -0.6).
    if (out.size() != ids.size() + 1) {
        // Without a pathway the partners stand on a circle around the centre.
        out.clear();
        out.emplace_back(1.2f, 1.2f, 0);
        // Floor of 1 keeps a single partner from dividing by zero; that partner lands at angle 0.
        const float n = static_cast<float>(std::max<std::size_t>(ids.size() - 1, 1));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i == 0) {
                out.emplace_back(0.6f, -0.6f, 0.005f);
                continue;
            }
            const float a = 6.2831853f * static_cast<float>(i - 1) / n;
            out.emplace_back(0.6f + 0.45f * std::cos(a), -0.6f + 0.45f * std::sin(a), 0.005f);
        }
    }
    return out;
}

// Example: bounds 1.0 wide and 2.0 tall, with an extent of 1.2 by 1.2, give fit = 0.833. Every x
// and y, including the size entry, is scaled by it, while z is kept.
void ExploreEntity::fitIntoBounds(Array<Vector3>& positions) const {
    // A neighbourhood wider or taller than the area would stand out of it on
    // one side whichever edge the placement keeps in: it shrinks, shape kept.
    const float width = bounds[2] - bounds[0];
    const float height = bounds[3] - bounds[1];
    const Vector3 extent = positions[0];
    float fit = 1;
    // A width or height of zero or less sets no limit.
    if (width > 0 && extent.x > width) {
        fit = std::min(fit, width / extent.x);
    }
    if (height > 0 && extent.y > height) {
        fit = std::min(fit, height / extent.y);
    }
    // Leaves the positions alone when nothing needs shrinking or when fit is not a positive
    // number.
    if (!(fit < 1) || !(fit > 0)) {
        return;
    }
    for (Vector3& p : positions) {
        p.x *= fit;
        p.y *= fit;
    }
}

// Side effects come first: the protein's exploration score rises by 1 before anything is drawn.
void ExploreEntity::placeView(const std::string& protein, Array<std::string>& ids,
                              Array<Vector3>& positions) {
    if (graph != nullptr) {
        graph->addExplorationScore(protein, 1.0);
    }
    // ids always starts with the protein itself, so positions has at least two entries and
    // positions[0] and positions[1] exist.
    ids.clear();
    ids.push_back(protein);
    if (graph != nullptr) {
        Array<std::string> neighbours;
        graph->getNeighbours(protein, neighbours);
        ids.insert(ids.end(), neighbours.begin(), neighbours.end());
    }
    positions = neighbourhoodPositions(ids);

    if (pathway != nullptr) {
        const PathwayStyle& style = pathway->style();
        setColor(style.explorePlaneColor.r, style.explorePlaneColor.g, style.explorePlaneColor.b,
                 static_cast<float>(style.explorePlaneAlpha));
    }
    fitIntoBounds(positions);
    // The view takes the fitted size; its depth is unchanged.
    const Vector3 extent = positions[0];
    setSize(extent.x, extent.y, size.z);

    // Where the protein lies on the pathway, one unit in front of its plane.
    Vector3 at;
    const Vector3 pathwaySize = pathway != nullptr ? pathway->getSize() : Vector3(1, 1, 0);
    // Fallbacks in turn: the graph's exact position, then an approximate fraction scaled by the
    // pathway size, then the middle of the pathway. y runs negative downward.
    if (graph == nullptr || !graph->getProteinPosition(protein, at)) {
        Vector3 fraction;
        if (graph != nullptr && graph->approximatePosition(protein, fraction)) {
            at = Vector3(fraction.x * pathwaySize.x, fraction.y * pathwaySize.y, 0);
        } else {
            at = Vector3(pathwaySize.x / 2, -pathwaySize.y / 2, 0);
        }
    }
    float x = at.x, y = at.y;
    const float w = size.x, h = size.y;
    // The view's corner is its top-left, spanning x to x + w. Example: a right bound of 10, x =
    // 9.5 and w = 1 move x to 9. The left edge is checked first.
    if (x < bounds[0]) {
        x += bounds[0] - x;
    } else if (x + w > bounds[2]) {
        x -= x + w - bounds[2];
    }
    // The view spans y - h up to y; the bottom is lifted above bounds[1], otherwise the top is
    // lowered below bounds[3].
    if (y - h < bounds[1]) {
        y += bounds[1] - (y - h);
    } else if (y > bounds[3]) {
        y -= y - bounds[3];
    }
    // The pathway-local position is turned into a global frame through the pathway's frame when
    // there is one, and the view moves there over animationTime.
    const CoordinateFrame onPathway(Vector3(x, y, at.z + 1.0f));
    const CoordinateFrame target =
        pathway != nullptr ? pathway->getGlobalFrame() * onPathway : onPathway;
    moveGlobal(target, animationTime);
}

// Adds the node as a child, gives it ownership to the view and registers it under id, so
// findExploredNode and attachGlyphs can reach it at once.
NodeEntity* ExploreEntity::makeProteinNode(const std::string& id, const Vector3& position,
                                           const Vector3& startSize, const Vector3& fullSize) {
    const std::string label = graph != nullptr ? graph->getProteinName(id) : id;
    Color4 body =
        pathway != nullptr ? pathway->style().explorePlaneProteinsColor : Color4(1, 1, 1, 1);
    Color4 text(0, 0, 0, 1);
    Vector3 start = startSize;
    std::shared_ptr<Texture> texture;
    if (graph != nullptr && graph->isImportant(id) && pathway != nullptr) {
        body = pathway->style().largeProteinsColor;
        text = pathway->style().largeProteinsFontColor;
        auto found = pathway->nodeTable().find(id);
        if (found != pathway->nodeTable().end() && found->second != nullptr) {
            NodeEntity* own = found->second;
            texture = own->getTexture();
            const Vector3 s = own->getSize();
            // Keep the pathway node's proportions at the explore width.
            if (s.x > 0 && std::isfinite(s.y / s.x)) {
                // Example: start and full width both 0.22 and a pathway node 2 by 1 give a start
                // of (0.22, 0.11, 0.001). The depth shrinks by the same ratio as the width.
                const float ratio = startSize.x / fullSize.x;
                start = Vector3(startSize.x, startSize.x * s.y / s.x, 0.001f * ratio);
            }
        }
    }
    auto node =
        std::make_unique<NodeEntity>(CoordinateFrame(position), label, 0, start, body, false);
    node->setFont(font);
    // Scaling takes the label along with the box, so a node that grows to its
    // full size starts with the label of its start size.
    const double growth = fullSize.x > 0 ? static_cast<double>(startSize.x) / fullSize.x : 1.0;
    node->setLabelSize(labelSize / 2 * growth);
    node->setFontColor(text.r, text.g, text.b, text.a);
    node->shapeName = "ovalglow";
    if (texture) {
        node->setTexture(texture);
    }
    node->update();
    NodeEntity* raw = adopt(std::move(node));
    addChild(raw);
    registerExploredNode(raw, id);
    return raw;
}

// Both ends are shifted by the same z offset; the edge is owned by the view and is a direct child
// of it.
EdgeEntity* ExploreEntity::makeEdge(NodeEntity* a, NodeEntity* b, const Color4& c, float width,
                                    float offsetZ) {
    auto edge = std::make_unique<EdgeEntity>(a, b, 2, c.r, c.g, c.b, c.a, width);
    edge->offsetA = CoordinateFrame(Vector3(0, 0, offsetZ));
    edge->offsetB = CoordinateFrame(Vector3(0, 0, offsetZ));
    EdgeEntity* raw = adopt(std::move(edge));
    addChild(raw);
    return raw;
}

// Partners start on the centre's position at 1% size, then grow and move to their own places over
// the same animationTime. Each partner's score rises by 0.5.
void ExploreEntity::buildExploreView(const std::string& protein) {
    currentProtein = protein;
    Array<std::string> ids;
    Array<Vector3> positions;
    placeView(protein, ids, positions);

    NodeEntity* centre = makeProteinNode(protein, positions[1], centreSize, centreSize);
    Array<std::string> glyphIds{protein};
    Array<double> scales{1.0};
    const Color4 plain =
        pathway != nullptr ? pathway->style().explorePlaneInteractionsColor : Color4(1, 1, 1, 1);
    const Color4 large = pathway != nullptr ? pathway->style().largeInteractionsColor : plain;
    for (std::size_t i = 1; i < ids.size(); ++i) {
        if (graph != nullptr) {
            graph->addExplorationScore(ids[i], 0.5);
        }
        NodeEntity* partner = makeProteinNode(ids[i], positions[1], centreSize * 0.01f, centreSize);
        partner->animateScale(100.0, animationTime);
        partner->moveLocal(CoordinateFrame(positions[i + 1]), animationTime);
        const bool important = graph != nullptr && graph->isImportant(ids[i]);
        makeEdge(centre, partner, important ? large : plain, 3.0f, -0.005f);
        glyphIds.push_back(ids[i]);
        scales.push_back(0.01);
    }
    attachGlyphs(glyphIds, scales);
}

// Both centres are looked up before currentProtein changes. newCentre is non-null when the chosen
// protein is already shown, for instance as a partner.
void ExploreEntity::explore(const std::string& protein) {
    auto* oldCentre = static_cast<NodeEntity*>(findExploredNode(currentProtein));
    auto* newCentre = static_cast<NodeEntity*>(findExploredNode(protein));
    currentProtein = protein;

    Array<std::string> ids;
    Array<Vector3> positions;
    placeView(protein, ids, positions);

    // What stays must not be taken by a clean-up that is still pending.
    forgetPending(oldCentre);
    forgetPending(newCentre);
    // Everything except the two centres leaves, edges included.
    Array<Entity*> leaving;
    for (Entity* child : children) {
        if (child != oldCentre && child != newCentre) {
            leaving.push_back(child);
        }
    }
    // Leaving nodes shrink to 1% in half the animation, and the clean-up deletes them when that
    // half is over.
    const double half = animationTime / 2;
    for (Entity* entity : leaving) {
        if (entity->getType() == "NodeEntity") {
            static_cast<NodeEntity*>(entity)->animateScale(0.01, half);
        }
    }
    // The pointer is recorded before add takes the activity, so that destroyEntity and the
    // clean-up's destructor can reach it.
    auto clean = std::make_unique<ExploreClean>(this, leaving, half);
    cleanups.push_back(clean.get());
    add(clean.release());

    Array<std::string> glyphIds;
    Array<double> scales;
    if (newCentre == nullptr) {
        newCentre = makeProteinNode(protein, positions[1], centreSize, centreSize);
        glyphIds.push_back(protein);
        scales.push_back(1.0);
    } else {
        newCentre->moveLocal(CoordinateFrame(positions[1]), animationTime);
        // A partner picked while it was still shrinking away grows back; the
        // later activity wins each step.
        const float width = newCentre->getSize().x;
        // Example: a partner caught at width 0.11 is scaled by 0.22 / 0.11 = 2 back to the centre
        // width.
        if (width > 0 && width < centreSize.x) {
            newCentre->animateScale(centreSize.x / width, animationTime);
        }
    }
    // An old-to-new edge is drawn only when an old centre exists and differs from the new one. It
    // takes the new centre's colour for an important protein and green otherwise.
    if (oldCentre != nullptr && oldCentre != newCentre) {
        const bool important = graph != nullptr && graph->isImportant(protein);
        makeEdge(oldCentre, newCentre, important ? newCentre->getColor() : Color4(0, 1, 0, 1), 3.0f,
                 -0.005f);
    }

    const Color4 plain =
        pathway != nullptr ? pathway->style().explorePlaneInteractionsColor : Color4(1, 1, 1, 1);
    const Color4 large = pathway != nullptr ? pathway->style().largeInteractionsColor : plain;
    // New partners grow from 0.002 by 0.0014 to a hundred times that, 0.2 by 0.14, a little
    // smaller than a centre.
    const Vector3 small(0.002f, 0.0014f, 0.001f);
    for (std::size_t i = 1; i < ids.size(); ++i) {
        if (graph != nullptr) {
            graph->addExplorationScore(ids[i], 0.5);
        }
        NodeEntity* partner = makeProteinNode(ids[i], positions[1], small, small * 100.0f);
        partner->animateScale(100.0, animationTime);
        partner->moveLocal(CoordinateFrame(positions[i + 1]), animationTime);
        const bool important = graph != nullptr && graph->isImportant(ids[i]);
        makeEdge(newCentre, partner, important ? large : plain, 2.0f, -0.001f);
        glyphIds.push_back(ids[i]);
        scales.push_back(0.01);
    }

    // Covers every edge still in the view, leaving ones included. The edge just drawn between the
    // centres goes from 3.0 to 4.5, and any edge of width 0.02 or less also grows by half.
    for (Entity* child : children) {
        if (child->getType() != "EdgeEntity") {
            continue;
        }
        auto* edge = static_cast<EdgeEntity*>(child);
        const bool walked = (edge->nodeA == oldCentre && edge->nodeB == newCentre) ||
                            (edge->nodeA == newCentre && edge->nodeB == oldCentre);
        if (walked || edge->width <= 0.02) {
            edge->width *= 1.5;
        }
    }
    attachGlyphs(glyphIds, scales);
}

// Each id gets one glyph per factory that yields one, attached to the latest node registered under
// that id. Glyphs are owned by the view and parented to the node.
void ExploreEntity::attachGlyphs(Array<std::string> ids, Array<double> startScales) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        Entity* node = findExploredNode(ids[i]);
        // An id without a node gets no glyphs; instead every edge whose end is no longer a direct
        // child of the view is deleted.
        if (node == nullptr) {
            // An edge may not outlive the node it was drawn to: take it out first.
            Array<Entity*> dangling;
            for (Entity* child : children) {
                if (child->getType() == "EdgeEntity") {
                    auto* edge = static_cast<EdgeEntity*>(child);
                    if (!hasChild(edge->nodeA) || !hasChild(edge->nodeB)) {
                        dangling.push_back(edge);
                    }
                }
            }
            for (Entity* edge : dangling) {
                destroyEntity(edge);
            }
            continue;
        }
        // Missing start scales default to 1.0.
        const double startScale = i < startScales.size() ? startScales[i] : 1.0;
        for (GlyphFactory* factory : glyphFactories) {
            std::unique_ptr<Glyph> glyph = factory->create(ids[i]);
            if (!glyph) {
                continue;
            }
            glyph->scale(startScale);
            Glyph* raw = adopt(std::move(glyph));
            node->addChild(raw);
        }
    }
}

// Only factories named HeatmapGlyph are cast and given the experiment. Every node then loses all
// its glyphs and gets fresh ones at full scale.
void ExploreEntity::refreshExplore(const std::string& experiment) {
    for (GlyphFactory* factory : glyphFactories) {
        if (factory->name == "HeatmapGlyph") {
            static_cast<HeatmapGlyphFactory*>(factory)->experiment = experiment;
        }
    }
    Array<std::string> ids;
    Array<double> scales;
    for (Entity* child : children) {
        if (child->getType() != "NodeEntity") {
            continue;
        }
        destroyGlyphsOf(child);
        const std::string id = exploredNodeName(child);
        // Nodes without a registered name keep no glyphs.
        if (!id.empty()) {
            ids.push_back(id);
            scales.push_back(1.0);
        }
    }
    attachGlyphs(ids, scales);
}

// The backdrop is made on first use and then resized and recoloured every frame. It is centred at
// (w / 2, -h / 2), so it covers the view from its top-left origin.
void ExploreEntity::render(RenderDevice* rd) {
    if (!backdrop) {
        backdrop = std::make_unique<NodeEntity>(CoordinateFrame(), "", 1, size, color, false);
    }
    // The rounded shape is used while the pathway's neighbourhoods have no position set.
    backdrop->shapeName =
        pathway != nullptr && !pathway->neighbourhoods().positionSet() ? "roundcont" : "rectcont";
    backdrop->setColor(color.r, color.g, color.b, color.a);
    backdrop->setSize(size.x, size.y, size.z);
    backdrop->setLocalFrame(CoordinateFrame(Vector3(size.x / 2, -size.y / 2, 0)));
    // The backdrop is a child only while it draws, so picking, explore and the clean-ups never see
    // it among the children.
    addChild(backdrop.get());
    backdrop->render(rd);
    removeChild(backdrop.get());
    backdrop->setParent(nullptr);
    if (drawSelf) {
        ContainerEntity::render(rd);
    }
}

// Both handlers answer true whatever the ray or button.
bool ExploreEntity::mousePress(const Ray&, int) {
    return true;
}

bool ExploreEntity::mouseRelease(const Ray&, int) {
    return true;
}
