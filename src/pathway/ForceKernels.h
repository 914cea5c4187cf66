// The force computations of a layout pass over flat per-protein arrays:
// walls and anchors, the grid cells, edge springs, the cut of forces to moves
// and the repulsion of proteins in neighbouring cells, on vector lanes and
// shared out on the work team, bit for bit as on one thread.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/Table.h"
#include "engine/Vector3.h"

namespace forcekernels {

// Largest displacement of one protein in one pass.
inline constexpr float MAX_STEP = 0.01f;
// Floor of the free distance between two boxes, so repulsion stays finite.
inline constexpr double MIN_GAP = 1e-05;

// The proteins of each grid cell, by index into the node list of the
// pass's snapshot, ascending within a cell. Stored flat: `start` has one
// entry per cell plus one, cell c holds items[start[c] .. start[c+1]).
struct CellGrid {
    int nx = 0;
    int ny = 0;
    // Side of a cell; a multiple of the pathway's cell size when the
    // pathway is so large that its own grid would not fit in memory.
    double side = 0;
    Array<int32_t> start;
    Array<int32_t> items;

    std::span<const int32_t> cell(int x, int y) const {
        const std::size_t c = static_cast<std::size_t>(x) * static_cast<std::size_t>(ny) +
                              static_cast<std::size_t>(y);
        return {items.data() + start[c], items.data() + start[c + 1]};
    }
};

// Where the centre line leaves a box: half of the box's radius table
// (half width, half diagonal, half height, ...) interpolated linearly in the
// angle of the line, which depends only on |dx| and |dy|. Returns the sum of
// the two boxes' radii; (adx, ady) must not both be 0.
double radiusSum(double adx, double ady, double hwA, double hhA, double hdA, double hwB, double hhB,
                 double hdB);

inline int32_t levelOf(int32_t degree) {
    // A protein without interactions counts as level 0, like one of degree 1.
    if (degree <= 0) {
        return 0;
    }
    return static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(degree))) - 1;
}

inline double powInt(double base, int32_t exponent) {
    double result = 1.0;
    double square = base;
    for (uint32_t e = static_cast<uint32_t>(exponent); e != 0; e >>= 1) {
        if (e & 1u) {
            result *= square;
        }
        square *= square;
    }
    return result;
}

// Per-protein inputs and force sums of the repulsion, in cell order.
struct PairArrays {
    const float* x;
    const float* y;
    const float* halfWidth;
    const float* halfHeight;
    const float* halfDiagonal;
    const int32_t* level;
    // (1 + degree weight) to the power of the level: a pair repels with the
    // weight of its lower level.
    const float* weight;
    // Cell of the pathway's own grid, for a merged grid only.
    const int32_t* column;
    const int32_t* row;
    float* fx;
    float* fy;
    // For proteins gathered into entries (several alike proteins at one
    // place), else null: the proteins an entry stands for, and its stack
    // (the proteins at its place), so that entries of one stack are left out.
    const float* count = nullptr;
    const int32_t* stack = nullptr;
};

// The cell grid as the pair loops walk it: `start[x * ny + y]` is the first
// protein of cell (x, y).
struct PairBlocks {
    const int32_t* start;
    int nx;
    int ny;
    bool merged;

    // The first protein of cell (x, y); (x, ny) is where column x + 1 starts.
    std::size_t first(int x, int y) const {
        return static_cast<std::size_t>(
            start[static_cast<std::size_t>(x) * static_cast<std::size_t>(ny) +
                  static_cast<std::size_t>(y)]);
    }
};

// Vector width of the repulsion loop; the arrays of PairArrays hold this
// many far-away proteins past the last one, so a block may run over the end
// of its range.
inline constexpr std::size_t PAIR_LANES = 16;

// Every pair of neighbouring proteins once, as repelVisits meets them, on
// `threads` threads of the work team (0: as many as it has). Each thread
// takes runs of whole cells; the sums are added to the forces afterwards in
// one place, in the order of the cells, so the forces come out bit for bit
// as from one thread.
bool repelAll(const PairArrays& in, const PairBlocks& blocks, float strength, int threads);

// Pairs at one place push apart along a fixed direction chosen from their
// indices, at the strength of the smallest gap; met from both sides, each
// side pushing its own protein.
void pushCoincident(const PairArrays& in, const PairBlocks& blocks, const int32_t* items,
                    double strength, bool stacksDone = false);

// Proteins of one cell at exactly one place form a stack; within a stack,
// proteins alike in every input of the repulsion (box and level) form an
// entry. Gives per protein, in cell order, the first protein of its stack and
// of its entry, and whether any stack holds two proteins; runs of cells are
// shared out among `threads`.
bool findAllStacks(const PairArrays& in, const int32_t* start, std::size_t cellCount,
                   Array<int32_t>& stackOf, Array<int32_t>& entryOf, int threads);

// The snapshot's positions, as the per-protein loops read them.
struct Placement {
    const float* x;
    const float* y;
    const float* z;
    // A protein with a non-finite position takes no part in the pass.
    const uint8_t* active;
};

// What the walls and anchors read, per protein and for the whole pass.
struct WallInputs {
    Placement at;
    // Per protein as fractions of the extents; null without anchors.
    const Vector3* anchors;
    double wallStrength;
    double anchorStrength;
    double width, height, depth;
};

// Walls and anchors start the sums, in loops without branches (an inactive
// protein computes on and is dropped) so that they run on vector lanes.
// Walls push inward from all four sides, also on a protein outside the
// area, whose distance to a wall counts as the smallest one; each pair of
// opposite walls takes one division (the cubes of float positions cannot
// overflow a double, not even multiplied together). The anchor spring pulls
// with the cube of the distance.
void wallsAndAnchors(const WallInputs& in, std::size_t n, double* __restrict fx,
                     double* __restrict fy);

struct CellInputs {
    Placement at;
    double side;
    double columns, rows;
    // Merged cells: the pathway's own column and row shifted right by this.
    int shift;
    int ny;
};

// Each protein's column and row of the pathway's own grid and its cell of
// the merged one (-1 for an inactive protein), on vector lanes: an inactive
// protein's cells come to nothing and are dropped.
void gridCells(const CellInputs& in, std::size_t n, int32_t* __restrict column,
               int32_t* __restrict row, int32_t* __restrict cell);

struct SpringInputs {
    // End indices per edge, -1 for an end outside the snapshot.
    const int32_t* a;
    const int32_t* b;
    Placement at;
    double strength;
    float rest;
};

// The pull of each edge on its first end (the second gets the opposite);
// d is not normalised, so the force goes with e^2 |d|. An edge with an end
// outside the snapshot computes on from protein 0 and is dropped later.
void edgePulls(const SpringInputs& in, std::size_t e, double* __restrict pullX,
               double* __restrict pullY);

// Forces to moves in place: times the step, cut to the step limit, NaN where
// the force is not finite. Branch-free, so that the square roots overlap.
void cutToSteps(double* __restrict fx, double* __restrict fy, std::size_t n, double step);

// The repulsion when proteins share places: the vector loop over entries of
// alike proteins at one place, then the pushes within each place in closed
// form; `members` are the proteins in cell order, whose forces are set.
void repelStacked(const PairArrays& members, const PairBlocks& blocks, const CellGrid& cells,
                  const Array<int32_t>& stackOf, const Array<int32_t>& entryOf,
                  const int32_t* items, double strength, int threads);

}  // namespace forcekernels
