#pragma once

#include "platform/core/Math.h"

#include <cstddef>
#include <string>
#include <vector>

// A named polyline: camera paths through backdrop scenes, the arc of a dropped item, a
// character's route. Points are stored relative to the origin, with the running length at
// every point. The path owns its lists; whoever built it (mesh, scene, collision model,
// item, character) deletes it. Queries never fail: an index past the end, an empty path or
// a path of length 0 answer with the origin.
class Path
{
  public:
    Path(const std::string& name, bool closed, const Vec3& origin);

    // The two per-point values are kept for the files that carry them; nothing reads them.
    void AddPoint(const Vec3& point, float first, float second);
    // Adds the closing segment's length once, after the last point, for paths the file marks
    // closed; the closed flag itself comes from the constructor.
    void Close();
    // Empties the points for a rebuilt route; origin, name, data text, flag and bounds stay.
    void Clear();

    Vec3& PointAt(Vec3& out, std::size_t index) const;
    // Along straight segments; the distance wraps around the total length.
    Vec3& PositionAt(Vec3& out, float distance) const;
    // Along a Catmull-Rom curve through the points.
    Vec3& SmoothPositionAt(Vec3& out, float distance) const;
    // Nearest point to the position among those at least minimumDistance along the path.
    // False with fewer than 2 points (nothing written) or when no point qualifies (the
    // outputs then hold the first point, relative to the origin, segment 0, distance 0).
    bool FindNearestPoint(const Vec3& position, Vec3& point, Vec3& offset, int& segment, float& distance,
                          float minimumDistance) const;

    const std::string& Name() const { return name_; }
    const std::string& DataText() const { return dataText_; }
    void SetDataText(const std::string& text) { dataText_ = text; }
    float TotalLength() const { return totalLength_; }
    std::size_t PointCount() const { return points_.size(); }
    bool IsClosed() const { return closed_; }
    const Vec3& Origin() const { return origin_; }
    const Vec3& BoundsMinimum() const { return boundsMinimum_; }
    const Vec3& BoundsMaximum() const { return boundsMaximum_; }
    // Per point, index below PointCount().
    const Vec3& Point(std::size_t index) const { return points_[index]; }
    float CumulativeLength(std::size_t index) const { return cumulativeLengths_[index]; }
    float TurnAngle(std::size_t index) const { return turnAngles_[index]; }
    float FirstValue(std::size_t index) const { return firstValues_[index]; }
    float SecondValue(std::size_t index) const { return secondValues_[index]; }

  private:
    float WrapDistance(float distance) const;

    std::string dataText_;
    float totalLength_ = 0.0f;
    Vec3 origin_;
    std::vector<Vec3> points_;
    std::vector<float> firstValues_;
    std::vector<float> secondValues_;
    std::vector<float> turnAngles_;
    std::vector<float> cumulativeLengths_;
    bool closed_ = false;
    std::string name_;
    Vec3 boundsMinimum_;
    Vec3 boundsMaximum_;
};
