#pragma once

#include "tools/content/ContentTree.h"

namespace content
{
// One function per area of the sample content; each writes its own files into the tree.
void BuildFontContent(ContentTree& tree);
void BuildTextContent(ContentTree& tree);
void BuildPropContent(ContentTree& tree);
void BuildMonsterContent(ContentTree& tree);
void BuildHeroContent(ContentTree& tree);
void BuildRingContent(ContentTree& tree);
void BuildTownContent(ContentTree& tree);
void BuildSoundContent(ContentTree& tree);
void BuildParticlePictureContent(ContentTree& tree);
void BuildParticleContent(ContentTree& tree);
void BuildTemplateContent(ContentTree& tree);
// Reads the item and spell tables back, so it runs after BuildTemplateContent.
void BuildItemArtContent(ContentTree& tree);
void BuildMenuContent(ContentTree& tree);
void BuildInventoryArtContent(ContentTree& tree);
void BuildHudContent(ContentTree& tree);
void BuildFrontEndContent(ContentTree& tree);
void BuildStoryArtContent(ContentTree& tree);
void BuildSheetArtContent(ContentTree& tree);
void BuildLevelStyleContent(ContentTree& tree);
void BuildLevelArtContent(ContentTree& tree);
void BuildSpellEffectContent(ContentTree& tree);
// Dorn, whom the revival dialog shows.
void BuildDornContent(ContentTree& tree);
// The menus' backdrop scene and its pictures.
void BuildBackdropContent(ContentTree& tree);

// The content builder (and the determinism test) run every module in this order; a new
// module is its declaration above and one entry here.
using ContentModule = void (*)(ContentTree&);
inline constexpr ContentModule kContentModules[] = {
    BuildFontContent,       BuildPropContent,         BuildMonsterContent,
    BuildHeroContent,       BuildRingContent,         BuildTownContent,
    BuildSoundContent,      BuildParticleContent,     BuildParticlePictureContent,
    BuildTextContent,       BuildTemplateContent,     BuildItemArtContent,
    BuildMenuContent,       BuildInventoryArtContent, BuildHudContent,
    BuildLevelStyleContent, BuildLevelArtContent,     BuildSpellEffectContent,
    BuildBackdropContent,   BuildSheetArtContent,     BuildDornContent,
    BuildFrontEndContent,   BuildStoryArtContent,
};

inline void BuildAllContent(ContentTree& tree)
{
    for (const ContentModule module : kContentModules)
        module(tree);
}
} // namespace content
