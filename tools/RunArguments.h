#pragma once

// The command line the headless programs share: "--seed N", "--seconds S" (0 to 3600) and
// "--content FOLDER", each optional, in any order. False for anything else, a value out of range or no
// content folder.

#include <cstdlib>
#include <cstring>
#include <string>

inline bool ReadRunArguments(int argc, char** argv, unsigned& seed, float& seconds, std::string& content)
{
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seed") == 0 && hasValue)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue)
            seconds = std::strtof(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--content") == 0 && hasValue)
            content = argv[++i];
        else
            return false;
    }
    return seconds >= 0.0f && seconds <= 3600.0f && !content.empty();
}
