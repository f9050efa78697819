// The interface, item, battle and hero sounds and the narrator's lines, synthesised: short tones, chirps,
// thumps, noise bursts and a buzzing voice.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "app/StringUtils.h"
#include "characters/CharacterTables.h"
#include "tools/formats/OggVorbisWriter.h"
#include "tools/formats/WavWriter.h"

#include <cmath>
#include <functional>
#include <string>

namespace content
{
namespace
{
constexpr int kRate = 22050;
// A voice needs less than the effects' rate, and encodes in half the time.
constexpr int kVoiceRate = 11025;
constexpr double kTwoPi = 6.283185307179586;

// A mono sound of the given length; the voice gives the sample (-1..1) at a time.
std::vector<std::int16_t> Synth(double seconds, const std::function<double(double)>& voice, int rate = kRate)
{
    const auto count = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / rate;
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

double LevelUpChime(double t)
{
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    const int n = std::min(3, static_cast<int>(t / 0.2));
    const double local = t - n * 0.2;
    return std::sin(kTwoPi * notes[n] * t) * std::exp(-local * 5) * 0.8;
}

// A low thump with a little grit: footsteps and blows on flesh.
std::function<double(double)> Thump(double frequency, double decay, std::uint32_t seed)
{
    return [=](double t)
    { return (std::sin(kTwoPi * frequency * t) + 0.4 * Noise(t, seed)) * std::exp(-t * decay); };
}

// Water thrown up: a noise burst over a falling bubble.
std::function<double(double)> Splash(double seconds, double bubble, std::uint32_t seed)
{
    return [=](double t)
    {
        const double swell = std::sin(3.14159265358979 * t / seconds);
        return (Noise(t, seed) * 0.7 + 0.3 * std::sin(kTwoPi * bubble * (1.0 - t / seconds) * t)) * swell;
    };
}

// A buzzing voice for the narrator: one period of harmonics under two vowel peaks, read at a gliding pitch
// and spoken in syllables.
std::vector<std::int16_t> NarratorVoice(std::string_view stem, int n)
{
    const double seconds = 0.5 + 0.06 * static_cast<double>(stem.size()) + 0.05 * n;
    const double pitch = 105.0 + 12.0 * (n % 3);
    const double low = 500.0 + 40.0 * static_cast<double>(stem.size() % 7);
    const double high = 1100.0 + 90.0 * static_cast<double>(stem.front() % 5);
    constexpr int kPeriod = 512;
    std::vector<double> period(kPeriod);
    for (int k = 1; k <= 10; ++k)
    {
        const double a = (pitch * k - low) / 250.0;
        const double b = (pitch * k - high) / 350.0;
        const double weight = std::exp(-a * a) + 0.6 * std::exp(-b * b) + 0.05;
        for (int i = 0; i < kPeriod; ++i)
            period[i] += weight * std::sin(kTwoPi * k * i / kPeriod);
    }
    double phase = 0.0;
    return Synth(
        seconds,
        [&](double t)
        {
            phase += pitch * (1.0 + 0.15 * std::sin(kTwoPi * 0.7 * t)) / kVoiceRate;
            phase -= std::floor(phase);
            const double syllables = 0.55 + 0.45 * std::sin(kTwoPi * 4.0 * t);
            return period[static_cast<std::size_t>(phase * kPeriod) % kPeriod] * syllables * 0.25;
        },
        kVoiceRate);
}
} // namespace

void BuildSoundContent(ContentTree& tree)
{
    const auto write = [&tree](std::string_view name, const std::vector<std::int16_t>& samples)
    { tree.Write(name, formats::WriteWav(samples, kRate, 1)); };
    write("SOUNDS/UI/click.wav",
          Synth(0.04, [](double t) { return std::sin(kTwoPi * 1800 * t) * std::exp(-t * 90); }));
    write("SOUNDS/UI/error.wav",
          Synth(0.3,
                [](double t) { return (std::sin(kTwoPi * 180 * t) > 0 ? 0.5 : -0.5) * std::exp(-t * 6); }));
    // Not enough mana: a falling, fading hum.
    write(
        "SOUNDS/UI/lowmana.wav",
        Synth(0.4, [](double t) { return std::sin(kTwoPi * (420 - 300 * t) * t) * std::exp(-t * 5) * 0.6; }));
    write("SOUNDS/UI/levelup.wav", Synth(0.8, LevelUpChime));
    write("SOUNDS/FX/levelup.wav", Synth(0.8, LevelUpChime));
    // A catch or a reward: two quick bright notes, a fifth apart.
    write("SOUNDS/UI/reward.wav", Synth(0.35,
                                        [](double t)
                                        {
                                            const double f = t < 0.12 ? 880.0 : 1318.5;
                                            const double local = t < 0.12 ? t : t - 0.12;
                                            return std::sin(kTwoPi * f * t) * std::exp(-local * 9) * 0.6;
                                        }));
    write("SOUNDS/ITEMS/gold.wav",
          Synth(0.25,
                [](double t) {
                    return (std::sin(kTwoPi * 2400 * t) + 0.6 * std::sin(kTwoPi * 3700 * t)) * 0.5 *
                           std::exp(-t * 18);
                }));
    // A quest taken or a service done: a rising three-note call.
    write("SOUNDS/UI/quest.wav", Synth(0.45,
                                       [](double t)
                                       {
                                           const double f = t < 0.15 ? 659.3 : (t < 0.3 ? 784.0 : 1046.5);
                                           const double local = std::fmod(t, 0.15);
                                           return std::sin(kTwoPi * f * t) * std::exp(-local * 7) * 0.55;
                                       }));
    // The anvil: a struck bar ringing out, and the dull knock of a blow that failed.
    write("SOUNDS/ITEMS/anvil.wav", Synth(0.9,
                                          [](double t)
                                          {
                                              return (std::sin(kTwoPi * 1250 * t) +
                                                      0.5 * std::sin(kTwoPi * 3370 * t) +
                                                      0.4 * Noise(t, 11) * std::exp(-t * 60)) *
                                                     0.45 * std::exp(-t * 4);
                                          }));
    write("SOUNDS/ITEMS/anvilfail.wav",
          Synth(0.4, [](double t)
                { return (std::sin(kTwoPi * 140 * t) + 0.6 * Noise(t, 12)) * 0.5 * std::exp(-t * 14); }));
    write("SOUNDS/BATTLE/miss.wav",
          Synth(0.2, [](double t) { return Noise(t, 3) * std::sin(kTwoPi * 2.5 * t) * 0.7; }));

    // What every creature can sound: a failed spell, a block, a critical hit.
    write("SOUNDS/SPELLS/fail.wav", Synth(0.35,
                                          [](double t)
                                          {
                                              const double f = 400.0 - 700.0 * t;
                                              return (std::sin(kTwoPi * f * t) > 0 ? 0.4 : -0.4) *
                                                     std::exp(-t * 4);
                                          }));
    // The hum of an open town portal, a whole number of cycles of each tone so that it loops without a click.
    write("SOUNDS/SPELLS/portalloop.wav",
          Synth(1.0,
                [](double t)
                {
                    const double swell = 0.75 + 0.25 * std::sin(kTwoPi * 2 * t);
                    return (0.3 * std::sin(kTwoPi * 110 * t) + 0.15 * std::sin(kTwoPi * 165 * t)) * swell;
                }));
    write("SOUNDS/BATTLE/block.wav",
          Synth(0.25,
                [](double t)
                {
                    const double ring = std::sin(kTwoPi * 1200 * t) + 0.7 * std::sin(kTwoPi * 1870 * t) +
                                        0.5 * std::sin(kTwoPi * 2650 * t);
                    return (ring * 0.35 + 0.5 * Noise(t, 11) * std::exp(-t * 60)) * std::exp(-t * 14);
                }));
    write("SOUNDS/BATTLE/critical.wav", Synth(0.3,
                                              [](double t) {
                                                  return Noise(t, 12) * std::exp(-t * 40) +
                                                         0.8 * std::sin(kTwoPi * 90 * t) * std::exp(-t * 12);
                                              }));

    // The hero's own: fishing, dying, steps and bare-handed blows.
    write("SOUNDS/cast.wav",
          Synth(0.4, [](double t) { return Noise(t, 21) * std::sin(3.14159265358979 * t / 0.4) * 0.6; }));
    write("SOUNDS/castsplash.wav", Synth(0.35, Splash(0.35, 300, 22)));
    write("SOUNDS/pullsplash.wav", Synth(0.5, Splash(0.5, 220, 23)));
    write("SOUNDS/fishsplash.wav", Synth(0.3, Splash(0.3, 420, 24)));
    write("SOUNDS/DEATH/maledeath.wav", Synth(0.9,
                                              [](double t)
                                              {
                                                  const double f = (220.0 - 120.0 * t) *
                                                                   (1.0 + 0.03 * std::sin(kTwoPi * 6 * t));
                                                  const double saw = std::fmod(f * t, 1.0) * 2.0 - 1.0;
                                                  return saw * 0.5 * std::exp(-t * 2.5);
                                              }));
    const double steps[] = {70, 85, 60};
    for (int i = 0; i < 3; ++i)
    {
        const std::string n = IntToString(i + 1);
        write("SOUNDS/step" + n + ".wav", Synth(0.09, Thump(steps[i], 40, 30 + i)));
        write("SOUNDS/BATTLE/woodflesh" + n + ".wav", Synth(0.15, Thump(95 + 15 * i, 25, 40 + i)));
    }

    // The narrator: every line of every event.
    for (const NarratorLine& line : kNarratorLines)
        for (int n = 1; n <= line.count; ++n)
            tree.Write(std::string(kNarratorFolder) + std::string(line.stem) + IntToString(n) + ".ogg",
                       formats::WriteOggVorbis(NarratorVoice(line.stem, n), kVoiceRate));
}
} // namespace content
