#pragma once

#include "platform/core/Math.h"

#include <string>
#include <utility>

// A named point with an orientation, placed by hand in a scene, collision or model file:
// where the hero starts, where the camera stands, where a door leads. Users find markers
// by name; the data text is free text the level reads.
class Marker
{
  public:
    Marker(std::string name, const Vec3& position, const Matrix& matrix)
        : name(std::move(name)), position(position), matrix(matrix)
    {
    }

    std::string name;
    std::string dataText;
    Vec3 position;
    Matrix matrix;
};
