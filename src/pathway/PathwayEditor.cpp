/*
 * Carries out the pathway's edits both on the shown node or edge and on the protein graph, so what
 * is seen and what is stored change together. Each setter changes the entity first, then finds or
 * creates the matching node or edge property with filtering off and overwrites its values. Sizes
 * and positions are stored as fractions of the pathway's size, and a zero or non-finite quotient
 * leaves the stored component as it was. The graph and the size are read through pathway_ on every
 * call.
 */
#include "pathway/PathwayEditor.h"

#include <cmath>
#include <memory>

#include "model/ProteinGraph.h"
#include "model/TextConversions.h"
#include "pathway/PathwayLayoutEntity.h"

namespace {

// Quotient for a stored fraction of the pathway size: a zero extent gives no
// quotient, and the caller leaves that value as it was.
bool fraction(float value, float extent, std::string& out) {
    // For example, a node width of 30 on a pathway width of 300 gives 0.1. A zero extent, or a
    // quotient that overflows to infinity, leaves out untouched.
    if (extent == 0) {
        return false;
    }
    const float q = value / extent;
    if (!std::isfinite(q)) {
        return false;
    }
    out = doubleToString(static_cast<double>(q));
    return true;
}

}  // namespace

Property* PathwayEditor::nodePropertyFor(const std::string& id, const std::string& key) {
    // An empty id gives no property, and every caller then skips storing.
    if (id.empty()) {
        return nullptr;
    }
    // A protein hidden by a filter is edited like any other.
    FilteringOff all(&graph());
    Property* property = graph().findNodeProperty(id, key);
    if (property == nullptr) {
        // A missing property is created with an empty value, which the caller then overwrites.
        property = graph().addNodeProperty(id, std::make_unique<Property>(key, ""));
    }
    if (property != nullptr) {
        property->name = key;
    }
    return property;
}

Property* PathwayEditor::edgePropertyFor(const std::string& a, const std::string& b,
                                         const std::string& key) {
    if (a.empty() || b.empty()) {
        return nullptr;
    }
    FilteringOff all(&graph());
    Property* property = graph().findEdgeProperty(a, b, key);
    if (property == nullptr) {
        property = graph().addEdgeProperty(a, b, std::make_unique<Property>(key, ""));
    }
    if (property != nullptr) {
        property->name = key;
    }
    return property;
}

void PathwayEditor::storePosition(const std::string& id, const Vector3& p, bool flatZ) {
    FilteringOff all(&graph());
    // A zero extent keeps the stored component it would divide by.
    Vector3 out(0, 0, 0);
    // Starts from the old stored position when it is finite; otherwise it starts from zero. For
    // example, size (400, 200, 0) and p (100, 50, 3) give (0.25, 0.25, old z).
    if (const Property* old = graph().findNodeProperty(id, "position");
        old != nullptr && !old->values.empty() && old->getVector3().isFinite()) {
        out = old->getVector3();
    }
    for (int i = 0; i < 3; ++i) {
        const float q = size()[i] != 0 ? p[i] / size()[i] : out[i];
        if (std::isfinite(q)) {
            out[i] = q;
        }
    }
    // flatZ overrides whatever z was computed.
    if (flatZ) {
        out.z = 1e-06f;
    }
    graph().setPosition(id, out);
}

void PathwayEditor::setNodeColor(NodeEntity* node, float r, float g, float b) {
    if (node == nullptr) {
        return;
    }
    node->setColor(r, g, b, 1);
    if (Property* p = nodePropertyFor(pathway_.getNodeId(node), "color")) {
        // The values are replaced by the single colour string.
        p->values = {color4ToString(node->getColor())};
    }
}

void PathwayEditor::setEdgeColor(EdgeEntity* edge, float r, float g, float b) {
    if (edge == nullptr) {
        return;
    }
    edge->color = Color4(r, g, b, 1);
    if (Property* p = edgePropertyFor(pathway_.getNodeId(edge->nodeA),
                                      pathway_.getNodeId(edge->nodeB), "color")) {
        p->values = {color4ToString(edge->color)};
    }
}

void PathwayEditor::setNodeFontColor(NodeEntity* node, float r, float g, float b) {
    if (node == nullptr) {
        return;
    }
    node->setFontColor(r, g, b, 1);
    if (Property* p = nodePropertyFor(pathway_.getNodeId(node), "fontcolor")) {
        p->values = {color4ToString(node->getFontColor())};
    }
}

void PathwayEditor::setNodeShape(NodeEntity* node, const std::string& shapeName) {
    if (node == nullptr) {
        return;
    }
    node->shapeName = shapeName;
    // Setting the frame again rebuilds the node with its new texture.
    node->setGlobalFrame(node->getGlobalFrame());
    if (Property* p = nodePropertyFor(pathway_.getNodeId(node), "texture")) {
        p->values = {shapeName};
    }
}

void PathwayEditor::scaleNodeSize(NodeEntity* node, double fx, double fy) {
    if (node == nullptr) {
        return;
    }
    const Vector3 old = node->getSize();
    // Only width and height are scaled; the depth is kept.
    node->setSize(static_cast<float>(old.x * fx), static_cast<float>(old.y * fy), old.z);
    if (Property* p = nodePropertyFor(pathway_.getNodeId(node), "prefsize")) {
        // Resizing to three keeps any existing entries, and these remain where fraction gives no
        // quotient.
        p->values.resize(3);
        const Vector3 now = node->getSize();
        for (int i = 0; i < 3; ++i) {
            fraction(now[i], size()[i], p->values[static_cast<std::size_t>(i)]);
        }
    }
}

void PathwayEditor::scaleEdgeSize(EdgeEntity* edge, double f) {
    if (edge == nullptr) {
        return;
    }
    edge->width *= f;
    if (Property* p = edgePropertyFor(pathway_.getNodeId(edge->nodeA),
                                      pathway_.getNodeId(edge->nodeB), "prefsize")) {
        p->values.resize(3);
        // Only the first entry is written, as the width over the pathway's x extent; the other two
        // keep what they held.
        fraction(static_cast<float>(edge->width), size().x, p->values[0]);
    }
}

void PathwayEditor::setNodeRating(NodeEntity* node, int rating) {
    if (Property* p = nodePropertyFor(pathway_.getNodeId(node), "rating")) {
        p->values = {intToString(rating)};
    }
}

bool PathwayEditor::renameNode(NodeEntity* node, const std::string& name) {
    // The label must not show a name that the next save would lose.
    if (node == nullptr || !Property::isStorableValue(name)) {
        return false;
    }
    const std::string id = pathway_.getNodeId(node);
    // The graph is renamed only when the node has an id; the label is renamed either way.
    if (!id.empty()) {
        FilteringOff all(&graph());
        graph().setProteinName(id, name);
    }
    node->setName(name);
    return true;
}

ProteinGraph& PathwayEditor::graph() const {
    return pathway_.graph();
}

Vector3 PathwayEditor::size() const {
    return pathway_.getSize();
}
