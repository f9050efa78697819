/*
 * Works out where a tag point of an animated mesh sits, from position and rotation keys stored per
 * frame. Each channel is first interpolated between its two frames, then the channels are mixed in
 * queue order with the same running weights MeshMorph uses for vertices, which keeps a tag on the
 * moving surface. Results are stored in the track as well as returned, and the stored ones answer
 * when there are no keys or channels.
 */
#include "engine/morph/TagTrack.h"

namespace
{
Vec3 Lerp(const Vec3& a, const Vec3& b, float t)
{
    return a + (b - a) * t;
}

Matrix RotationWithTranslation(const Quat& r, const Vec3& p)
{
    // Translation goes into the fourth row, because these matrices multiply row vectors.
    Matrix m = MatrixRotationQuaternion(r);
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    m.m[3][3] = 1.0f;
    return m;
}

// The first channel from the front that is not waiting; the front one when all wait.
size_t FirstActive(const AnimatedChannelQueue& channels)
{
    for (size_t k = 0; k < channels.size(); ++k)
        if (!channels[k].waiting)
            return k;
    return 0;
}
} // namespace

// Limits are taken from the position keys but serve the rotation keys too, so both lists need the
// same length. With no keys the result can be -1; callers check for that first.
int TagTrack::Clamp(int frame) const
{
    const int last = static_cast<int>(positionKeys.size()) - 1;
    if (frame > last)
        return last;
    return frame < 0 ? 0 : frame;
}

Vec3 TagTrack::PositionAt(const AnimatedMeshChannel& c) const
{
    return Lerp(positionKeys[Clamp(c.currentFrame)], positionKeys[Clamp(c.nextFrame)], c.fraction);
}

Quat TagTrack::RotationAt(const AnimatedMeshChannel& c) const
{
    return QuatSlerp(rotationKeys[Clamp(c.currentFrame)], rotationKeys[Clamp(c.nextFrame)], c.fraction);
}

void TagTrack::Evaluate(Matrix& out, int frameA, int frameB, float fraction)
{
    if (!positionKeys.empty())
    {
        // A temporary channel lets the single pair share the interpolation used for queues.
        AnimatedMeshChannel c;
        c.currentFrame = frameA;
        c.nextFrame = frameB;
        c.fraction = fraction;
        position = PositionAt(c);
        rotation = RotationAt(c);
        transform = RotationWithTranslation(rotation, position);
    }
    out = transform;
}

void TagTrack::EvaluatePosition(Vec3& out, int frameA, int frameB, float fraction)
{
    if (!positionKeys.empty())
    {
        AnimatedMeshChannel c;
        c.currentFrame = frameA;
        c.nextFrame = frameB;
        c.fraction = fraction;
        // Rotation and transform are not touched here, so they may belong to an earlier pose than
        // position.
        position = PositionAt(c);
    }
    out = position;
}

void TagTrack::GetBlendedTransform(Matrix& out, const AnimatedChannelQueue& channels)
{
    // No channels (a model whose list could not be read) or no keys: the stored frame.
    if (positionKeys.empty() || channels.empty())
    {
        out = transform;
        return;
    }
    const size_t k = channels.size() == 1 ? 0 : FirstActive(channels);
    const AnimatedMeshChannel& first = channels[k];
    if (k + 1 == channels.size())
    {
        Evaluate(out, first.currentFrame, first.nextFrame, first.fraction);
        return;
    }
    Vec3 p = PositionAt(first);
    Quat r = RotationAt(first);
    // w is how far the next channel pulls the result towards itself. With weights 0.5 and 0.5 the
    // second channel is mixed in at 0.5 and the third at 0.25.
    float w = first.weight;
    for (size_t j = k + 1; j < channels.size(); ++j)
    {
        p = p + (PositionAt(channels[j]) - p) * w;
        r = QuatSlerp(r, RotationAt(channels[j]), w);
        w *= channels[j].weight;
    }
    position = p;
    rotation = r;
    transform = RotationWithTranslation(r, p);
    out = transform;
}

void TagTrack::GetBlendedPosition(Vec3& out, const AnimatedChannelQueue& channels)
{
    if (positionKeys.empty() || channels.empty())
    {
        out = position;
        return;
    }
    const size_t k = channels.size() == 1 ? 0 : FirstActive(channels);
    const AnimatedMeshChannel& first = channels[k];
    if (k + 1 == channels.size())
    {
        EvaluatePosition(out, first.currentFrame, first.nextFrame, first.fraction);
        return;
    }
    Vec3 p = PositionAt(first);
    float w = first.weight;
    for (size_t j = k + 1; j < channels.size(); ++j)
    {
        p = p + (PositionAt(channels[j]) - p) * w;
        w *= channels[j].weight;
    }
    position = p;
    out = p;
}
