// The layout pass, its cell grid and the layout thread, with the document's
// start and stop of that thread.
#include "pathway/PathwayLayouter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <mutex>

#include "engine/Clock.h"
#include "engine/CoordinateFrame.h"
#include "engine/WorkTeam.h"
#include "model/ProteinGraph.h"
#include "model/Trace.h"
#include "pathway/PathwayLayoutEntity.h"
#include "scene/EdgeEntity.h"
#include "scene/NodeEntity.h"

using namespace forcekernels;

namespace {

// How many nodes ahead the snapshot and the write-back ask for a node's memory.
constexpr std::size_t PREFETCH_AHEAD = 8;

// Below this many proteins a run is not worth handing out.
constexpr std::size_t kProteinsPerRun = 2048;

}  // namespace

void PathwayLayouter::yieldToDrawing(bool yield) {
    WorkTeam::setCallerYields(yield);
}

PathwayLayouter::PathwayLayouter(PathwayLayoutEntity* owner_)
    : QThread(nullptr), owner(owner_), mutex(owner_->layoutMutex) {}

PathwayLayouter::~PathwayLayouter() {
    // The document's mutex may already be gone here (it is declared after its
    // layouter), so the flag is set without it.
    stopRequested.store(1);
    wait();
}

void PathwayLayouter::requestStop() {
    std::lock_guard<std::mutex> lock(mutex);
    stopRequested.store(1);
}

bool PathwayLayouter::isStopRequested() const {
    std::lock_guard<std::mutex> lock(mutex);
    return stopRequested.load() != 0;
}

void PathwayLayouter::run() {
    for (;;) {
        int32_t stop;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = stopRequested.load();
        }
        if (stop != 0) {
            return;
        }
        layoutPass();
    }
}

double PathwayLayouter::boxGap(const NodeEntity* a, const NodeEntity* b) {
    const Vector3 pa = a->getLocalFrame().translation;
    const Vector3 pb = b->getLocalFrame().translation;
    const double dx = static_cast<double>(pa.x) - pb.x;
    const double dy = static_cast<double>(pa.y) - pb.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) {
        return MIN_GAP;
    }
    const Vector3 sa = a->getSize();
    const Vector3 sb = b->getSize();
    const double hwA = 0.5 * sa.x, hhA = 0.5 * sa.y, hwB = 0.5 * sb.x, hhB = 0.5 * sb.y;
    const double gap =
        length - radiusSum(std::fabs(dx), std::fabs(dy), hwA, hhA, std::sqrt(hwA * hwA + hhA * hhA),
                           hwB, hhB, std::sqrt(hwB * hwB + hhB * hhB));
    return gap >= MIN_GAP ? gap : MIN_GAP;
}

void PathwayLayouter::layoutPass() {
    const double started = systemTime();
    {
        std::lock_guard<std::mutex> lock(mutex);
        takeSnapshotLocked();
    }
    prepareCells();
    trace("prepare Cells time = %f\n", systemTime() - started);

    Array<double> fx, fy;
    computeForces(fx, fy);
    forcesToMoves(fx, fy);
    {
        std::lock_guard<std::mutex> lock(mutex);
        writeBackLocked(fx, fy);
    }
    trace("fast layout time == %f\n", systemTime() - started);
}

void PathwayLayouter::takeSnapshotLocked() {
    const auto& nodes = owner->nodes_;
    const std::size_t n = nodes.size();
    const bool nodesChanged =
        !indicesValid || n != snap.nodes.size() || owner->nodeListVersion_ != snap.nodeListVersion;
    if (nodesChanged) {
        snap.nodeListVersion = owner->nodeListVersion_;
        snap.nodes.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            snap.nodes[i] = nodes[i].get();
        }
    }

    snap.x.resize(n);
    snap.y.resize(n);
    snap.z.resize(n);
    snap.halfWidth.resize(n);
    snap.halfHeight.resize(n);
    snap.active.resize(n);
    shareRange(n, threads, kProteinsPerRun, [this](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (i + PREFETCH_AHEAD < to) {
                snap.nodes[i + PREFETCH_AHEAD]->prefetchPlacement();
            }
            const NodeEntity* node = snap.nodes[i];
            const Vector3 p = node->getLocalFrame().translation;
            const Vector3 size = node->getSize();
            snap.x[i] = p.x;
            snap.y[i] = p.y;
            snap.z[i] = p.z;
            snap.halfWidth[i] = std::isfinite(size.x) ? 0.5f * size.x : 0.0f;
            snap.halfHeight[i] = std::isfinite(size.y) ? 0.5f * size.y : 0.0f;
            snap.active[i] = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        }
    });

    refreshIndicesLocked(nodesChanged);

    snap.initialPositions = owner->initialPositions_;
    snap.controlPoints = owner->controlPoints_;
    snap.forces = owner->forces_;
    const Vector3 extent = owner->getSize();
    snap.width = extent.x;
    snap.height = extent.y;
    snap.depth = extent.z;
}

void PathwayLayouter::refreshIndicesLocked(bool nodesChanged) {
    const std::size_t n = snap.nodes.size();
    if (nodesChanged) {
        nodeIndex.clear();
        nodeIndex.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The first of duplicate entries wins, as a search from the front.
            nodeIndex.emplace(snap.nodes[i], static_cast<int32_t>(i));
        }
        // Degrees by the node's identifier, the first table entry for a node
        // winning; a node without an identifier has none.
        degrees.assign(n, 0);
        Array<uint8_t> known(n, 0);
        if (owner->graph_ != nullptr) {
            for (const auto& [id, node] : owner->nodeTable_) {
                auto found = nodeIndex.find(node);
                if (found != nodeIndex.end() && !known[found->second]) {
                    known[found->second] = 1;
                    degrees[found->second] = owner->graph_->degree(id);
                }
            }
        }
    }

    // An edge's ends never change, so the document's edge version tells
    // whether the end indices still hold; the edges themselves are only
    // visited when they do not.
    const auto& edges = owner->edges_;
    const std::size_t e = edges.size();
    const bool edgesChanged = nodesChanged || !indicesValid || e != snap.edgeA.size() ||
                              owner->edgeListVersion_ != lastEdgeListVersion;
    if (edgesChanged) {
        lastEdgeListVersion = owner->edgeListVersion_;
        snap.edgeA.resize(e);
        snap.edgeB.resize(e);
        for (std::size_t j = 0; j < e; ++j) {
            const EdgeEntity* edge = edges[j].get();
            auto a = nodeIndex.find(edge->nodeA);
            auto b = nodeIndex.find(edge->nodeB);
            snap.edgeA[j] = a != nodeIndex.end() ? a->second : -1;
            snap.edgeB[j] = b != nodeIndex.end() ? b->second : -1;
        }
    }
    indicesValid = true;
}

void PathwayLayouter::prepareCells() {
    const std::size_t n = snap.nodes.size();
    double side = snap.forces.cellSize;
    if (!(side > 0) || !std::isfinite(side)) {
        side = 0.1;
    }
    // The pathway's own grid; a non-positive or absurd extent still gives one
    // cell, and every protein outside the grid goes to the nearest edge cell.
    constexpr double LARGEST = 1 << 30;
    double columns = std::ceil(static_cast<double>(snap.width) / side);
    double rows = std::ceil(static_cast<double>(snap.height) / side);
    columns = columns >= 1 ? std::min(columns, LARGEST) : 1;
    rows = rows >= 1 ? std::min(rows, LARGEST) : 1;

    // A huge pathway shares cells between several of its own; the pair test
    // then keeps to the neighbours of the pathway's own grid, so the result
    // does not change, only the memory is bounded.
    const double limit = std::max(4096.0, 4.0 * static_cast<double>(n));
    double merge = 1;
    while (std::ceil(columns / merge) * std::ceil(rows / merge) > limit) {
        merge *= 2;
    }
    cells.nx = static_cast<int>(std::ceil(columns / merge));
    cells.ny = static_cast<int>(std::ceil(rows / merge));
    cells.side = side * merge;
    const int factor = static_cast<int>(merge);
    // The merge is a power of two, and cells are never negative: a shift
    // divides, on vector lanes too.
    const int shift = std::countr_zero(static_cast<unsigned>(factor));
    cellMerge = factor;

    const std::size_t cellCount =
        static_cast<std::size_t>(cells.nx) * static_cast<std::size_t>(cells.ny);
    cells.start.assign(cellCount + 1, 0);
    fineColumn.resize(n);
    fineRow.resize(n);
    cellOf.resize(n);
    const Placement at{snap.x.data(), snap.y.data(), snap.z.data(), snap.active.data()};
    const CellInputs in{at, side, columns, rows, shift, cells.ny};
    gridCells(in, n, fineColumn.data(), fineRow.data(), cellOf.data());
    for (std::size_t i = 0; i < n; ++i) {
        if (cellOf[i] >= 0) {
            ++cells.start[static_cast<std::size_t>(cellOf[i]) + 1];
        }
    }
    for (std::size_t c = 0; c < cellCount; ++c) {
        cells.start[c + 1] += cells.start[c];
    }
    cells.items.resize(static_cast<std::size_t>(cells.start[cellCount]));
    Array<int32_t> fill(cells.start.begin(), cells.start.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (cellOf[i] >= 0) {
            cells.items[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf[i])]++)] =
                static_cast<int32_t>(i);
        }
    }
}

void PathwayLayouter::computeForces(Array<double>& fx, Array<double>& fy) {
    const std::size_t n = snap.nodes.size();
    fx.resize(n);
    fy.resize(n);
    const double c = 0.01 * snap.forces.repulsiveForce;
    const double s = 1e-05 * snap.forces.springForce;
    const double rest = 0.01 * snap.forces.edgeLength;
    const double width = snap.width, height = snap.height, depth = snap.depth;

    const bool anchored = n > 0 && snap.initialPositions.size() == n;
    const Placement at{snap.x.data(), snap.y.data(), snap.z.data(), snap.active.data()};
    const WallInputs in{at,
                        anchored ? snap.initialPositions.data() : nullptr,
                        3e-05 * c * c,
                        anchored ? 0.25 * (c + s) : 0.0,
                        width,
                        height,
                        depth};
    wallsAndAnchors(in, n, fx.data(), fy.data());

    addRepulsion(fx, fy, c, snap.forces.degreeWeight);

    // Edge springs: the pulls on vector lanes, then added up edge by edge.
    // (Without proteins in the snapshot there is no protein 0 to compute on.)
    const std::size_t e = n > 0 ? snap.edgeA.size() : 0;
    const SpringInputs springs{snap.edgeA.data(), snap.edgeB.data(), at, s,
                               static_cast<float>(rest)};
    Array<double> pullX(e), pullY(e);
    edgePulls(springs, e, pullX.data(), pullY.data());
    const int32_t* __restrict ends = snap.edgeA.data();
    const int32_t* __restrict others = snap.edgeB.data();
    const uint8_t* __restrict active = snap.active.data();
    double* __restrict gx = fx.data();
    double* __restrict gy = fy.data();
    for (std::size_t j = 0; j < e; ++j) {
        const int32_t a = ends[j], b = others[j];
        if (a < 0 || b < 0 || !active[a] || !active[b]) {
            continue;
        }
        gx[a] += pullX[j];
        gy[a] += pullY[j];
        gx[b] -= pullX[j];
        gy[b] -= pullY[j];
    }

    // Control points, within 0.5.
    const double kc = 5e-09 * c * c;
    for (const Vector3& point : snap.controlPoints) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!snap.active[i]) {
                continue;
            }
            const double dx = static_cast<double>(snap.x[i]) - point.x;
            const double dy = static_cast<double>(snap.y[i]) - point.y;
            const double d2 = dx * dx + dy * dy;
            if (!(d2 > 0) || d2 > 0.25) {
                continue;
            }
            const double f = kc / (d2 * d2);
            fx[i] += f * dx;
            fy[i] += f * dy;
        }
    }
}

void PathwayLayouter::addRepulsion(Array<double>& fx, Array<double>& fy, double c,
                                   double degreeWeight) {
    // Gathered in cell order, so the pair loops run over contiguous memory.
    const std::size_t m = cells.items.size();
    const int32_t* items = cells.items.data();
    // Padded with far-away proteins for the vector loop's last blocks.
    const std::size_t padded = m + PAIR_LANES;
    Array<float> px(padded, 1e30f), py(padded, 1e30f), hw(padded, 0.0f), hh(padded, 0.0f),
        hd(padded, 0.0f), weight(padded, 0.0f);
    Array<float> rfx(padded, 0.0f), rfy(padded, 0.0f);
    Array<int32_t> level(padded, 0), column(padded, 0), row(padded, 0);
    float factor[33];
    for (int32_t l = 0; l < 33; ++l) {
        factor[l] = static_cast<float>(powInt(1.0 + degreeWeight, l));
    }
    shareRange(m, threads, kProteinsPerRun, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const auto i = static_cast<std::size_t>(items[k]);
            px[k] = snap.x[i];
            py[k] = snap.y[i];
            hw[k] = snap.halfWidth[i];
            hh[k] = snap.halfHeight[i];
            hd[k] = std::sqrt(hw[k] * hw[k] + hh[k] * hh[k]);
            level[k] = levelOf(degrees[i]);
            weight[k] = factor[level[k]];
            column[k] = fineColumn[i];
            row[k] = fineRow[i];
        }
    });
    // A pair counts twice (met from either side, each meeting pushing both);
    // met once here, it pushes both with twice the force.
    const double strength = 2.0 * c * 1e-05;
    const PairArrays arrays{px.data(),  py.data(),    hw.data(),     hh.data(),
                            hd.data(),  level.data(), weight.data(), column.data(),
                            row.data(), rfx.data(),   rfy.data()};
    const PairBlocks blocks{cells.start.data(), cells.nx, cells.ny, cellMerge > 1};
    const std::size_t cellCount = cells.start.size() - 1;
    stackOf.resize(m);
    entryOf.resize(m);
    if (!findAllStacks(arrays, cells.start.data(), cellCount, stackOf, entryOf, threads)) {
        if (repelAll(arrays, blocks, static_cast<float>(strength), threads)) {
            pushCoincident(arrays, blocks, items, strength);
        }
    } else {
        repelStacked(arrays, blocks, cells, stackOf, entryOf, items, strength, threads);
    }
    for (std::size_t k = 0; k < m; ++k) {
        const auto i = static_cast<std::size_t>(items[k]);
        fx[i] += rfx[k];
        fy[i] += rfy[k];
    }
}

void PathwayLayouter::forcesToMoves(Array<double>& fx, Array<double>& fy) const {
    cutToSteps(fx.data(), fy.data(), fx.size(), step);
}

void PathwayLayouter::writeBackLocked(const Array<double>& fx, const Array<double>& fy) {
    const Entity* inner = owner->edgeContainer_.get();
    const auto& nodes = owner->nodes_;
    const bool same =
        nodes.size() == snap.nodes.size() && owner->nodeListVersion_ == snap.nodeListVersion;
    // Each node moves on its own (its frames, its content): shared out while
    // this thread holds the mutex for all of them.
    const std::function<void(std::size_t, std::size_t)> move = [&](std::size_t from,
                                                                   std::size_t to) {
        for (std::size_t j = from; j < to; ++j) {
            if (j + PREFETCH_AHEAD < to) {
                nodes[j + PREFETCH_AHEAD]->prefetchMove();
            }
            NodeEntity* node = nodes[j].get();
            std::size_t i = j;
            if (!same) {
                // Nodes created since the snapshot are not moved, removed ones are
                // not in the list any more.
                auto found = nodeIndex.find(node);
                if (found == nodeIndex.end()) {
                    continue;
                }
                i = static_cast<std::size_t>(found->second);
            }
            // Proteins held directly by the pathway push but never move.
            if (node->getParent() != inner || inner == nullptr || !snap.active[i]) {
                continue;
            }
            const double dx = fx[i], dy = fy[i];
            if (std::isnan(dx)) {
                continue;
            }
            const Vector3 at = node->getLocalFrame().translation;
            node->moveInParent(
                Vector3(at.x + static_cast<float>(dx), at.y + static_cast<float>(dy), at.z));
        }
    };
    shareRange(nodes.size(), threads, kProteinsPerRun, move);
}

void PathwayLayoutEntity::stopLayouter() {
    if (layouter_ == nullptr) {
        return;
    }
    layouter_->requestStop();
    layouter_->wait();
    // Taking the mutex once more orders the thread's last write-back before
    // whatever the caller reads next, in a way race checkers can see too
    // (the thread library's wait is invisible to them).
    std::lock_guard<std::mutex> lock(layoutMutex);
}

void PathwayLayoutEntity::startLayouter() {
    if (layouter_ != nullptr) {
        stopLayouter();
        layouter_.reset();
    }
    layouter_ = std::make_unique<PathwayLayouter>(this);
    layouter_->step = 1.0;
    layouter_->start(QThread::InheritPriority);
}
