#pragma once

// A town marker's settings: its data text cut at the separators (line feeds, "=" and tabs unless told; "#"
// starts a comment), read as key, value, key, value; a key without a value is dropped.

#include "app/TextFile.h"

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
