// The interface, item, battle and hero sounds, the creatures' voices, the narrator's lines, the backdrop's
// fire and wind, Dorn's drone and the title music, synthesised: short tones, chirps, thumps, noise bursts, a
// buzzing voice and a slow tune.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"
#include "tools/content/MonsterFiles.h"

#include "app/StringUtils.h"
#include "characters/CharacterTables.h"
#include "tools/formats/OggVorbisWriter.h"
#include "tools/formats/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// A struck thing ringing out: metal, glass, coins.
std::function<double(double)> Ring(double frequency, double decay, std::uint32_t seed)
{
    return [=](double t)
    {
        return (std::sin(kTwoPi * frequency * t) + 0.5 * std::sin(kTwoPi * 2.71 * frequency * t) +
                0.4 * Noise(t, seed) * std::exp(-t * 80)) *
               0.4 * std::exp(-t * decay);
    };
}

// Air or cloth moved: noise swelling and falling over the sound's length.
std::function<double(double)> Rush(double seconds, double loudness, std::uint32_t seed)
{
    return [=](double t) { return Noise(t, seed) * std::sin(3.14159265358979 * t / seconds) * loudness; };
}

// A creature's throat: a buzz at its pitch, falling by `fall` of it over the sound, with a little grit.
std::function<double(double)> Growl(double seconds, double pitch, double fall, double decay,
                                    std::uint32_t seed)
{
    return [=](double t)
    {
        const double f = pitch * (1.0 - fall * t / seconds) * (1.0 + 0.04 * std::sin(kTwoPi * 7 * t));
        const double saw = std::fmod(f * t, 1.0) * 2.0 - 1.0;
        return (saw * 0.45 + 0.2 * Noise(t, seed)) * std::exp(-t * decay) * std::min(1.0, t / 0.02);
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

// A fire's crackle to loop: a soft roar of smoothed noise with pops scattered through it. The roar's noise
// repeats with the loop, so the seam is not heard.
std::vector<std::int16_t> FireCrackle(double seconds)
{
    const auto count = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> samples(count);
    double low = 0.0;
    double pop = 0.0;
    double popDecay = 0.0;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < count; ++i)
        {
            const double n = LatticeNoise(static_cast<int>(i), 1, 51) * 2.0 - 1.0;
            low += (n - low) * 0.04;
            const double chance = LatticeNoise(static_cast<int>(i), 2, 52);
            if (chance > 0.99965)
            {
                pop = 0.5 + 0.5 * LatticeNoise(static_cast<int>(i), 3, 53);
                popDecay = 0.92 + 0.05 * LatticeNoise(static_cast<int>(i), 4, 54);
            }
            const double crackle = pop * n;
            pop *= popDecay;
            // The first pass only settles the filter, so the loop starts where it ends.
            if (pass == 1)
                samples[i] = static_cast<std::int16_t>(
                    std::lround(std::clamp(low * 2.2 + crackle * 0.8, -1.0, 1.0) * 20000.0));
        }
    return samples;
}

// Wind over a hilltop: noise through a filter whose opening swells and falls twice a loop.
std::vector<std::int16_t> Wind(double seconds)
{
    const auto count = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> samples(count);
    double band = 0.0;
    double low = 0.0;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < count; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            const double swell = 0.55 + 0.45 * std::sin(kTwoPi * 2.0 * t / seconds);
            const double n = LatticeNoise(static_cast<int>(i), 5, 57) * 2.0 - 1.0;
            low += (n - low) * (0.01 + 0.03 * swell);
            band += (low - band) * 0.2;
            if (pass == 1)
                samples[i] = static_cast<std::int16_t>(
                    std::lround(std::clamp(band * 6.0 * swell, -1.0, 1.0) * 18000.0));
        }
    return samples;
}

// Dorn's presence to loop under the revival: a low drone of three slowly beating voices over a breath of
// filtered noise that swells twice a loop. Every voice fits a whole number of periods in the loop and the
// noise's filter is settled by a first pass, so the seam is not heard.
std::vector<std::int16_t> DornDrone(double seconds)
{
    const auto count = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> samples(count);
    double low = 0.0;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < count; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            const double n = LatticeNoise(static_cast<int>(i), 6, 61) * 2.0 - 1.0;
            low += (n - low) * 0.015;
            if (pass == 0)
                continue;
            const double swell = 0.6 + 0.4 * std::sin(kTwoPi * 2.0 * t / seconds);
            const double drone =
                0.5 * std::sin(kTwoPi * 55.0 * t) + 0.3 * std::sin(kTwoPi * 82.5 * t) +
                0.2 * std::sin(kTwoPi * 110.25 * t) * (0.5 + 0.5 * std::sin(kTwoPi * t / seconds));
            samples[i] = static_cast<std::int16_t>(
                std::lround(std::clamp(drone * 0.55 + low * 4.0 * swell, -1.0, 1.0) * 16000.0));
        }
    return samples;
}

// The title tune, in D minor at 80 beats a minute: a pad on i - VI - III - VII, two bars each, a plucked
// arpeggio in eighths over it and a bell melody, with a soft echo. 32 beats loop back to the start.
std::vector<std::int16_t> TitleMusic()
{
    constexpr double kBeat = 0.75;
    constexpr int kBeats = 32;
    const double seconds = kBeat * kBeats;
    const auto note = [](int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); };
    // Chord roots from A4 in semitones: D3, Bb2, F3, C3, with the minor or major third.
    struct Chord
    {
        int root;
        int third;
    };
    const Chord chords[4] = {{-19, 3}, {-23, 4}, {-16, 4}, {-21, 4}};
    // Melody notes (semitones from A4) and their length in beats, 32 beats in all.
    const std::pair<int, double> melody[] = {{0, 2},  {-4, 1}, {-2, 1}, {0, 4},  {5, 2},
                                             {3, 1},  {1, 1},  {0, 4},  {3, 2},  {0, 1},
                                             {-4, 1}, {-2, 4}, {-5, 2}, {-2, 2}, {0, 4}};
    const auto count = static_cast<std::size_t>(seconds * kRate);
    std::vector<double> mix(count, 0.0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const int bar = static_cast<int>(t / (kBeat * 8)) % 4;
        const Chord& chord = chords[bar];
        const double inChord = std::fmod(t, kBeat * 8);
        const double swell = std::min(1.0, inChord / 1.5) * std::min(1.0, (kBeat * 8 - inChord) / 0.4);
        double pad = 0.0;
        for (const int step : {0, chord.third, 7, 12})
        {
            const double f = note(chord.root + step);
            pad += std::sin(kTwoPi * f * t) + 0.3 * std::sin(kTwoPi * 2.003 * f * t);
        }
        mix[i] += pad * 0.06 * swell;
        // The arpeggio: root, fifth, octave, tenth and back, an octave up.
        const int arpeggio[8] = {0, 7, 12, 12 + chord.third, 19, 12 + chord.third, 12, 7};
        const double eighth = kBeat / 2;
        const int k = static_cast<int>(inChord / eighth) % 8;
        const double local = std::fmod(inChord, eighth);
        const double fa = note(chord.root + 12 + arpeggio[k]);
        mix[i] += (std::sin(kTwoPi * fa * local) + 0.25 * std::sin(kTwoPi * 3 * fa * local)) * 0.11 *
                  std::exp(-local * 6.0) * std::min(1.0, local / 0.004);
    }
    double start = 0.0;
    for (const auto& [semitones, beats] : melody)
    {
        const double length = beats * kBeat;
        const double f = note(semitones);
        const auto first = static_cast<std::size_t>(start * kRate);
        const auto last = std::min(count, static_cast<std::size_t>((start + length) * kRate));
        for (std::size_t i = first; i < last; ++i)
        {
            const double local = static_cast<double>(i - first) / kRate;
            const double envelope =
                std::min(1.0, local / 0.01) * std::exp(-local * 1.3) * std::min(1.0, (length - local) / 0.05);
            mix[i] += (std::sin(kTwoPi * f * local) +
                       0.35 * std::sin(kTwoPi * 2.76 * f * local) * std::exp(-local * 4.0)) *
                      0.2 * envelope;
        }
        start += length;
    }
    // The echo wraps round the loop, so the end flows into the beginning.
    const auto delay = static_cast<std::size_t>(kBeat * 0.75 * kRate);
    std::vector<double> echoed = mix;
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < count; ++i)
            echoed[i] = mix[i] + 0.35 * echoed[(i + count - delay) % count];
    double peak = 0.0;
    for (const double v : echoed)
        peak = std::max(peak, std::fabs(v));
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(echoed[i] / std::max(peak, 1e-9) * 0.8 * 32767.0));
    return samples;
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
    // A trapped chest or weapon going off: three blasts of falling rumble, two hisses of gas, a sword's moan.
    for (int i = 1; i <= 3; ++i)
        write("SOUNDS/FX/explode" + IntToString(i) + ".wav",
              Synth(0.9,
                    [i](double t)
                    {
                        return (0.8 * Noise(t, 4100u + static_cast<std::uint32_t>(i)) +
                                0.5 * std::sin(kTwoPi * (70.0 + 12.0 * i) * (1.0 - 0.4 * t) * t)) *
                               std::exp(-t * (5.0 + i));
                    }));
    for (int i = 1; i <= 2; ++i)
        write("SOUNDS/FX/poison" + IntToString(i) + ".wav",
              Synth(0.7,
                    [i](double t)
                    {
                        return Noise(t, 4200u + static_cast<std::uint32_t>(i)) * 0.5 *
                               std::min(1.0, t * 12.0) * std::exp(-t * (3.0 + i));
                    }));
    write("SOUNDS/FX/cursedsword.wav",
          Synth(1.0,
                [](double t)
                {
                    return (std::sin(kTwoPi * 110.0 * t) + 0.5 * std::sin(kTwoPi * 116.5 * t)) * 0.5 *
                           std::sin(kTwoPi * 0.5 * t);
                }));
    // A point spent: a short rising pluck.
    write("SOUNDS/UI/givepoint.wav",
          Synth(0.18,
                [](double t) { return std::sin(kTwoPi * (660 + 900 * t) * t) * std::exp(-t * 16) * 0.7; }));
    // Two soft low beats, the second weaker: what the hero hears when life runs low.
    write("SOUNDS/UI/heartbeat.wav",
          Synth(0.5,
                [](double t)
                {
                    const double second = t < 0.18 ? 0.0 : t - 0.18;
                    return std::sin(kTwoPi * 55.0 * t) *
                           (std::exp(-t * 28.0) + 0.7 * std::exp(-second * 24.0) * (t >= 0.18 ? 1.0 : 0.0));
                }));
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

    // Blows, steps and swings every creature and weapon shares; what the items, the level's objects and the
    // spells sound.
    write("SOUNDS/hit_flesh.wav", Synth(0.2, Thump(90, 22, 60)));
    write("SOUNDS/step_soft.wav", Synth(0.08, Thump(55, 45, 61)));
    write("SOUNDS/whoosh.wav", Synth(0.25, Rush(0.25, 0.6, 62)));
    write("SOUNDS/swing1.wav", Synth(0.22, Rush(0.22, 0.7, 63)));
    write("SOUNDS/swing2.wav", Synth(0.28, Rush(0.28, 0.7, 64)));
    write("SOUNDS/take_metal.wav", Synth(0.3, Ring(1900, 12, 65)));
    write("SOUNDS/drop_metal.wav", Synth(0.4, Ring(1500, 10, 66)));
    write("SOUNDS/land_metal.wav", Synth(0.4, Ring(1100, 11, 67)));
    write("SOUNDS/take_glass.wav", Synth(0.3, Ring(3200, 16, 68)));
    write("SOUNDS/coins.wav", Synth(0.3, Ring(2600, 14, 69)));
    write("SOUNDS/coins_land.wav", Synth(0.3, Ring(3900, 20, 70)));
    write("SOUNDS/take_cloth.wav", Synth(0.15, Rush(0.15, 0.4, 71)));
    write("SOUNDS/drop_cloth.wav", Synth(0.18, Rush(0.18, 0.45, 72)));
    write("SOUNDS/scroll_read.wav", Synth(0.4, Rush(0.4, 0.35, 73)));
    write("SOUNDS/drink.wav", Synth(0.6,
                                    [](double t) {
                                        return std::sin(kTwoPi * (300 + 150 * std::sin(kTwoPi * 9 * t)) * t) *
                                               0.4 * (1.0 - t / 0.6);
                                    }));
    write("SOUNDS/barrel_break.wav",
          Synth(0.45, [](double t)
                { return Noise(t, 74) * 0.7 * std::exp(-t * 9) + Thump(120, 15, 75)(t) * 0.5; }));
    // A lid's hinge creaking up.
    write("SOUNDS/chest_open.wav",
          Synth(0.6,
                [](double t) { return std::sin(kTwoPi * (180 + 200 * t) * t) * 0.35 + 0.1 * Noise(t, 76); }));
    // The dungeon's water, a whole loop of its swell.
    write("SOUNDS/water_loop.wav", Wind(2.0));
    write("SOUNDS/chant.wav",
          Synth(0.8,
                [](double t)
                {
                    const double swell = std::sin(3.14159265358979 * t / 0.8);
                    return (std::sin(kTwoPi * 196 * t) + 0.6 * std::sin(kTwoPi * 294 * t)) * 0.3 * swell;
                }));
    // Each sphere's cast rises from its own note; a fizzle falls.
    const std::pair<const char*, double> spheres[] = {{"attack", 520}, {"defense", 330}, {"charm", 660}};
    for (const auto& [sphere, note] : spheres)
        write("SOUNDS/cast_" + std::string(sphere) + ".wav",
              Synth(0.4, [note](double t)
                    { return std::sin(kTwoPi * note * (1.0 + 1.5 * t) * t) * 0.5 * std::exp(-t * 5); }));
    write("SOUNDS/cast_fizzle.wav", Synth(0.35, Growl(0.35, 240, 0.6, 6, 77)));
    write("SOUNDS/smith_greet.wav", Synth(0.7, Growl(0.7, 130, 0.2, 2, 78)));

    // The creatures' voices, each at its own pitch: a grumble, a snarl as it strikes, a dying fall.
    const std::pair<const char*, double> creatures[] = {{"rat", 900},    {"spider", 1400}, {"skeleton", 300},
                                                        {"goblin", 420}, {"wolf", 260},    {"golem", 90},
                                                        {"wraith", 180}, {"mimic", 150}};
    std::uint32_t seed = 80;
    for (const auto& [model, pitch] : creatures)
    {
        write(MonsterSoundPath(model, "idle"), Synth(0.5, Growl(0.5, pitch, 0.1, 3, seed++)));
        write(MonsterSoundPath(model, "attack"), Synth(0.3, Growl(0.3, pitch * 1.3, 0.3, 7, seed++)));
        write(MonsterSoundPath(model, "death"), Synth(0.9, Growl(0.9, pitch, 0.6, 2.5, seed++)));
    }

    // The backdrop's fire and the wind over its hill, and the title music.
    write("SOUNDS/AMBIENT/fire.wav", FireCrackle(3.0));
    write("SOUNDS/AMBIENT/wind.wav", Wind(6.0));
    write("SOUNDS/AMBIENT/dorn.wav", DornDrone(8.0));
    tree.Write("MUSIC/title.ogg", formats::WriteOggVorbis(TitleMusic(), kRate));

    // The narrator: every line of every event.
    for (const NarratorLine& line : kNarratorLines)
        for (int n = 1; n <= line.count; ++n)
            tree.Write(std::string(kNarratorFolder) + std::string(line.stem) + IntToString(n) + ".ogg",
                       formats::WriteOggVorbis(NarratorVoice(line.stem, n), kVoiceRate));
    // The first intro page's reading: phrases of the same voice with breaths between them.
    std::vector<std::int16_t> story;
    for (int phrase = 1; phrase <= 12; ++phrase)
    {
        const std::vector<std::int16_t> spoken = NarratorVoice(phrase % 2 == 0 ? "valley" : "story", phrase);
        story.insert(story.end(), spoken.begin(), spoken.end());
        story.insert(story.end(), static_cast<std::size_t>(kVoiceRate * (phrase % 4 == 0 ? 0.8 : 0.35)), 0);
    }
    tree.Write(std::string(kNarratorFolder) + "intro.ogg", formats::WriteOggVorbis(story, kVoiceRate));
}
} // namespace content
