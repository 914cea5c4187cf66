// The pathway file's writer and reader.
#include "pathway/PathwayFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include <QBuffer>
#include <QByteArray>
#include <QSaveFile>

#include "engine/RegularFile.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "model/ProteinGraph.h"
#include "model/TextConversions.h"
#include "model/TextFile.h"
#include "model/Trace.h"
#include "model/WindowServices.h"
#include "pathway/ImageProcessorSelection.h"
#include "pathway/PathwayLayoutEntity.h"
#include "pathway/PathwayLayouter.h"
#include "pathway/ShapeFinder.h"

namespace {

// The header is 33 lines, one per value that writeBetweenPasses writes before "NODES": the name,
// two flags, 26 style values and four texts. The reader takes exactly this many lines by position,
// blank ones included.
constexpr int kHeaderLines = 33;

// A header text must stay on its own line.
std::string oneLine(const std::string& text) {
    // Drops every CR and LF and keeps every other character, so "a\nb" becomes "ab". A value
    // holding a line break would otherwise push each later header value onto the wrong line.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\n' && c != '\r') {
            out.push_back(c);
        }
    }
    return out;
}

// A view over the array's own bytes with no copy. It stays valid only while the array lives and is
// not changed.
std::string_view bytesOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Encoded in memory and written through writeWhole: the image writer itself
// does not notice a write that fails on a full disk, and would leave a
// truncated picture behind.
bool encodePicture(const Image& picture, const std::string& format, QByteArray& bytes) {
    // A null picture gives no bytes. save() then reports this as a failed encoding.
    if (picture.isNull()) {
        return false;
    }
    // Converted here, pixel by pixel, into the layouts the writers take as
    // they are: QImage's own conversion would hand the work to a thread pool.
    const int channels = picture.channels();
    // The QImage format follows the channel count: 4 gives ARGB32 and 1 gives Grayscale8. Any
    // other count gives RGB32, and its alpha is set to 255 below.
    QImage native(picture.width(), picture.height(),
                  channels == 4   ? QImage::Format_ARGB32
                  : channels == 1 ? QImage::Format_Grayscale8
                                  : QImage::Format_RGB32);
    // A QImage that could not be allocated, for instance one too large, comes back null. It is
    // treated as a failed encoding.
    if (native.isNull()) {
        return false;
    }
    for (int y = 0; y < picture.height(); ++y) {
        uchar* line = native.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            const Color4uint8 p = picture.pixel(x, y);
            if (channels == 1) {
                // A grayscale line has one byte per pixel, and the red channel stands for the grey
                // value.
                line[x] = p.r;
            } else {
                // A 32-bit line holds one QRgb per pixel. Alpha is copied only for four-channel
                // pictures and is opaque otherwise.
                reinterpret_cast<QRgb*>(line)[x] = qRgba(p.r, p.g, p.b, channels == 4 ? p.a : 255);
            }
        }
    }
    // The format string is the lowercased file extension, for example "png". save() returns false
    // when Qt has no writer for it, and the caller then aborts the save.
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && native.save(&buffer, format.c_str());
}

// Lines gathered in chunks into a QSaveFile, which writes beside the target
// and takes its place only when commit() finds everything written.
class SaveFileSink final : public LineSink {
public:
    // Only a reference is held, so the QSaveFile must be open and must outlive the sink.
    explicit SaveFileSink(QSaveFile& file) : file(file) {}
    void addLine(std::string_view line) override {
        // Each line gets its newline here. The device is written only once at least 64 KiB
        // (kChunk) has gathered.
        buffer.append(line).push_back('\n');
        flushFull();
    }
    void addLine(std::string_view a, std::string_view b, std::string_view c) override {
        buffer.append(a).append(b).append(c).push_back('\n');
        flushFull();
    }
    // False when a write failed; failure() then says why.
    bool finish() {
        // The remaining partial chunk is written before the device itself is flushed.
        flush();
        // errno is cleared so that writeFailureOf sees only what this flush set.
        errno = 0;
        // Only the first failure is recorded: once ok is false, neither flush() nor finish()
        // overwrites why.
        if (ok && (!file.flush() || file.error() != QFileDevice::NoError)) {
            ok = false;
            why = writeFailureOf(file, errno);
        }
        return ok;
    }
    const std::string& failure() const { return why; }

private:
    // 1 << 16 is 65536 bytes per device write.
    static constexpr std::size_t kChunk = 1 << 16;
    void flushFull() {
        if (buffer.size() >= kChunk) {
            flush();
        }
    }
    void flush() {
        const auto size = static_cast<qint64>(buffer.size());
        errno = 0;
        // After a failure the later chunks are no longer written. The buffer is still cleared, so
        // memory does not grow for the rest of the save.
        if (ok && file.write(buffer.data(), size) != size) {
            ok = false;
            why = writeFailureOf(file, errno);
        }
        buffer.clear();
    }

    QSaveFile& file;
    std::string buffer;
    bool ok = true;
    std::string why;
};

// The bytes of a picture file; false when it cannot be read whole.
bool readWhole(const std::string& path, QByteArray& bytes) {
    std::string content;
    // Image::maxFileBytes is passed to readRegularFile as the limit. A failed read makes the
    // caller encode the picture instead.
    if (!readRegularFile(path, Image::maxFileBytes, content)) {
        return false;
    }
    // The string's bytes are copied into the array that save() later writes unchanged.
    bytes = QByteArray(content.data(), static_cast<qsizetype>(content.size()));
    return true;
}

// Flags are written as "1" or "0". The reader turns any nonzero integer into true.
std::string flag(bool value) {
    return value ? "1" : "0";
}

// Divides where the pathway has an extent; a flat axis keeps the value.
Vector3 toFraction(const Vector3& p, const Vector3& size) {
    // Example: p (200, -50, 0) with size (400, 100, 0) becomes (0.5, -0.5, 0). The z of a flat
    // pathway is kept as it was.
    Vector3 out = p;
    for (int i = 0; i < 3; ++i) {
        if (size[i] != 0) {
            out[i] = p[i] / size[i];
        }
    }
    return out;
}

std::string directoryOf(const std::string& path) {
    // A bare name such as "cell.pathway" has an empty parent path, so the current directory is
    // used. If that cannot be found, the error overload returns an empty path.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        std::error_code error;
        return std::filesystem::current_path(error).string();
    }
    return folder.string();
}

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string resolveImage(const std::string& imageName, const std::string& directory) {
    const std::filesystem::path image(imageName);
    // Only a bare name is joined to the directory. Any name with a directory part, relative or
    // absolute, is returned unchanged.
    return image.has_parent_path() ? imageName : (directory / image).string();
}

// Section lines: blank lines are skipped, and the end of the file ends every
// loop (false) instead of reading empty lines forever.
bool nextLine(TextFileReader& in, std::string& out) {
    // readLine returns false at the end of the file, which ends the loop.
    while (in.readLine(out)) {
        if (!isBlankLine(out)) {
            return true;
        }
    }
    return false;
}

// The next non-blank line must equal the keyword exactly. A missing or different line is reported
// on stderr, and the caller stops reading.
bool expect(TextFileReader& in, const char* keyword) {
    std::string line;
    if (!nextLine(in, line)) {
        std::fprintf(stderr, "pathway: %s ends before \"%s\"\n", in.fileName().c_str(), keyword);
        return false;
    }
    if (line != keyword) {
        std::fprintf(stderr, "pathway: expected \"%s\" in %s, read \"%s\"\n", keyword,
                     in.fileName().c_str(), line.c_str());
        return false;
    }
    return true;
}

// Reads the lines of a section up to its closing keyword; false when the file
// ends first.
template <class Fn>
bool readSection(TextFileReader& in, const char* closing, Fn each) {
    // Each non-blank line before the closing keyword goes to each. The closing line itself is
    // consumed and is not passed on.
    std::string line;
    for (;;) {
        if (!nextLine(in, line)) {
            std::fprintf(stderr, "pathway: %s ends before \"%s\"\n", in.fileName().c_str(),
                         closing);
            return false;
        }
        if (line == closing) {
            return true;
        }
        each(line);
    }
}

// Only the digits 0 to 9 count, so a sign, a space or an empty text gives false. "007" is
// accepted.
bool isWholeNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Traces "i/n" as trace("%d/%d\n") would, without reading a format each time.
void traceCount(int i, int n) {
    // Each int takes at most 11 characters (ten digits and a sign), and the slash takes one more:
    // 23 of the 24 bytes.
    char line[24];
    // Bounded at 11 characters, which any int fits, so the .ptr result is always the end of the
    // digits.
    char* end = std::to_chars(line, line + 11, i).ptr;
    *end++ = '/';
    end = std::to_chars(end, end + 11, n).ptr;
    traceLine(std::string_view(line, static_cast<std::size_t>(end - line)));
}

// Builds one protein entity per graph node and one interaction per graph edge.
template <class Progress>
bool buildNetworkScene(PathwayLayoutEntity& p, Progress progress) {
    // The graph's scale is set to the pathway size before any position is read from it.
    ProteinGraph& g = p.graph();
    const Vector3 size = p.getSize();
    g.scaleX = size.x;
    g.scaleY = size.y;
    // Entities from any earlier build are dropped before the new ones are made.
    p.dropEntities();
    p.setDragEnabled(true);

    Array<std::string> ids;
    g.getNodes(ids);
    const int n = static_cast<int>(ids.size());
    // Sized once: growing them step by step would copy and rehash them.
    p.reserveNodes(ids.size());
    // The protein made for each node, by its place in the graph's node order:
    // the edges below find their ends there instead of by identifier.
    Array<NodeEntity*> atPlace(static_cast<std::size_t>(g.nodeCount()), nullptr);
    Array<Vector3> anchors;
    for (int i = 0; i < n; ++i) {
        const std::string& id = ids[static_cast<std::size_t>(i)];
        // Node progress runs from 20 to 39. Example: n 50, i 25 gives 20 + 500 / 50 = 30. The
        // 64-bit product keeps 20 * i from overflowing, and n is above zero inside the loop.
        progress(20 + static_cast<int>(20LL * i / n));
        // Every node of getNodes is visible: its list is looked up once.
        const PropertyList* own = g.getNodeProperties(id);
        auto property = [own](const char* name) -> const Property* {
            return own != nullptr ? own->getProperty(name) : nullptr;
        };
        Vector3 position;
        // A stored position wins. After it comes the approximate fraction scaled by the size, and
        // last the point (0.5 * x, -0.5 * y): for a size of (400, 300) that is (200, -150).
        if (!g.getProteinPosition(id, position)) {
            Vector3 fraction;
            if (g.approximatePosition(id, fraction)) {
                position = Vector3(fraction.x * size.x, fraction.y * size.y, 0);
            } else {
                position = Vector3(0.5f * size.x, -0.5f * size.y, 0);
            }
            std::fprintf(stderr, "pathway: protein %s has no position; placed at (%g, %g)\n",
                         id.c_str(), position.x, position.y);
        }
        const bool important = g.isImportant(id);
        // A protein is experimental when it has a "heatmap" property, whatever its value.
        const bool experimental = property("heatmap") != nullptr;
        // The stored z is always replaced by the display layer for the protein's importance and
        // experimental state.
        position.z = PathwayLayoutEntity::shownLayer(important, experimental);
        std::string label = id;
        // Without a "name" property the identifier is shown as the label.
        if (const Property* name = property("name")) {
            label = name->getValue();
        } else {
            std::fprintf(stderr, "pathway: protein %s has no name; shown by its identifier\n",
                         id.c_str());
        }
        NodeEntity* node = p.createNode(CoordinateFrame(position), label, important);
        // The experimental style is applied first, so the "color", "fontcolor", "texture" and
        // "prefsize" properties below override it. All three sides are scaled by size.y.
        if (experimental) {
            node->shapeName = "default";
            const Vector3& e = p.style().experimentalProteinSize;
            node->setSize(size.y * e.x, size.y * e.y, size.y * e.z);
            const Color4& c = p.style().experimentalProteinsColor;
            node->setColor(c.r, c.g, c.b, c.a);
            node->setLabelSize(node->getSize().y * p.style().experimentalLabelFactor);
            const Color4& f = p.style().experimentalProteinsFontColor;
            node->setFontColor(f.r, f.g, f.b, f.a);
        }
        p.registerNode(id, node);
        // The graph's place of the protein is where the edges below look for it.
        atPlace[static_cast<std::size_t>(g.placeOf(id))] = node;
        traceCount(i, n);

        if (const Property* colour = property("color")) {
            // Colours are parsed from the property's text by stringToColor4.
            const Color4 c = stringToColor4(colour->getValue());
            node->setColor(c.r, c.g, c.b, c.a);
        }
        if (const Property* colour = property("fontcolor")) {
            const Color4 c = stringToColor4(colour->getValue());
            node->setFontColor(c.r, c.g, c.b, c.a);
        }
        if (const Property* texture = property("texture")) {
            node->shapeName = texture->getValue();
        }
        if (const Property* preferred = property("prefsize")) {
            // prefsize holds fractions of the pathway size per axis, at least three values. With
            // fewer values the size is left as it was.
            if (preferred->values.size() >= 3) {
                node->setSize(static_cast<float>(stringToDouble(preferred->values[0])) * size.x,
                              static_cast<float>(stringToDouble(preferred->values[1])) * size.y,
                              static_cast<float>(stringToDouble(preferred->values[2])) * size.z);
            }
        }
        // Only proteins with an "initialPosition" add an anchor, so the anchors follow node order
        // but not node indices.
        if (const Property* initial = property("initialPosition")) {
            anchors.push_back(stringToVector3(initial->getValue()));
        }
        // The shape name is read only by a rebuild.
        node->update();
    }
    p.setInitialPositions(std::move(anchors));

    // The graph stays as it is while the scene is built, so its identifiers
    // can be pointed at rather than copied.
    struct GraphEdge {
        // These point into the graph's own strings and entries. That holds only because the graph
        // is not changed until the edge loop ends.
        const std::string* a;
        const std::string* b;
        NodeEntity* na;
        NodeEntity* nb;
        const PropertyList* own;
    };
    // A place outside the table gives null, like a place with no protein.
    auto madeAt = [&atPlace](std::size_t place) {
        return place < atPlace.size() ? atPlace[place] : nullptr;
    };
    Array<GraphEdge> graphEdges;
    graphEdges.reserve(g.edgeCount());
    g.forEachEdge([&](const PropertyGraph::EdgeVisit& e) {
        // Both ends are resolved through atPlace by place, so no identifier is looked up per edge.
        graphEdges.push_back({&e.a, &e.b, madeAt(e.placeOfA), madeAt(e.placeOfB), e.properties});
    });
    const int m = static_cast<int>(graphEdges.size());
    p.reserveEdges(graphEdges.size());
    for (int i = 0; i < m; ++i) {
        const GraphEdge& e = graphEdges[static_cast<std::size_t>(i)];
        // Edge progress runs from 40 to 79, in the same way as for nodes.
        progress(40 + static_cast<int>(40LL * i / m));
        // An edge whose end has no protein in this scene is not built.
        if (e.na == nullptr || e.nb == nullptr) {
            continue;
        }
        auto property = [&e](const char* name) -> const Property* {
            return e.own != nullptr ? e.own->getProperty(name) : nullptr;
        };
        // An interaction is important when an "important" property exists, whatever its value.
        EdgeEntity* edge = p.createEdge(e.na, e.nb, property("important") != nullptr);
        p.registerEdge(*e.a, *e.b, edge);
        if (const Property* colour = property("color")) {
            edge->color = stringToColor4(colour->getValue());
        }
        if (const Property* preferred = property("prefsize")) {
            if (!preferred->getValue().empty()) {
                // The width is a fraction of size.x. An empty value keeps the width set by
                // createEdge.
                edge->width = stringToDouble(preferred->getValue()) * size.x;
            }
        }
        traceCount(i, m);
    }
    return true;
}

// Gives the proteins with an image region its picture and size, and hangs a
// picture of its region on every interaction that has one.
void buildRegionEntities(PathwayLayoutEntity& p, const Image* image) {
    // With no picture or an empty one, no region changes any entity.
    if (image == nullptr || image->width() <= 0 || image->height() <= 0) {
        return;
    }
    const Vector3 size = p.getSize();
    const float w = static_cast<float>(image->width());
    const float h = static_cast<float>(image->height());
    auto regionSize = [&](const ImageProcessorSelection& s) {
        // A pixel box is scaled to pathway units, with a nearly flat depth. Example: a box from x
        // 100 to 300 on a 1000-pixel picture with size.x 400 is 80 wide.
        return Vector3((s.x1 - s.x0) / w * size.x, (s.y1 - s.y0) / h * size.y, 0.000001f);
    };
    for (const auto& [id, selection] : p.nodeSelections()) {
        NodeEntity* node = p.getNode(id);
        if (node == nullptr || selection == nullptr) {
            continue;
        }
        // Textures are sampled only for a visual pathway, but the region's size is always applied.
        if (p.visual()) {
            node->setTexture(selection->sampleTexture(*image, true, true));
        }
        const Vector3 s = regionSize(*selection);
        node->setSize(s.x, s.y, s.z);
    }
    // The pathway's global origin, to which the picture positions below are relative.
    const Vector3 origin = p.getGlobalFrame().translation;
    for (const auto& [key, selection] : p.edgeSelections()) {
        if (selection == nullptr) {
            continue;
        }
        // Identifiers may hold "-" themselves: every cut is tried.
        EdgeEntity* edge = nullptr;
        // Example: the key "A-1-B" is tried as "A" and "1-B", then as "A-1" and "B". The loop
        // stops at the first pair that names an edge, and a cut with equal halves is skipped.
        for (std::size_t dash = key.find('-'); dash != std::string::npos && edge == nullptr;
             dash = key.find('-', dash + 1)) {
            const std::string a = key.substr(0, dash);
            const std::string b = key.substr(dash + 1);
            if (a != b) {
                edge = p.findEdge(a, b);
            }
        }
        if (edge == nullptr) {
            continue;
        }
        // A plain white entity of the region's size. The edge keeps it alive through
        // setReferencedObject and holds it as a child.
        auto picture = std::make_shared<NodeEntity>(
            CoordinateFrame(), "", 0, regionSize(*selection), Color4(1, 1, 1, 1), false);
        if (p.visual()) {
            picture->setTexture(selection->sampleTexture(*image, true, true));
        }
        edge->addChild(picture.get());
        edge->setReferencedObject(picture);
        // The box centre is taken in pixels. x grows rightwards and picture y grows downwards,
        // becoming negative scene y. Example: cx 500 of w 1000, size.x 400 and origin.x 10 give x
        // 210.
        const float cx = (selection->x0 + selection->x1) / 2;
        const float cy = (selection->y0 + selection->y1) / 2;
        picture->setGlobalFrame(CoordinateFrame(
            Vector3(cx / w * size.x + origin.x, origin.y - cy / h * size.y, 0.001f)));
    }
}

// One grid for every region line: on each axis the coarsest the regions are
// held on (the picture's size when all were found on it), so that writing
// never refines a mask.
std::pair<int, int> regionGrid(const PathwayLayoutEntity& p) {
    // Called only when a shape finder exists, so these sizes are the shape finder's picture.
    const int pictureWidth = p.shapeFinder()->imageWidth();
    const int pictureHeight = p.shapeFinder()->imageHeight();
    std::pair<int, int> grid(0, 0);
    auto take = [&](const ImageProcessorSelection* selection) {
        const auto [w, h] = selection->gridSize(pictureWidth, pictureHeight);
        if (w > 0 && h > 0) {
            // The first grid is taken as it is, and later ones shrink it axis by axis. Example:
            // (800, 600) and (400, 900) give (400, 600).
            grid = grid.first > 0 ? std::pair(std::min(grid.first, w), std::min(grid.second, h))
                                  : std::pair(w, h);
        }
    };
    for (const auto& selection : p.shapeFinder()->getSelections()) {
        take(selection.get());
    }
    for (const auto& [key, selection] : p.nodeSelections()) {
        if (selection != nullptr) {
            take(selection);
        }
    }
    // When no region reports a grid, the picture's own size is used.
    return grid.first > 0 ? grid : std::pair(pictureWidth, pictureHeight);
}

}  // namespace

// ---- writing ----

void PathwayFileWriter::write(LineSink& lines) const {
    // The layout moves the proteins whose places are written.
    pathway.withLayoutLocked([&] { writeBetweenPasses(lines); });
}

// Writes the sections in the exact order that read() expects: the 33 header lines, nodes, control
// points, edges, the note line, the identifier table, regions, the two region tables, and then the
// graph when there is a network.
void PathwayFileWriter::writeBetweenPasses(LineSink& lines) const {
    PathwayLayoutEntity& p = pathway;
    // The size turns node positions into fractions below.
    const Vector3 size = p.getSize();
    lines.addLine(oneLine(p.getName()));
    lines.addLine(flag(p.hasNetwork_));
    lines.addLine(flag(p.fromImage_));
    lines.addLine(color4ToString(p.style().backgroundColor));
    lines.addLine(color4ToString(p.style().largeProteinsColor));
    lines.addLine(color4ToString(p.style().largeProteinsFontColor));
    lines.addLine(color4ToString(p.style().smallProteinsColor));
    lines.addLine(color4ToString(p.style().smallProteinsFontColor));
    lines.addLine(color4ToString(p.style().largeInteractionsColor));
    lines.addLine(color4ToString(p.style().smallInteractionsColor));
    lines.addLine(doubleToString(p.style().edgeAlpha));
    lines.addLine(color4ToString(p.style().explorePlaneColor));
    lines.addLine(color4ToString(p.style().explorePlaneProteinsColor));
    lines.addLine(color4ToString(p.style().explorePlaneInteractionsColor));
    lines.addLine(doubleToString(p.style().explorePlaneAlpha));
    lines.addLine(color4ToString(p.style().highlightingColor));
    lines.addLine(color4ToString(p.style().cellMembraneColor));
    lines.addLine(color4ToString(p.style().experimentalProteinsColor));
    lines.addLine(color4ToString(p.style().experimentalProteinsFontColor));
    lines.addLine(vector3ToString(p.style().experimentalProteinSize));
    lines.addLine(doubleToString(p.style().experimentalLabelFactor));
    lines.addLine(vector3ToString(p.style().largeProteinSize));
    lines.addLine(doubleToString(p.style().largeLabelFactor));
    lines.addLine(vector3ToString(p.style().smallProteinSize));
    lines.addLine(doubleToString(p.style().smallLabelFactor));
    lines.addLine(doubleToString(p.style().largeInteractionWidth));
    lines.addLine(doubleToString(p.style().smallInteractionWidth));
    // Reserved values are still written, so every later header line keeps its position.
    lines.addLine(vector3ToString(p.style().reservedVector));
    lines.addLine(doubleToString(p.style().reservedValue));
    lines.addLine(oneLine(p.creationStamp_));
    lines.addLine(oneLine(p.imageName_));
    lines.addLine(oneLine(p.buildMode_));
    lines.addLine(oneLine(p.dataSourceName_));

    lines.addLine("NODES");
    // Only children of type "NodeEntity" are written in this section, in child order.
    for (Entity* child : p.getChildren()) {
        if (child->getType() != "NodeEntity") {
            continue;
        }
        const auto* node = static_cast<const NodeEntity*>(child);
        CoordinateFrame frame = node->getLocalFrame();
        // Only the translation becomes a fraction. The rest of the frame is written as it is.
        frame.translation = toFraction(frame.translation, size);
        // The reader splits this line at its last tab, into the label and the frame.
        lines.addLine(oneLine(node->getName()), "\t", coordinateFrameToString(frame));
    }
    lines.addLine("ENDNODES");

    lines.addLine("CONTROLPOINTS");
    // Control points are written as they are stored, not as fractions.
    for (const Vector3& point : p.controlPoints()) {
        lines.addLine(vector3ToString(point));
    }
    lines.addLine("ENDCONTROLPOINTS");

    lines.addLine("EDGES");
    for (Entity* child : p.getChildren()) {
        if (child->getType() != "EdgeEntity") {
            continue;
        }
        const auto* edge = static_cast<const EdgeEntity*>(child);
        // An edge missing either end is not written.
        if (edge->nodeA == nullptr || edge->nodeB == nullptr) {
            continue;
        }
        // Ends are written by name. The reader finds them by label, and when several proteins
        // share a name the last one read takes it.
        lines.addLine(oneLine(edge->nodeA->getName()), "\t", oneLine(edge->nodeB->getName()));
    }
    lines.addLine("ENDEDGES");

    // Always written, even when empty: the reader takes the line after ENDEDGES as the note by
    // position.
    lines.addLine(oneLine(p.noteLine_));

    lines.addLine("NODE_TO_ID");
    for (const std::string& line : p.nodeToIdLines_) {
        lines.addLine(oneLine(line));
    }
    lines.addLine("END_NODE_TO_ID");

    lines.addLine("IMPROC");
    // The grid is computed once, so that every region line below is written on the same grid.
    const std::pair<int, int> grid = p.shapeFinder_ ? regionGrid(p) : std::pair(0, 0);
    // Without a shape finder a region is written in its own form. With one, it is written on the
    // common grid relative to the shape finder's picture.
    auto regionText = [&](const ImageProcessorSelection& selection) {
        if (!p.shapeFinder_) {
            return selection.toText();
        }
        return selection.toTextOn(grid.first, grid.second, p.shapeFinder_->imageWidth(),
                                  p.shapeFinder_->imageHeight());
    };
    // The grid lines are written only with a shape finder. Without them, the reader meets
    // IMPROCSEL at once and takes the loaded picture's size for its checks.
    if (p.shapeFinder_) {
        lines.addLine(intToString(grid.first));
        lines.addLine(intToString(grid.second));
    }
    lines.addLine("IMPROCSEL");
    if (p.shapeFinder_) {
        for (const auto& selection : p.shapeFinder_->getSelections()) {
            lines.addLine(regionText(*selection));
        }
    }
    lines.addLine("ENDIMPROC");

    lines.addLine("NODESTOSELECTIONS");
    // Entries with a null region are skipped. The key and region are joined by "#", and the reader
    // splits at the first "#".
    for (const auto& [key, selection] : p.nodeSelections_) {
        if (selection != nullptr) {
            lines.addLine(oneLine(key), "#", regionText(*selection));
        }
    }
    lines.addLine("ENDNODESTOSELECTIONS");

    lines.addLine("EDGESTOSELECTIONS");
    // The reader matches the region text of these lines against the IMPROCSEL lines by exact text.
    // Both are made by the same regionText on the same grid.
    for (const auto& [key, selection] : p.edgeSelections_) {
        if (selection != nullptr) {
            lines.addLine(oneLine(key), "#", regionText(*selection));
        }
    }
    lines.addLine("ENDEDGESTOSELECTIONS");

    // The graph is written last, and the reader loads it only for a pathway with a network.
    if (p.hasNetwork_) {
        p.graph_->save(lines);
    }
}

namespace {

std::string pictureExtensionOf(const std::string& imageName) {
    // The text after the last dot, lowercased: "scan.PNG" gives "png" and a name with no dot gives
    // "".
    const std::size_t dot = imageName.rfind('.');
    return toLower(dot == std::string::npos ? std::string() : imageName.substr(dot + 1));
}

}  // namespace

std::string pathwayNameOf(const std::string& fileName) {
    // Everything before the last dot: "cell.pathway" gives "cell" and "a.b.c" gives "a.b".
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string pictureCopyNameOf(const std::string& fileName, const std::string& imageName) {
    // Example: "cell.pathway" with the picture "scan.JPG" gives "cell_img.jpg".
    return pathwayNameOf(fileName) + "_img." + pictureExtensionOf(imageName);
}

bool PathwayFileWriter::save(const std::string& path) const {
    PathwayLayoutEntity& p = pathway;
    const std::string directory = directoryOf(path);
    const std::string fileName = fileNameOf(path);
    // The neighbourhood side file lives beside the pathway, named by the pathway path plus
    // ".cache".
    const std::string cachePath = path + ".cache";
    const std::string copyName =
        p.imageName_.empty() ? std::string() : pictureCopyNameOf(fileName, p.imageName_);
    // The picture copy sits in the pathway's directory. copyPath is empty when the pathway has no
    // picture.
    const std::string copyPath = copyName.empty() ? std::string() : directory + "/" + copyName;

    // Nothing is written unless every file of the save may be: renaming over a
    // FIFO or a device would replace the node itself.
    std::string why;
    // An empty target (no picture) is skipped. writeTargetOf returns an empty path and sets why
    // when a target is refused.
    for (const std::string& target : {path, cachePath, copyPath}) {
        if (!target.empty() && writeTargetOf(target, why).empty()) {
            std::fprintf(stderr, "pathway: cannot write %s: %s\n", target.c_str(), why.c_str());
            return false;
        }
    }

    // The picture's bytes, made before anything is written. An unchanged
    // picture is copied as it is: encoding it again would cost more than
    // reading it did, and a lossy format would lose more.
    std::optional<QByteArray> pictureBytes;
    bool pictureFromSource = false;
    std::error_code error;
    // Nothing is prepared when there is no picture, or when the unchanged picture's source already
    // is the copy file. When either file is missing, equivalent sets error and returns false, so
    // the picture is prepared.
    if (!copyName.empty() && !(p.pictureUnchanged() &&
                               std::filesystem::equivalent(p.sourceImageFile_, copyPath, error))) {
        QByteArray unchanged;
        // An unchanged picture whose file reads whole is copied byte for byte.
        if (p.pictureUnchanged() && readWhole(p.sourceImageFile_, unchanged)) {
            pictureBytes = std::move(unchanged);
            pictureFromSource = true;
        } else {
            Image loaded;
            // Otherwise the decoded picture in memory is encoded. When there is none, it is
            // decoded again from the image name resolved against the save directory.
            const Image* picture = p.sourceImage_.get();
            if (picture == nullptr || picture->isNull()) {
                bool ok = false;
                loaded = Image::fromFile(resolveImage(p.imageName_, directory), &ok);
                picture = ok ? &loaded : nullptr;
            }
            // An unreadable picture does not stop the save: the pathway is written without a new
            // copy.
            if (picture == nullptr) {
                std::fprintf(stderr, "pathway: cannot read the picture %s to copy it beside %s\n",
                             p.imageName_.c_str(), path.c_str());
            } else {
                QByteArray encoded;
                if (!encodePicture(*picture, pictureExtensionOf(p.imageName_), encoded)) {
                    std::fprintf(stderr, "pathway: cannot encode the picture %s\n",
                                 p.imageName_.c_str());
                    // A failed encoding aborts before any file is touched.
                    return false;
                }
                pictureBytes = std::move(encoded);
                // True only when the bytes come from the pathway's own picture, not from one
                // decoded just for this save.
                pictureFromSource = picture == p.sourceImage_.get();
            }
        }
    }

    // The header names the copy; a failed save keeps the names it had.
    const std::string previousName = p.getName();
    const std::string previousImageName = p.imageName_;
    // The pathway takes the saved file's name without its extension, so "cell.pathway" gives
    // "cell".
    p.setName(pathwayNameOf(fileName));
    const bool copied =
        pictureBytes.has_value() || (!copyName.empty() && !error && p.pictureUnchanged());
    if (copied) {
        p.imageName_ = copyName;
    }
    // Restores both names that were changed above, so a failed save leaves the pathway as it was.
    auto fail = [&](const std::string& what, const std::string& reason) {
        std::fprintf(stderr, "pathway: cannot write %s: %s\n", what.c_str(), reason.c_str());
        p.setName(previousName);
        p.imageName_ = previousImageName;
        return false;
    };

    // The lines go to a file beside the target first; the picture is written
    // only once they all are, and the file takes its place last, so a full
    // disk leaves neither a new picture nor half a pathway.
    QSaveFile file(QString::fromStdString(writeTargetOf(path, why)));
    // errno is cleared so that the failure text describes only this open.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(path, writeFailureOf(file, errno));
    }
    SaveFileSink sink(file);
    // write() runs writeBetweenPasses while the layout is locked.
    write(sink);
    if (!sink.finish()) {
        // cancelWriting discards the side file, leaving the target file untouched.
        file.cancelWriting();
        return fail(path, sink.failure());
    }
    // Checked before writing, so that after a failed commit only a copy this save created is
    // removed.
    const bool pictureIsNew = pictureBytes && !std::filesystem::exists(copyPath, error);
    if (pictureBytes && !writeWhole(bytesOf(*pictureBytes), copyPath, &why)) {
        file.cancelWriting();
        return fail(copyPath, why);
    }
    errno = 0;
    // The target is replaced by the side file only here, after every line and the picture are
    // written.
    if (!commitWhole(file)) {
        const std::string reason = writeFailureOf(file, errno);
        if (pictureIsNew) {
            std::filesystem::remove(copyPath, error);
        }
        return fail(path, reason);
    }
    // After a commit, the copy is recorded as the picture's source file, and the picture as read
    // is set to the one in memory.
    if (pictureFromSource) {
        p.sourceImageFile_ = copyPath;
        if (p.sourceImage_) {
            p.sourceImageAsRead_ = p.sourceImage_->qimage();
        }
    }

    // Written only after the pathway file is in place.
    p.neighbourhoods().saveSideFile(cachePath);
    return true;
}

// ---- reading ----

std::unique_ptr<Image> PathwayFileReader::handedPicture(const std::string& file) {
    // A handed picture is used only for the same file. It is taken once: the file is cleared and
    // the pixels are exchanged for a null image, so a second call returns null.
    if (handed.pixels.isNull() || handed.file != file) {
        return nullptr;
    }
    handed.file.clear();
    // Shares the pixels: they are in the image's own layout already.
    return std::make_unique<Image>(std::exchange(handed.pixels, QImage()));
}

bool PathwayFileReader::load(const std::string& path) {
    PathwayLayoutEntity& p = pathway;
    // A progress dialog from 0 to 100 is shown only when there is a window.
    if (window != nullptr) {
        window->createProgressDialog(0, 100, "Loading pathway...");
    }
    // Only a picture decoded by this read is taken over below.
    p.sourceImageFile_.clear();
    TextFileReader reader;
    bool ok = reader.open(path);
    if (!ok) {
        std::fprintf(stderr, "pathway: cannot open %s\n", path.c_str());
    } else {
        // A full load builds the entities as well as reading the data.
        ok = read(reader, true);
    }
    // Closed on success and failure alike.
    reader.close();
    if (ok) {
        trace("load path %s\n", path.c_str());
        if (!p.imageName_.empty()) {
            // The reader decoded the picture already when a region needed it.
            const std::string picture = resolveImage(p.imageName_, directoryOf(path));
            std::unique_ptr<Image> decoded;
            // The picture that read() decoded is reused when it is the same file and still
            // unchanged. Otherwise a handed picture is taken, or null is passed on.
            if (p.sourceImageFile_ == picture && p.pictureUnchanged()) {
                decoded = std::move(p.sourceImage_);
            } else {
                decoded = handedPicture(picture);
            }
            p.setBackground(picture, std::move(decoded));
            // The shape finder is pointed at whatever sourceImage_ holds after setBackground.
            if (p.shapeFinder_) {
                p.shapeFinder_->sourceImage = p.sourceImage_.get();
            }
        }
    } else {
        std::fprintf(stderr, "pathway: %s is not a readable pathway file\n", path.c_str());
    }
    if (window != nullptr) {
        // The dialog is stepped to 100 whatever the outcome.
        window->stepProgress(100);
    }
    return ok;
}

bool PathwayFileReader::read(TextFileReader& reader, bool buildEntities) {
    PathwayLayoutEntity& p = pathway;
    const Vector3 size = p.getSize();
    // Starting at -1 makes the first value always show. A repeated value, which many edges in one
    // percent give, is not sent again.
    int shownProgress = -1;
    auto progress = [&](int value) {
        if (window != nullptr && value != shownProgress) {
            shownProgress = value;
            window->stepProgress(value);
        }
    };
    progress(1);
    // The children are cleared under the layout lock and the known identifiers are forgotten
    // before anything is read.
    p.withLayoutLocked([&] { p.childList().clear(); });
    p.forgetIds();

    // The header by position, blank lines included: an empty text keeps its place.
    std::string header[kHeaderLines];
    for (std::string& line : header) {
        if (!reader.readLine(line)) {
            std::fprintf(stderr, "pathway: %s ends inside its header\n", reader.fileName().c_str());
            return false;
        }
    }
    int at = 0;
    // Each call advances at by one, so the calls below must keep the writer's order line for line.
    auto text = [&]() -> const std::string& { return header[at++]; };
    auto colour = [&](Color4& c) { c = stringToColor4(text()); };
    auto number = [&](double& d) { d = stringToDouble(text()); };
    auto vector = [&](Vector3& v) { v = stringToVector3(text()); };
    p.setName(text());
    // Any nonzero integer counts as true.
    p.hasNetwork_ = stringToInt(text()) != 0;
    p.fromImage_ = stringToInt(text()) != 0;
    colour(p.style().backgroundColor);
    colour(p.style().largeProteinsColor);
    colour(p.style().largeProteinsFontColor);
    colour(p.style().smallProteinsColor);
    colour(p.style().smallProteinsFontColor);
    colour(p.style().largeInteractionsColor);
    colour(p.style().smallInteractionsColor);
    number(p.style().edgeAlpha);
    colour(p.style().explorePlaneColor);
    colour(p.style().explorePlaneProteinsColor);
    colour(p.style().explorePlaneInteractionsColor);
    number(p.style().explorePlaneAlpha);
    colour(p.style().highlightingColor);
    colour(p.style().cellMembraneColor);
    colour(p.style().experimentalProteinsColor);
    colour(p.style().experimentalProteinsFontColor);
    vector(p.style().experimentalProteinSize);
    number(p.style().experimentalLabelFactor);
    vector(p.style().largeProteinSize);
    number(p.style().largeLabelFactor);
    vector(p.style().smallProteinSize);
    number(p.style().smallLabelFactor);
    number(p.style().largeInteractionWidth);
    number(p.style().smallInteractionWidth);
    vector(p.style().reservedVector);
    number(p.style().reservedValue);
    p.creationStamp_ = text();
    p.imageName_ = text();
    p.buildMode_ = text();
    p.dataSourceName_ = text();

    // Proteins and interactions are made from the NODES and EDGES lines only for a pathway with
    // neither a network nor a picture. Otherwise those lines are read and ignored.
    const bool handPlaced = !p.hasNetwork_ && !p.fromImage_;
    // Maps each label to its protein. When labels repeat, the last protein read wins.
    Table<std::string, NodeEntity*> byLabel;
    // The pathway's children are collected aside while they are made, so that
    // each insertion stays cheap; they are put back in insertion order below.
    Array<Entity*> added;
    // Moves what createNode or createEdge just appended into added, under the layout lock.
    auto takeChildren = [&]() {
        p.withLayoutLocked([&] {
            added.insert(added.end(), p.childList().begin(), p.childList().end());
            p.childList().clear();
        });
    };

    // A repeated line - the same protein at the same place, or the same
    // interaction again - is merged into the first: each copy of a protein is
    // expanded into a whole network of its own by the build.
    std::unordered_set<std::string> linesSeen;
    int repeatedNodes = 0;
    int repeatedEdges = 0;

    if (!expect(reader, "NODES")) {
        return false;
    }
    bool ok = readSection(reader, "ENDNODES", [&](const std::string& line) {
        if (!handPlaced) {
            return;
        }
        // The whole line is the key, so the same label at another frame makes a second protein.
        if (!linesSeen.insert(line).second) {
            ++repeatedNodes;
            return;
        }
        // The last tab separates the label from the frame, so a label may hold tabs.
        const std::size_t tab = line.rfind('\t');
        if (tab == std::string::npos) {
            std::fprintf(stderr, "pathway: node line without a frame skipped: %s\n", line.c_str());
            return;
        }
        const std::string label = line.substr(0, tab);
        CoordinateFrame frame = stringToCoordinateFrame(line.substr(tab + 1));
        // Stored fractions are scaled back by the size. z is set to 0.1 whatever was stored.
        frame.translation.x *= size.x;
        frame.translation.y *= size.y;
        frame.translation.z = 0.1f;
        // Hand-placed proteins are all made important.
        NodeEntity* node = p.createNode(frame, label, true);
        takeChildren();
        byLabel[label] = node;
    });
    if (!ok) {
        return false;
    }
    progress(2);

    if (!expect(reader, "CONTROLPOINTS") ||
        !readSection(reader, "ENDCONTROLPOINTS",
                     [&](const std::string& line) { p.addControlPoint(stringToVector3(line)); })) {
        return false;
    }
    progress(3);

    if (!expect(reader, "EDGES")) {
        return false;
    }
    ok = readSection(reader, "ENDEDGES", [&](const std::string& line) {
        if (!handPlaced) {
            return;
        }
        const std::string first = beforeDelimiter(line, "\t");
        const std::string second = afterDelimiter(line, "\t");
        // Both orders are stored, so "B\tA" after "A\tB" counts as repeated. The leading newline
        // keeps these keys apart from node lines, which never hold one.
        if (!linesSeen.insert("\n" + first + "\t" + second).second ||
            !linesSeen.insert("\n" + second + "\t" + first).second) {
            ++repeatedEdges;
            return;
        }
        auto a = byLabel.find(first);
        auto b = byLabel.find(second);
        // An interaction is skipped when either label has no protein.
        if (a == byLabel.end() || b == byLabel.end()) {
            std::fprintf(stderr, "pathway: interaction with an unknown protein skipped: %s\n",
                         line.c_str());
            return;
        }
        p.createEdge(a->second, b->second, true);
        takeChildren();
    });
    if (!ok) {
        return false;
    }
    if (repeatedNodes + repeatedEdges > 0) {
        std::fprintf(stderr,
                     "pathway: %s: %d repeated protein and %d repeated interaction lines merged "
                     "into their first\n",
                     reader.fileName().c_str(), repeatedNodes, repeatedEdges);
    }
    {
        // Ascending depth as always, equal depths in file order, so that the
        // next save writes the sections as they were read.
        std::stable_sort(added.begin(), added.end(), [](const Entity* a, const Entity* b) {
            return a->getGlobalFrame().translation.z < b->getGlobalFrame().translation.z;
        });
        // The sorted list replaces the children in one step, under the lock.
        p.withLayoutLocked([&] { p.childList() = added; });
    }
    progress(4);

    // The free text line sits right after ENDEDGES, even when it is empty.
    if (!reader.readLine(p.noteLine_)) {
        std::fprintf(stderr, "pathway: %s ends before its note line\n", reader.fileName().c_str());
        return false;
    }

    if (!expect(reader, "NODE_TO_ID") ||
        !readSection(reader, "END_NODE_TO_ID",
                     [&](const std::string& line) { p.nodeToIdLines_.push_back(line); })) {
        return false;
    }
    progress(5);

    // The picture is read only when a region needs it.
    const std::string directory = directoryOf(reader.fileName());
    bool imageTried = false;
    // The picture is tried at most once. Later calls return whatever sourceImage_ holds, which may
    // be null.
    auto image = [&]() -> Image* {
        if (!imageTried) {
            imageTried = true;
            if (!p.imageName_.empty()) {
                const std::string file = resolveImage(p.imageName_, directory);
                // A picture handed in for this file is taken before any decoding.
                std::unique_ptr<Image> picture = handedPicture(file);
                bool read = picture != nullptr;
                if (!picture) {
                    picture = std::make_unique<Image>(Image::fromFile(file, &read));
                }
                if (read && !picture->isNull()) {
                    p.sourceImage_ = std::move(picture);
                    p.sourceImageFile_ = file;
                    // The pixels as read are kept so the save can tell whether the picture
                    // changed.
                    p.sourceImageAsRead_ = p.sourceImage_->qimage();
                } else {
                    std::fprintf(stderr, "pathway: cannot read the picture %s\n", file.c_str());
                }
            }
        }
        return p.sourceImage_.get();
    };
    auto makeShapeFinder = [&]() {
        if (p.shapeFinder_) {
            return;
        }
        // The shape finder is made only once, with the pathway's frame and size. Calling image()
        // here may load the picture.
        p.shapeFinder_ = std::make_shared<ShapeFinder>(
            image(), p.getGlobalFrame().translation.x, p.getGlobalFrame().translation.y,
            p.getGlobalFrame().translation.z, size.x, size.y, size.z, window);
        p.shapeFinder_->setPathway(&p);
    };

    if (!expect(reader, "IMPROC")) {
        return false;
    }
    std::string line;
    // The first line after IMPROC is either IMPROCSEL or the stored width.
    if (!nextLine(reader, line)) {
        std::fprintf(stderr, "pathway: %s ends inside IMPROC\n", reader.fileName().c_str());
        return false;
    }
    int storedWidth = 0;
    int storedHeight = 0;
    bool storedSize = false;
    if (line != "IMPROCSEL") {
        std::string heightLine;
        // The width and the height must each be a line of digits only.
        if (!isWholeNumber(line) || !nextLine(reader, heightLine) || !isWholeNumber(heightLine)) {
            std::fprintf(stderr, "pathway: bad image size in %s\n", reader.fileName().c_str());
            return false;
        }
        // Bounded before conversion: a longer digit string would not fit an int.
        auto side = [](const std::string& text) {
            // Nine digits at most stay below 10^9 and fit an int. A longer string, such as
            // "1234567890", becomes maxImageSide and is refused below.
            return text.size() <= 9 ? stringToInt(text) : ImageProcessorSelection::maxImageSide;
        };
        storedWidth = side(line);
        storedHeight = side(heightLine);
        // A side equal to maxImageSide is refused as well.
        if (storedWidth >= ImageProcessorSelection::maxImageSide ||
            storedHeight >= ImageProcessorSelection::maxImageSide) {
            std::fprintf(stderr, "pathway: %s line %ld: image size beyond %d pixels a side\n",
                         reader.fileName().c_str(), reader.lineNumber(),
                         ImageProcessorSelection::maxImageSide);
            return false;
        }
        storedSize = true;
        if (!expect(reader, "IMPROCSEL")) {
            return false;
        }
        // A pathway that had a shape finder gets one back, regions or not.
        makeShapeFinder();
    }
    // Region boxes are checked against the image they were found on; their
    // boxes are then mapped onto the image loaded now, their masks kept.
    auto checkWidth = [&]() {
        // Regions are checked against the stored size when there is one. Otherwise the loaded
        // picture's size is used, or 0 when no picture could be read.
        if (storedSize)
            return storedWidth;
        return image() != nullptr ? image()->width() : 0;
    };
    auto checkHeight = [&]() {
        if (storedSize)
            return storedHeight;
        return image() != nullptr ? image()->height() : 0;
    };
    auto readRegion = [&](const std::string& text) -> std::unique_ptr<ImageProcessorSelection> {
        std::string why;
        // A region that fails to parse is skipped with the reason, and the read goes on.
        auto selection = ImageProcessorSelection::parse(text, checkWidth(), checkHeight(), &why);
        if (!selection) {
            std::fprintf(stderr, "pathway: %s line %ld: image region skipped: %s\n",
                         reader.fileName().c_str(), reader.lineNumber(), why.c_str());
            return nullptr;
        }
        // With a stored size, each box is mapped from the stored size onto the picture loaded now.
        // When there is no picture, 0 by 0 is passed.
        if (storedSize) {
            const Image* picture = image();
            selection->placeOn(storedWidth, storedHeight, picture ? picture->width() : 0,
                               picture ? picture->height() : 0);
        }
        return selection;
    };

    // Keeps each region line's raw text with its region, which the shape finder owns. The
    // interaction table finds its regions by this text.
    Array<std::pair<std::string, ImageProcessorSelection*>> regionLines;
    ok = readSection(reader, "ENDIMPROC", [&](const std::string& text) {
        // Called for every line, but only the first call creates the shape finder.
        makeShapeFinder();
        auto selection = readRegion(text);
        if (!selection) {
            return;
        }
        regionLines.emplace_back(text, selection.get());
        p.shapeFinder_->addSelection(std::move(selection));
    });
    if (!ok) {
        return false;
    }
    progress(6);

    if (!nextLine(reader, line)) {
        std::fprintf(stderr, "pathway: %s ends before its region tables\n",
                     reader.fileName().c_str());
        return false;
    }
    // The writer always writes this table. When some other line is found here, it is passed over
    // and the table is left as it was.
    if (line == "NODESTOSELECTIONS") {
        p.nodeSelections_.clear();
        ok = readSection(reader, "ENDNODESTOSELECTIONS", [&](const std::string& text) {
            // The key runs up to the first "#" and the region text after it.
            const std::size_t hash = text.find('#');
            if (hash == std::string::npos) {
                std::fprintf(stderr, "pathway: protein region line skipped: %s\n", text.c_str());
                return;
            }
            std::shared_ptr<ImageProcessorSelection> selection = readRegion(text.substr(hash + 1));
            if (selection) {
                // Protein regions are kept alive by ownedSelections_. The table holds only their
                // pointers.
                p.ownedSelections_.push_back(selection);
                p.nodeSelections_[text.substr(0, hash)] = selection.get();
            }
        });
        if (!ok) {
            return false;
        }
    }
    progress(7);

    if (!nextLine(reader, line)) {
        std::fprintf(stderr, "pathway: %s ends before its interaction regions\n",
                     reader.fileName().c_str());
        return false;
    }
    if (line == "EDGESTOSELECTIONS") {
        ok = readSection(reader, "ENDEDGESTOSELECTIONS", [&](const std::string& text) {
            const std::size_t hash = text.find('#');
            // An interaction's region must match an IMPROCSEL line exactly. A line with no "#" or
            // no match is skipped.
            const std::string region = hash == std::string::npos ? "" : text.substr(hash + 1);
            auto found = std::find_if(regionLines.begin(), regionLines.end(),
                                      [&](const auto& entry) { return entry.first == region; });
            if (hash == std::string::npos || found == regionLines.end()) {
                std::fprintf(stderr, "pathway: interaction region line skipped: %s\n",
                             text.c_str());
                return;
            }
            // The interaction shares the shape finder's own region and does not get a copy of it.
            p.edgeSelections_[text.substr(0, hash)] = found->second;
        });
        if (!ok) {
            return false;
        }
    }
    progress(8);

    if (p.shapeFinder_) {
        // Rebuilt once, after every region and table has been read.
        p.shapeFinder_->rebuildSelections();
    }
    progress(9);

    if (p.hasNetwork_ && buildEntities) {
        // The graph is read from the line right after the region tables.
        if (!p.graph_->load(reader)) {
            std::fprintf(stderr,
                         "pathway: %s line %ld: the network (the proteins, interactions and "
                         "their properties after the image regions) is cut short or malformed\n",
                         reader.fileName().c_str(), reader.lineNumber());
            return false;
        }
        // The scene build moves the progress from 20 to 80.
        progress(20);
        if (!buildNetworkScene(p, progress)) {
            return false;
        }
        // Regions are applied after the scene, since they look up the proteins and interactions
        // just built. This call may load the picture for the first time.
        buildRegionEntities(p, image());
        progress(90);
        if (p.visual_) {
            // The neighbourhood side file beside the pathway is opened only for a visual pathway.
            p.neighbourhoods().openSideFile(reader.fileName() + ".cache");
            p.cacheNeighbourhoodPositions(p.neighbourhoods().cache());
        }
    }
    return true;
}
