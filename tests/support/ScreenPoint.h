// The widget pixel at which the scene core's camera shows a world point.
#pragma once

#include <cmath>
#include <utility>

#include "app/App.h"

inline std::pair<int, int> pixelOf(const App& app, const Vector3& world) {
    const Vector3 p = app.camera().coordinateFrame().pointToObjectSpace(world);
    const double w = app.viewport().width(), h = app.viewport().height();
    const double halfHeight = std::tan(app.camera().fieldOfView() / 2);
    const double nx = (p.x / -p.z) / (halfHeight * w / h);
    const double ny = (p.y / -p.z) / halfHeight;
    return {static_cast<int>(std::lround((nx + 1) / 2 * w)),
            static_cast<int>(std::lround((1 - ny) / 2 * h))};
}
