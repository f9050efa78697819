// Writes, with the format writer, the saved game of a hero who has seen the master quest through (he carries
// none any more, so the elder offers him his retirement): he stands on the town's square ten steps south of
// the elder's place with a copper ring in the first cell of his pack to hand on, his terrier beside him. The
// console cannot finish the master quest (its foe is a boss forty depths down), so the runs that retire a
// hero start from this: veteran_save TO.
#include "data/Inventory.h"
#include "tests/support/NewHeroSave.h"
#include "tools/formats/FileOutput.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: veteran_save TO\n");
        return 2;
    }
    formats::SaveGameFile file = NewHeroSave("Tester", 4321, {12.0f, 0.0f, 5.0f});
    file.hero.gold = 500;
    formats::SavedItem& ring = file.hero.items.emplace_back();
    ring.name = ring.fullName = "Copper Ring";
    ring.slot = Slots::kFirstBackpack;
    ring.value = 150;
    ring.identified = 1;
    file.followers.front().position = {16.0f, 0.0f, 3.0f};
    if (!formats::SaveBytes(argv[1], formats::WriteSaveGame(file)))
    {
        std::fprintf(stderr, "veteran_save: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
