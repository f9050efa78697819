/*
 * Finds a model's animation list, splits it into fields and keeps the result in the cache. The
 * functions chain: the model path gives a folder, the folder gives the list path, and that path is
 * both the file read and the cache key.
 */
#include "engine/mesh/AnimationListText.h"

#include "app/FileUtils.h"
#include "app/TextFile.h"

#include <cstdlib>

namespace
{
constexpr const char* kSeparators = ":\n\t\r";
constexpr char kComment = '#';
} // namespace

std::string AnimationModelFolder(const std::string& modelPath, const std::string& modelFolder)
{
    if (!modelFolder.empty())
        return modelFolder;
    const std::size_t cut = modelPath.find_last_of("/\\");
    // The separator stays on, so a file name can be appended directly: "models/wolf/wolf.x" gives
    // "models/wolf/".
    return cut == std::string::npos ? std::string() : modelPath.substr(0, cut + 1);
}

std::string AnimationListPath(const std::string& modelFolder, const std::string& listPath)
{
    return listPath.empty() ? modelFolder + kAnimationListName : listPath;
}

std::string AnimationListFolder(const std::string& listPath)
{
    return GetPathDirectory(listPath);
}

bool ReadAnimationListLines(const std::string& listPath, std::vector<std::vector<std::string>>& lines)
{
    lines.clear();
    if (!FileExists(listPath))
        return false;
    TextFile file;
    if (!file.Open(listPath))
        return false;
    while (!file.AtEnd())
    {
        TokenQueue tokens;
        file.ReadTokens(tokens, kSeparators, kComment);
        if (!tokens.empty())
            lines.emplace_back(tokens.begin(), tokens.end());
    }
    return true;
}

const RefManager::ListedLines& SharedAnimationListLines(RefManager& cache, const std::string& listPath)
{
    if (const RefManager::ListedLines* kept = cache.FindListedLines(listPath))
        return *kept;
    RefManager::ListedLines listed;
    // The outcome is kept even when nothing was found, so a missing list is remembered too.
    listed.found = ReadAnimationListLines(listPath, listed.lines);
    return cache.KeepListedLines(listPath, std::move(listed));
}

float AnimationListNumber(const std::string& field)
{
    // Stops at the first character that does not fit: "12abc" gives 12.
    return std::strtof(field.c_str(), nullptr);
}
