#pragma once

// A scene marker's settings (the town's, the menus' backdrop's): its data text cut at the separators (line
// feeds, "=" and tabs unless told; "#" starts a comment), read as key, value, key, value; a key without a
// value is dropped.

#include "app/TextFile.h"
#include "data/KeyLines.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<std::string, std::string>> MarkerSettings(const std::string& text,
                                                                       const char* separators = "\n=\t")
{
    TokenQueue tokens;
    SplitString(tokens, text, separators, '#');
    std::vector<std::pair<std::string, std::string>> settings;
    while (tokens.size() >= 2)
    {
        std::string key = std::move(tokens.front());
        tokens.pop_front();
        settings.emplace_back(std::move(key), std::move(tokens.front()));
        tokens.pop_front();
    }
    return settings;
}

// What a SOUND marker loops: its sample (a path refused by the one path rule leaves it empty, noted in the
// log), its audible radius and its volume.
struct SoundMarkerSettings
{
    std::string path;
    float radius = 100.0f;
    int32_t volume = 255;
};

inline SoundMarkerSettings ReadSoundMarker(const std::string& text, const char* separators, DataReadLog* log)
{
    SoundMarkerSettings sound;
    for (const auto& [key, value] : MarkerSettings(text, separators))
    {
        if (key == "PATH")
            sound.path = DataPathValue(key, value, log);
        else if (key == "RADIUS")
            sound.radius = ReadFloat(value);
        else if (key == "VOLUME")
            sound.volume = ReadInt(value);
    }
    return sound;
}
