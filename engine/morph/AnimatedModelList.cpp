// The animated model's reader of its animation list ("animation.dat"): frame ranges of the
// model file, converted from the authored (source) frames the list speaks in to the stored
// frames the mesh holds.
#include "engine/morph/AnimatedModel.h"

#include "engine/mesh/AnimationListText.h"
#include "engine/morph/AnimatedMesh.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr float kDefaultSpeed = 30.0f;

// Numbers are read our own way, not with the skinned reader's conversion: a float goes
// through a double first.

// The leading integer of a field, 0 when there is none; out-of-range values are held at
// the ends of the range rather than wrapping.
int LeadingInt(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float LeadingFloat(const std::string& text)
{
    return static_cast<float>(std::atof(text.c_str()));
}
} // namespace

void AnimatedModel::ConvertFrames(int first, int last, std::uint32_t& storedFirst,
                                  std::uint32_t& storedLast) const
{
    const double r = mesh ? mesh->GetReductionFactor() : 1.0;
    const std::uint32_t frames = mesh ? mesh->GetStoredFrameCount() : 0;
    const std::vector<int>* table =
        mesh && !mesh->GetSourceFrames().empty() ? &mesh->GetSourceFrames() : nullptr;
    const auto stored = [&](int f) -> std::uint32_t
    {
        double position = std::floor(f * r + 0.5);
        if (table)
        {
            const std::uint32_t s = mesh->FindSourceFrame(f);
            position = s + std::floor((static_cast<double>(f) - (*table)[s]) * r + 0.5);
        }
        // Compared unsigned, as the stored frame numbers are: below 0 counts as past the end.
        if (position < 0.0 || position >= static_cast<double>(frames))
            return frames == 0 ? 0 : frames - 1;
        return static_cast<std::uint32_t>(position);
    };
    storedFirst = stored(first);
    storedLast = stored(last);
}

float AnimatedModel::StoredKeyTime(float frame) const
{
    const float r = mesh ? mesh->GetReductionFactor() : 1.0f;
    if (!mesh || mesh->GetSourceFrames().empty())
        return frame * r;
    const double whole = std::isfinite(frame) ? std::clamp<double>(std::trunc(frame), INT_MIN, INT_MAX) : 0.0;
    const std::uint32_t s = mesh->FindSourceFrame(static_cast<int>(whole));
    return static_cast<float>(s) + (frame - static_cast<float>(mesh->GetSourceFrames()[s])) * r;
}

bool AnimatedModel::ReadAnimationList(const std::string& path)
{
    const RefManager::ListedLines& listed = SharedAnimationListLines(cache, path);
    if (!listed.found)
        return false;
    const float r = mesh ? mesh->GetReductionFactor() : 1.0f;
    for (const std::vector<std::string>& tokens : listed.lines)
    {
        if (tokens.size() < 4)
            continue;
        if (tokens[0] == kAnimationKeyMarker)
        {
            // Only an animation on an earlier line can take the key.
            const int index = FindAnimation(tokens[1]);
            if (index > -1)
                animations[static_cast<size_t>(index)]->AddKey(tokens[3],
                                                               StoredKeyTime(LeadingFloat(tokens[2])));
            continue;
        }
        const int first = LeadingInt(tokens[1]);
        const int last = LeadingInt(tokens[2]);
        std::uint32_t storedFirst = 0;
        std::uint32_t storedLast = 0;
        ConvertFrames(first, last, storedFirst, storedLast);
        const auto sourceFrames =
            static_cast<std::uint32_t>(static_cast<std::int64_t>(last) - static_cast<std::int64_t>(first));
        animations.push_back(std::make_unique<AnimationRecord>(tokens[0], sourceFrames, storedFirst,
                                                               storedLast, LeadingFloat(tokens[3]) * r));
    }
    if (animations.empty())
        animations.push_back(std::make_unique<AnimationRecord>("NONE", 0, 0, 0, kDefaultSpeed));
    return true;
}
