#pragma once

// A named point of a mesh, scene, collision-model or tile-model file: where something is
// placed and which way it faces. The position is kept apart from the rotation; the matrix
// carries no translation.

#include <string>

#include "platform/core/Math.h"

class Marker
{
  public:
    Marker(std::string name, const Vec3& position, const Matrix& transform)
        : name(std::move(name)), position(position), transform(transform)
    {
    }

    std::string dataText;
    std::string name;
    Vec3 position;
    Matrix transform;
};
