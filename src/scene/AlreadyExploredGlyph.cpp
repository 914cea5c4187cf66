// The already-explored bar.
#include "scene/AlreadyExploredGlyph.h"

#include <cstdio>

#include "engine/Matrix3.h"
#include "engine/render/Draw.h"
#include "engine/render/RenderDevice.h"

// A fraction above 1 is only reported on standard output; it is kept as given.
AlreadyExploredGlyph::AlreadyExploredGlyph(double f) : fraction(f) {
    setSize(barWidth, barHeight, 0);
    if (1.0 < fraction) {
        std::printf("\nERROR PERCE\n");
        std::fflush(stdout);
    }
}

CoordinateFrame AlreadyExploredGlyph::barFrame() {
    return CoordinateFrame(Matrix3::fromAxisAngle(Vector3(0, 0, 1), 1.5707964f),
                           Vector3(0.08f, -0.09f, 0));
}

void AlreadyExploredGlyph::render(RenderDevice* rd) {
    if (rd == nullptr) {
        return;
    }
    // The size, which scaling changes with the node the glyph decorates.
    const float w = size.x;
    const float h = size.y;
    // Red covers the fraction of the length from 0 up; e.g. h 0.1 and fraction 0.3 give red over 0
    // to 0.03 and white over 0.03 to 0.1.
    const float filled = static_cast<float>(h * fraction);
    // The pushed state keeps the changed object-to-world matrix from reaching later drawing;
    // popped below.
    rd->pushState();
    // The turn and offset are applied inside the glyph's global frame.
    rd->setObjectToWorldMatrix(globalFrame * barFrame());
    Draw::box(Vector3(-w / 2, 0, 0), Vector3(w / 2, filled, 0), rd, Color4(1, 0, 0, 1),
              Color4(0, 0, 0, 1));
    Draw::box(Vector3(-w / 2, filled, 0), Vector3(w / 2, h, 0), rd, Color4(1, 1, 1, 1),
              Color4(0, 0, 0, 1));
    rd->popState();
}
