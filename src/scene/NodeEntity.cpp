// Node geometry, label fitting, stencil clipping, picking and hover magnification.
#include "scene/NodeEntity.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "engine/Plane.h"
#include "engine/Vector2.h"
#include "engine/render/Draw.h"
#include "engine/render/Font.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "scene/SlotPool.h"

// Shared by every node. It is 0 while no stencil clip is open. The node that opens the first clip
// sets it to 1 and marks itself clipOpener, and only that node resets it in endRender.
int NodeEntity::frameClipCount = 0;

NodeEntity::ActivityScale::ActivityScale(const Vector3& from_, const Vector3& to_,
                                         NodeEntity* target_, double duration)
    : Activity(duration), from(from_), to(to_), target(target_) {}

void NodeEntity::ActivityScale::update() {
    Activity::update();
    if (target == nullptr) {
        return;
    }
    const float p = static_cast<float>(progress());
    const float width = from.x + (to.x - from.x) * p;
    const float current = target->size.x;
    // A node of width 0 has no factor that could give it a width.
    if (current == 0 || !std::isfinite(current)) {
        return;
    }
    target->scale(static_cast<double>(width / current));
}

NodeEntity::SetScaledUpActivity::SetScaledUpActivity(NodeEntity* target_, bool value_,
                                                     double duration)
    : Activity(duration), target(target_), value(value_) {}

// The flag changes only once the duration has run out, so mouseMove sees the old scaledUp value
// until then.
void NodeEntity::SetScaledUpActivity::update() {
    Activity::update();
    if (done && target != nullptr) {
        target->scaledUp = value;
    }
}

NodeEntity::NodeEntity(const CoordinateFrame& frame, const std::string& name_, int shapeKind_,
                       const Vector3& size_, const Color4& color_, bool fullLabel_) {
    type = "NodeEntity";
    // This runs update before the values below are stored; the members'
    // defaults make that first rebuild harmless.
    setLocalFrame(frame);
    name = name_;
    shapeKind = shapeKind_;
    size = size_;
    color = color_;
    fullLabel = fullLabel_;
    // The label starts at half the node height: a height of 40 gives a label size of 20.
    labelSize = size.y * 0.5;
    update();
}

NodeEntity::~NodeEntity() = default;

// Instances come from allocateSlot and go back through releaseSlot with the same size; the two
// must stay paired.
void* NodeEntity::operator new(std::size_t size) {
    return allocateSlot<NodeEntity>(size);
}

void NodeEntity::operator delete(void* p, std::size_t size) {
    releaseSlot<NodeEntity>(p, size);
}

// Each setter stores its value and then calls update, which rebuilds the content unconditionally.
void NodeEntity::setSize(float x, float y, float z) {
    size = Vector3(x, y, z);
    update();
}

void NodeEntity::setLabelSize(double s) {
    labelSize = s;
    update();
}

void NodeEntity::setName(const std::string& n) {
    name = n;
    update();
}

void NodeEntity::setTexture(std::shared_ptr<Texture> t) {
    texture = std::move(t);
    update();
}

void NodeEntity::setColor(float r, float g, float b, float a) {
    color = Color4(r, g, b, a);
    update();
}

void NodeEntity::setFontColor(float r, float g, float b, float a) {
    fontColor = Color4(r, g, b, a);
    update();
}

// Every child gets the same font before this node's label is refitted, so the subtree ends up
// sharing one font.
void NodeEntity::setFont(std::shared_ptr<Font> f) {
    font = f;
    for (Entity* child : children) {
        child->setFont(f);
    }
    update();
}

namespace {

// Bitwise equality of two rotations: cheaper than the float comparison (no
// call, no branch per element), and stricter but for NaNs, which the full
// frame change would not clean up either.
bool sameBits(const Matrix3& a, const Matrix3& b) {
    // Any differing bit leaves a set bit in differ. +0.0 and -0.0 therefore count as different,
    // which only sends moveInParent down its full path.
    uint32_t differ = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            differ |= std::bit_cast<uint32_t>(a.m[r][c]) ^ std::bit_cast<uint32_t>(b.m[r][c]);
        }
    }
    return differ == 0;
}

// Labels are UTF-8: cut whole characters, never half of one.
bool isContinuation(char c) {
    // Continuation bytes have the form 10xxxxxx. For example, 0xA9 & 0xC0 = 0x80.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts lead bytes and stops at two. "é" alone is two bytes but only one character, so it gives
// false.
bool hasTwoCharacters(const std::string& text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size() && n < 2; ++i) {
        n += isContinuation(text[i]) ? 0 : 1;
    }
    return n >= 2;
}

// The first `longest` bytes of text, cut before a whole character, followed by
// "_" when something was cut.
std::string bounded(const std::string& text, std::size_t longest) {
    if (text.size() <= longest) {
        return text;
    }
    // Backs up until text[cut] is a lead byte. For "abcéd" with longest 4, text[4] is the second
    // byte of é, so cut becomes 3 and the result is "abc_". The result can be one byte longer than
    // longest.
    std::size_t cut = longest;
    while (cut > 0 && isContinuation(text[cut])) {
        --cut;
    }
    return text.substr(0, cut) + "_";
}

}  // namespace

std::string NodeEntity::fitLabel(const std::string& text, double labelSize, double width,
                                 const Font* font) {
    // With no font there is nothing to measure, and a single character is never cut by width, so
    // only the byte bound applies.
    if (font == nullptr || !hasTwoCharacters(text)) {
        return bounded(text, LONGEST_LABEL);
    }
    // Widths of growing prefixes, each one character more: the scan stops at
    // the first that is too wide or too long, so a long name costs no more
    // than its fit.
    const std::size_t fits = font->fittingPrefix(text, labelSize, width, LONGEST_LABEL);
    if (fits == text.size()) {
        return text;
    }
    // An empty label is returned rather than a lone "_" when not even one character fits.
    return fits == 0 ? std::string() : text.substr(0, fits) + "_";
}

void NodeEntity::update() {
    updateContent();
}

// A change in the texture cache is seen only through its size, so an entry replaced under the same
// size does not count as a change.
bool NodeEntity::contentCurrent() const {
    const ContentInputs& c = content;
    return c.valid && c.texture == texture.get() && c.font == font.get() && c.width == size.x &&
           c.labelSize == labelSize && c.fullLabel == fullLabel && c.color == color &&
           c.cacheSize == textureCache.size() && c.name == name && c.shapeName == shapeName;
}

void NodeEntity::updateContent() {
    // With no own texture, the cached texture for shapeName is used if there is one; otherwise the
    // previous drawTexture stays. The body is tinted with color, while an own texture is drawn
    // untinted in white.
    if (texture == nullptr) {
        auto entry = textureCache.find(shapeName);
        if (entry != textureCache.end()) {
            drawTexture = entry->second;
        }
        drawColor = color;
    } else {
        drawTexture = texture;
        drawColor = Color4(1, 1, 1, 1);
        textured = true;
    }

    if (fullLabel) {
        labelText = bounded(name, LONGEST_LABEL);
    } else if (!fitted.valid || fitted.name != name || fitted.labelSize != labelSize ||
               fitted.width != size.x || fitted.font != font.get()) {
        labelText = fitLabel(name, labelSize, size.x, font.get());
        fitted = {true, name, labelSize, size.x, font.get(), labelText};
    } else {
        labelText = fitted.label;
    }

    // Without a font the extent is zero, and getLabelFrame then puts the label origin at the node
    // centre.
    labelExtent = font != nullptr ? font->bounds(labelText, labelSize) : Vector2();
    // Records the inputs of this rebuild so that contentCurrent and moveInParent can tell later
    // whether a rebuild is needed.
    content = {true,  fullLabel, textureCache.size(), shapeName, texture.get(),
               color, name,      labelSize,           size.x,    font.get()};
}

// Points of the node's own plane (z = 0) from its first two axes.
Vector3 NodeEntity::corner(float across, float along) const {
    // across and along are in half sizes. For a 20 by 10 node, corner(-1, 1) lies 10 units along
    // -right and 5 along up from the centre.
    const Vector3 right = globalFrame.rotation.column(0), up = globalFrame.rotation.column(1);
    return right * (across * (size.x / 2)) + up * (along * (size.y / 2)) + globalFrame.translation;
}

// The label frame only shifts the node's frame, so no rotation product.
CoordinateFrame NodeEntity::getLabelFrame() const {
    // Moves the origin half the label extent up and to the left, so the left- and top-aligned text
    // is centred on the node. An extent of 30 by 8 puts it 15 left and 4 up.
    const Vector3 right = globalFrame.rotation.column(0), up = globalFrame.rotation.column(1);
    return CoordinateFrame(
        globalFrame.rotation,
        (up * (labelExtent.y / 2) - right * (labelExtent.x / 2)) + globalFrame.translation);
}

// Frame operations rebuild the content only when its inputs moved, which
// keeps the layout thread's write-back cheap.
void NodeEntity::frameUpdate() {
    if (!contentCurrent()) {
        updateContent();
    }
}

AABox NodeEntity::worldBox() const {
    return AABox(globalFrame.pointToWorldSpace(size * -0.5f),
                 globalFrame.pointToWorldSpace(size * 0.5f));
}

void NodeEntity::beginRender(RenderDevice* rd, const CoordinateFrame& clipFrame,
                             const AABox& clipBox) {
    rd->pushState();
    if (clip) {
        const CoordinateFrame objectToWorld = rd->objectToWorldMatrix();
        // render passes an identity frame with the world box, so the clip box is drawn directly in
        // world coordinates.
        rd->setObjectToWorldMatrix(clipFrame);
        if (frameClipCount == 0) {
            rd->setStencilConstant(1);
            rd->setStencilTest(RenderDevice::STENCIL_NEVER_PASS);
            rd->setStencilOp(RenderDevice::STENCIL_INCR, RenderDevice::STENCIL_KEEP,
                             RenderDevice::STENCIL_KEEP);
            Draw::box(clipBox, rd, Color4(1, 1, 1, 1), Color4::clear());
            frameClipCount = 1;
            clipOpener = true;
        } else {
            // A nested clip does not start a fresh region: it increments the box, then draws it
            // again with a GREATER test that decrements where that test fails.
            rd->setStencilTest(RenderDevice::STENCIL_NEVER_PASS);
            rd->setStencilOp(RenderDevice::STENCIL_INCR, RenderDevice::STENCIL_KEEP,
                             RenderDevice::STENCIL_KEEP);
            Draw::box(clipBox, rd, Color4(1, 1, 1, 1), Color4::clear());
            rd->setStencilTest(RenderDevice::STENCIL_GREATER);
            rd->setStencilOp(RenderDevice::STENCIL_DECR, RenderDevice::STENCIL_KEEP,
                             RenderDevice::STENCIL_KEEP);
            Draw::box(clipBox, rd, Color4(1, 1, 1, 1), Color4::clear());
        }
        // Restores the caller's matrix. The KEEP ops below stop the node's own drawing from
        // changing the stencil values.
        rd->setObjectToWorldMatrix(objectToWorld);
        rd->setStencilTest(RenderDevice::STENCIL_LEQUAL);
        rd->setStencilOp(RenderDevice::STENCIL_KEEP, RenderDevice::STENCIL_KEEP,
                         RenderDevice::STENCIL_KEEP);
    }
    // ALWAYS_PASS lets this node and whatever it draws afterwards ignore any enclosing clip.
    if (unclipped) {
        rd->setStencilTest(RenderDevice::STENCIL_ALWAYS_PASS);
    }
    if (childrenFirst) {
        // Child labels are drawn on full frames, and on quick frames only if childLabelsWhenQuick
        // is set.
        renderEntities(rd, children.items(), childLabelsWhenQuick || !rd->quickFrame());
    }
}

void NodeEntity::endRender(RenderDevice* rd) {
    if (!childrenFirst) {
        renderEntities(rd, children.items(), childLabelsWhenQuick || !rd->quickFrame());
    }
    // popState undoes the state pushed in beginRender, stencil settings included. The opener then
    // resets the shared count so the next frame's first clip starts a fresh region.
    rd->popState();
    if (clipOpener) {
        frameClipCount = 0;
        clipOpener = false;
    }
}

void NodeEntity::renderLabel(RenderDevice* rd) {
    if (!labelShown()) {
        return;
    }
    font->draw3D(rd, labelText, getLabelFrame(), labelSize, fontColor, Color4::clear(),
                 Font::XALIGN_LEFT, Font::YALIGN_TOP, Font::PROPORTIONAL_SPACING);
}

// Vertices go top-left, bottom-left, bottom-right, top-right, with texture coordinates (0,0),
// (0,1), (1,1), (1,0) on texture unit 1. The normal comes from the plane of three of those
// corners.
void NodeEntity::renderBody(RenderDevice* rd) {
    rd->setTexture(1, drawTexture);
    rd->setBlendFunc(RenderDevice::BLEND_SRC_ALPHA, RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA);
    rd->setColor(drawColor);
    const Vector3 corners[4] = {topLeft(), topRight(), bottomLeft(), bottomRight()};
    rd->setNormal(Plane(corners[0], corners[2], corners[3]).normal());
    rd->beginPrimitive(RenderDevice::QUADS);
    rd->setTexCoord(1, 0, 0);
    rd->sendVertex(corners[0]);
    rd->setTexCoord(1, 0, 1);
    rd->sendVertex(corners[2]);
    rd->setTexCoord(1, 1, 1);
    rd->sendVertex(corners[3]);
    rd->setTexCoord(1, 1, 0);
    rd->sendVertex(corners[1]);
    rd->endPrimitive();
}

void NodeEntity::renderBodyAndLabel(RenderDevice* rd) {
    // Kind 5 draws the label alone, without a body or a hasBody check.
    if (shapeKind == 5) {
        renderLabel(rd);
        return;
    }
    if (!hasBody()) {
        return;
    }
    renderBody(rd);
    // Clears the texture and sets replace blending before the label draws, so the body's settings
    // do not carry over.
    rd->setTexture(1, nullptr);
    rd->setBlendFunc(RenderDevice::BLEND_ONE, RenderDevice::BLEND_ZERO);
    renderLabel(rd);
}

// The typeid test admits only exact NodeEntity objects, not subclasses. Together with no children,
// no clip and no unclipped flag, this means drawing the node needs no stencil work and no child
// drawing.
bool NodeEntity::plain(const Entity* entity) {
    if (typeid(*entity) != typeid(NodeEntity)) {
        return false;
    }
    const auto* node = static_cast<const NodeEntity*>(entity);
    return node->children.empty() && !node->clip && !node->unclipped;
}

// Consecutive plain entities form runs, and the rest render one by one, keeping list order. For
// [plain, plain, other, plain] this gives the run 0–2, then render of 2, then the run 3–4.
void NodeEntity::renderEntities(RenderDevice* rd, const Array<Entity*>& entities, bool labels) {
    rd->beginBatch();
    std::size_t i = 0;
    while (i < entities.size()) {
        std::size_t end = i;
        while (end < entities.size() && plain(entities[end])) {
            ++end;
        }
        if (end == i) {
            entities[i++]->render(rd);
        } else {
            renderPlainRun(rd, entities, i, end, labels);
            i = end;
        }
    }
    rd->endBatch();
}

// Draws all bodies of the run inside one pushed state, then all labels, so labels lie over the
// run's bodies. Neighbouring nodes with the same font share one beginLabels/endLabels bracket.
void NodeEntity::renderPlainRun(RenderDevice* rd, const Array<Entity*>& entities, std::size_t begin,
                                std::size_t end, bool labels) {
    rd->pushState();
    for (std::size_t i = begin; i < end; ++i) {
        auto* node = static_cast<NodeEntity*>(entities[i]);
        if (!node->bodyHidden && node->hasBody()) {
            node->renderBody(rd);
        }
    }
    rd->popState();
    if (!labels) {
        return;
    }

    const Font* open = nullptr;
    for (std::size_t i = begin; i < end; ++i) {
        auto* node = static_cast<NodeEntity*>(entities[i]);
        const Font* font = node->font.get();
        // These are the same conditions as in render and renderBodyAndLabel: a visible body, or
        // kind 5, and a shown label.
        if (node->bodyHidden || !(node->hasBody() || node->shapeKind == 5) || !node->labelShown()) {
            continue;
        }
        if (font != open) {
            if (open != nullptr) {
                open->endLabels(rd);
            }
            // If beginLabels fails, open stays null and the node is skipped. The next node with
            // that font differs from open and therefore tries again.
            open = font->beginLabels(rd) ? font : nullptr;
            if (open == nullptr) {
                continue;
            }
        }
        font->label(rd, node->labelText, node->getLabelFrame(), node->labelSize, node->fontColor,
                    Color4::clear(), Font::XALIGN_LEFT, Font::YALIGN_TOP,
                    Font::PROPORTIONAL_SPACING);
    }
    if (open != nullptr) {
        open->endLabels(rd);
    }
}

void NodeEntity::render(RenderDevice* rd) {
    if (rd == nullptr) {
        return;
    }
    beginRender(rd, CoordinateFrame(), worldBox());
    if (!bodyHidden) {
        renderBodyAndLabel(rd);
    }
    endRender(rd);
}

// The node's own box is tested first and shadows every child, even a nearer one. Children are then
// tried in list order and the first hit wins. A hit counts only at a finite, non-negative time.
Entity* NodeEntity::pick(const Ray& ray) {
    const float t = ray.intersectionTime(worldBox());
    if (std::isfinite(t) && t >= 0) {
        return this;
    }
    for (Entity* child : children) {
        if (Entity* hit = child->pick(ray)) {
            return hit;
        }
    }
    return nullptr;
}

bool NodeEntity::rayEvent(const Ray&, int) {
    return false;
}

// Every child gets the press, whatever it returns. The result is true only when this node's own
// box is hit.
bool NodeEntity::mousePress(const Ray& ray, int button) {
    for (Entity* child : children) {
        child->mousePress(ray, button);
    }
    if (pick(ray) == this) {
        pressed = true;
        return true;
    }
    return false;
}

// pressed is always cleared and the release is always reported as handled.
bool NodeEntity::mouseRelease(const Ray& ray, int button) {
    for (Entity* child : children) {
        child->mouseRelease(ray, button);
    }
    pressed = false;
    return true;
}

// While pressed, hovering changes nothing. 0.8333 roughly undoes 1.2 (1.2 × 0.8333 ≈ 0.99996).
bool NodeEntity::mouseMove(const Ray& first, const Ray& second) {
    if (pressed) {
        return true;
    }
    const bool firstHits = pick(first) == this;
    const bool secondHits = pick(second) == this;
    if (!scaledUp && firstHits && !secondHits) {
        add(new SetScaledUpActivity(this, true, 0.01));
        animateScale(1.2, 0.01);
    } else if (scaledUp && !firstHits && secondHits) {
        add(new SetScaledUpActivity(this, false, 0.01));
        animateScale(0.8333, 0.01);
    }
    return false;
}

bool NodeEntity::drag(const Ray&, const Ray&) {
    return false;
}

bool NodeEntity::userEvent(int) {
    return false;
}

// Every child is updated even once busy is true. The result is true if any manager in the subtree
// reports activity.
bool NodeEntity::updateActivities() {
    bool busy = ActivityManager::update();
    for (Entity* child : children) {
        if (child->updateActivities()) {
            busy = true;
        }
    }
    return busy;
}

// Factor 1.2 turns a 10 by 5 node with label 2.5 into 12 by 6 with label 3. The content is only
// marked stale, and children scale their own sizes but keep their positions.
void NodeEntity::scale(double factor) {
    size = Vector3(static_cast<float>(size.x * factor), static_cast<float>(size.y * factor),
                   static_cast<float>(size.z * factor));
    labelSize *= factor;
    invalidateContent();
    for (Entity* child : children) {
        child->scale(factor);
    }
}

// Each frame hook runs the base work and then rebuilds the content only if contentCurrent reports
// a changed input.
void NodeEntity::updateGlobalFrame(const CoordinateFrame& parentGlobal) {
    Entity::updateGlobalFrame(parentGlobal);
    frameUpdate();
}

void NodeEntity::propagateFrames() {
    Entity::propagateFrames();
    frameUpdate();
}

void NodeEntity::frameChanged(const CoordinateFrame& frame) {
    Entity::frameChanged(frame);
    frameUpdate();
}

void NodeEntity::notifyFrameChanged() {
    Entity::notifyFrameChanged();
    frameUpdate();
}

// The fast path needs an unrotated local frame and a global rotation equal to the parent's. Then
// the new global position is simply the parent's transform of the translation. Otherwise the full
// setLocalFrame runs, which also drops any local rotation.
void NodeEntity::moveInParent(const Vector3& translation) {
    static constexpr Matrix3 unturned;
    if (parent == nullptr || !sameBits(localFrame.rotation, unturned) ||
        !sameBits(globalFrame.rotation, parent->getGlobalFrame().rotation)) {
        setLocalFrame(CoordinateFrame(Matrix3(), translation));
        return;
    }
    const Vector3 global = parent->getGlobalFrame().pointToWorldSpace(translation);
    // The layout thread keeps the depth and so never reaches a child list.
    if (!(translation.z == localFrame.translation.z)) {
        beforeDepthChange(global.z);
    }
    localFrame.translation = translation;
    globalFrame.translation = global;
    // Children need new global frames only when there are any.
    if (!children.empty()) {
        Entity::propagateFrames();
    }
    // The inputs behind the setters are current unless invalidated; only
    // what can be written around them is compared.
    const ContentInputs& c = content;
    if (!(c.valid && c.fullLabel == fullLabel && c.cacheSize == textureCache.size() &&
          c.shapeName == shapeName)) {
        updateContent();
    }
}

// The target width is taken from the size at the time of the call. With width 10 and factor 1.2,
// ActivityScale moves it toward 12.
void NodeEntity::animateScale(double factor, double duration) {
    const float f = static_cast<float>(factor);
    add(new ActivityScale(size, size * f, this, duration));
}
