#include "engine/scene/Path.h"

#include "app/Geometry.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegreesPerRadian = 57.295827f;
constexpr float kNoCandidate = 99999.0f;
// Beyond this many laps a distance is reduced with fmod first: adding the length to a huge
// distance would not change it and the wrap would never end. Below it the repeated
// addition stays, so ordinary distances land exactly where they always did.
constexpr float kMaximumWrapLaps = 1024.0f;

Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * s3);
}
} // namespace

Path::Path(const std::string& name, bool closed, const Vec3& origin)
    : origin_(origin), closed_(closed), name_(name)
{
}

void Path::AddPoint(const Vec3& point, float first, float second)
{
    const std::size_t n = points_.size();
    if (n == 0)
    {
        boundsMinimum_ = point;
        boundsMaximum_ = point;
    }
    else
    {
        GrowBox(boundsMinimum_, boundsMaximum_, point);
    }
    points_.push_back(point);
    firstValues_.push_back(first);
    secondValues_.push_back(second);
    if (points_.size() < 2)
    {
        cumulativeLengths_.push_back(0.0f);
        turnAngles_.push_back(0.0f);
        totalLength_ = 0.0f;
        return;
    }
    const float length = Vec3Length(point - points_[n - 1]);
    totalLength_ += length;
    cumulativeLengths_.push_back(cumulativeLengths_[n - 1] + length);
    turnAngles_.push_back(0.0f);
    if (points_.size() > 2)
    {
        const Vec3 u0 = Vec3Normalize(points_[n - 1] - points_[n - 2]);
        const Vec3 u1 = Vec3Normalize(point - points_[n - 1]);
        // Rounding can push the dot of two unit vectors just past 1, where acos has no answer.
        const float cosine = std::clamp(Vec3Dot(u0, u1), -1.0f, 1.0f);
        turnAngles_[n - 1] = std::acos(cosine) * kDegreesPerRadian;
    }
}

void Path::Close()
{
    if (points_.empty())
        return;
    Vec3 first;
    Vec3 last;
    PointAt(first, 0);
    PointAt(last, points_.size() - 1);
    totalLength_ += Vec3Length(first - last);
}

void Path::Clear()
{
    totalLength_ = 0.0f;
    points_.clear();
    firstValues_.clear();
    secondValues_.clear();
    turnAngles_.clear();
    cumulativeLengths_.clear();
}

Vec3& Path::PointAt(Vec3& out, std::size_t index) const
{
    out = index < points_.size() ? origin_ + points_[index] : origin_;
    return out;
}

float Path::WrapDistance(float distance) const
{
    if (std::fabs(distance) > totalLength_ * kMaximumWrapLaps)
        distance = std::fmod(distance, totalLength_);
    while (distance < 0.0f)
        distance += totalLength_;
    while (distance > totalLength_)
        distance -= totalLength_;
    return distance;
}

Vec3& Path::PositionAt(Vec3& out, float distance) const
{
    // Nothing to walk along: no points, or every point in one place. Both give the origin,
    // as the smooth query does, instead of wrapping for ever.
    if (points_.empty() || !(totalLength_ > 0.0f))
    {
        out = origin_;
        return out;
    }
    distance = WrapDistance(distance);
    if (distance == totalLength_)
        return PointAt(out, points_.size() - 1);
    if (distance == 0.0f)
        return PointAt(out, 0);
    const std::size_t count = points_.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t j = i + 1 < count ? i + 1 : 0;
        if (distance < cumulativeLengths_[j] || j == 0)
        {
            const Vec3 direction = Vec3Normalize(points_[j] - points_[i]);
            out = origin_ + points_[i] + direction * (distance - cumulativeLengths_[i]);
            return out;
        }
    }
    out = origin_;
    return out;
}

Vec3& Path::SmoothPositionAt(Vec3& out, float distance) const
{
    if (totalLength_ == 0.0f || points_.empty())
    {
        out = origin_;
        return out;
    }
    const std::size_t count = points_.size();
    // One point has no neighbours to curve through (its length is only not 0 when the point
    // is no number or infinite).
    if (count < 2)
        return PointAt(out, 0);
    distance = WrapDistance(distance);
    std::size_t i = 0;
    for (std::size_t k = count; k-- > 0;)
    {
        if (cumulativeLengths_[k] < distance)
        {
            i = k;
            break;
        }
    }
    if (distance == totalLength_)
        return PointAt(out, count - 1);
    if (distance == 0.0f)
        return PointAt(out, 0);

    const long long n = static_cast<long long>(count);
    const auto neighbour = [this, n](long long index) -> std::size_t
    {
        if (closed_)
            index = (index % n + n) % n;
        else
        {
            index = std::clamp(index, 0LL, n - 1);
        }
        return static_cast<std::size_t>(index);
    };
    const long long at = static_cast<long long>(i);
    const std::size_t i0 = neighbour(at - 1);
    const std::size_t i1 = neighbour(at);
    const std::size_t i2 = neighbour(at + 1);
    const std::size_t i3 = neighbour(at + 2);

    float segment = cumulativeLengths_[i2] - cumulativeLengths_[i1];
    if (segment < 0.0f)
        segment += totalLength_;
    if (distance < cumulativeLengths_[i1])
        distance += totalLength_;
    // A segment of length 0 would make the parameter infinite; its start is the answer.
    const float s = segment > 0.0f ? (distance - cumulativeLengths_[i1]) / segment : 0.0f;
    out = origin_ + CatmullRom(points_[i0], points_[i1], points_[i2], points_[i3], s);
    return out;
}

bool Path::FindNearestPoint(const Vec3& position, Vec3& point, Vec3& offset, int& segment, float& distance,
                            float minimumDistance) const
{
    const std::size_t count = points_.size();
    if (count < 2)
        return false;
    if (!closed_ && minimumDistance > totalLength_)
        minimumDistance = totalLength_;
    const Vec3 r = position - origin_;
    const std::size_t segments = closed_ ? count : count - 1;

    point = points_[0];
    offset = r - points_[0];
    segment = 0;
    distance = 0.0f;
    float best = kNoCandidate;
    const auto take = [&](const Vec3& candidate, float along, std::size_t index)
    {
        const float away = Vec3Length(r - candidate);
        if (away < best)
        {
            best = away;
            point = candidate;
            offset = r - candidate;
            segment = static_cast<int>(index);
            distance = along;
        }
    };

    for (std::size_t i = 0; i < segments; ++i)
    {
        const std::size_t j = i + 1 < count ? i + 1 : 0;
        const Vec3& a = points_[i];
        const Vec3& b = points_[j];
        if (best == kNoCandidate && cumulativeLengths_[i] >= minimumDistance)
            take(a, cumulativeLengths_[i], i);

        const Vec3 along = b - a;
        const float length = Vec3Length(along);
        const float endAlong = j == 0 ? totalLength_ : cumulativeLengths_[j];
        if (!(length > 0.0f))
        {
            // A repeated point: its end is its start, so only the end point can qualify.
            if (endAlong >= minimumDistance)
                take(b, endAlong, i);
            continue;
        }
        float t = Vec3Dot(along, r - a) / (length * length);
        // Pushes t just past the minimum distance (or to the segment's end) when the
        // candidate would lie before it.
        const auto raise = [&](float currentAlong)
        {
            t = std::min(t + (minimumDistance - currentAlong + 1.0f) / length, 1.0f);
            return cumulativeLengths_[i] + t * length;
        };
        if (t >= 0.0f && t <= 1.0f)
        {
            float at = cumulativeLengths_[i] + t * length;
            if (at < minimumDistance)
                at = raise(at);
            if (at < minimumDistance)
                continue;
            take(a + along * t, at, i);
        }
        else
        {
            float at = endAlong;
            if (at < minimumDistance)
                at = raise(at);
            if (at < minimumDistance)
                continue;
            take(b, at, i);
        }
    }
    if (best == kNoCandidate)
        return false;
    point += origin_;
    return true;
}
