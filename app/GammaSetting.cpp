#include "app/GammaSetting.h"

#include "app/Geometry.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>

namespace
{
// The setting counts down from this to the curve's exponent.
constexpr long long kGammaBase = 331;
} // namespace

void ApplyGammaSetting(GraphicsDevice& device, int gammaSetting)
{
    // A setting beyond the curve's range would give a black screen; the brightest curve is as far as it goes.
    const long long exponent = std::clamp(kGammaBase - gammaSetting, 1LL, kGammaBase);
    GammaRamp ramp;
    BuildGammaRamp(ramp, static_cast<unsigned>(exponent));
    device.SetGammaRamp(GammaFlag::kNoCalibration, ramp);
}
