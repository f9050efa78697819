#pragma once

#include "app/RefManager.h"

#include <string>
#include <vector>

// What the two readers of a model's animation list ("animation.dat") share: where the list
// is, how its lines split into fields, and the key-event marker. The skinned reader
// (SkinnedModel::ReadAnimationList) and the animated-model reader
// (AnimatedModel::ReadAnimationList) each interpret the fields, and read their own numbers.
//
// Lines split at colons, tabs, carriage returns and line feeds (runs count as one, no empty
// field); a space is part of a field; a line starting with "#" is skipped and the rest of
// any other line is cut at its first "#".

inline constexpr const char* kAnimationKeyMarker = "<KEY>";
inline constexpr const char* kAnimationListName = "animation.dat";

// The model path up to and including its last "/" or "\" (whichever is later); "" when it
// has neither. A given folder is kept.
std::string AnimationModelFolder(const std::string& modelPath, const std::string& modelFolder);
// A given list path is kept; an empty one becomes the folder followed by "animation.dat".
std::string AnimationListPath(const std::string& modelFolder, const std::string& listPath);
// The folder clip names are taken relative to: up to and including the last "/", else the
// last "\", else the whole path.
std::string AnimationListFolder(const std::string& listPath);
// The fields of every line that has any; false (and no lines) when the file does not exist.
bool ReadAnimationListLines(const std::string& listPath, std::vector<std::vector<std::string>>& lines);
// The same through the cache: read from disk once per path until the cache's next purge, for every model
// made of it meanwhile.
const RefManager::ListedLines& SharedAnimationListLines(RefManager& cache, const std::string& listPath);
// The skinned reader's number conversion: the leading number as a float, 0 when there is none.
float AnimationListNumber(const std::string& field);
