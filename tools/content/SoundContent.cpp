// A few interface and item sounds, synthesised: short tones, chirps and noise bursts.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "tools/formats/WavWriter.h"

#include <cmath>
#include <functional>

namespace content
{
namespace
{
constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// A mono sound of the given length; the voice gives the sample (-1..1) at a time.
std::vector<std::int16_t> Synth(double seconds, const std::function<double(double)>& voice)
{
    const auto count = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        // A short fade at both ends keeps the sound from clicking.
        const double fade = std::min({1.0, t / 0.005, (seconds - t) / 0.005});
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(voice(t) * fade, -1.0, 1.0) * 24000.0));
    }
    return samples;
}

double Noise(double t, std::uint32_t seed)
{
    return LatticeNoise(static_cast<int>(t * kRate), 0, seed) * 2.0 - 1.0;
}
} // namespace

void BuildSoundContent(ContentTree& tree)
{
    const auto write = [&tree](const char* name, const std::vector<std::int16_t>& samples)
    { tree.Write(name, formats::WriteWav(samples, kRate, 1)); };
    write("SOUNDS/UI/click.wav",
          Synth(0.04, [](double t) { return std::sin(kTwoPi * 1800 * t) * std::exp(-t * 90); }));
    write("SOUNDS/UI/error.wav",
          Synth(0.3,
                [](double t) { return (std::sin(kTwoPi * 180 * t) > 0 ? 0.5 : -0.5) * std::exp(-t * 6); }));
    write("SOUNDS/UI/levelup.wav", Synth(0.8,
                                         [](double t)
                                         {
                                             const double notes[] = {523.25, 659.25, 783.99, 1046.5};
                                             const int n = std::min(3, static_cast<int>(t / 0.2));
                                             const double local = t - n * 0.2;
                                             return std::sin(kTwoPi * notes[n] * t) * std::exp(-local * 5) *
                                                    0.8;
                                         }));
    write("SOUNDS/ITEMS/gold.wav",
          Synth(0.25,
                [](double t) {
                    return (std::sin(kTwoPi * 2400 * t) + 0.6 * std::sin(kTwoPi * 3700 * t)) * 0.5 *
                           std::exp(-t * 18);
                }));
    write("SOUNDS/BATTLE/miss.wav",
          Synth(0.2, [](double t) { return Noise(t, 3) * std::sin(kTwoPi * 2.5 * t) * 0.7; }));
}
} // namespace content
