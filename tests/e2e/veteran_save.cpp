// Writes, with the format writer, the saved game of a hero who has seen the master quest through (he carries
// none any more, so the elder offers him his retirement): he stands on the town's square ten steps south of
// the elder's place with a copper ring in the first cell of his pack to hand on, his terrier beside him. The
// console cannot finish the master quest (its foe is a boss forty depths down), so the runs that retire a
// hero start from this: veteran_save TO.
#include "data/Inventory.h"
#include "tools/formats/FileOutput.h"
#include "tools/formats/SaveGameFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: veteran_save TO\n");
        return 2;
    }
    formats::SaveGameFile file;
    formats::SavedCharacter& hero = file.hero;
    hero.templateName = hero.ownTemplateName = "PLAYER";
    hero.name = hero.nameCopy = "Tester";
    hero.isHero = 1;
    hero.headIndex = 0;
    hero.hairIndex = 0;
    hero.gameSeed = 4321;
    hero.position = {12.0f, 0.0f, 5.0f};
    hero.life = 118.0f;
    hero.maxLife = 118;
    hero.stamina = 51.0f;
    hero.maxStamina = 51;
    hero.resistances[7] = 100;
    hero.attributes = {25, 0, 20, 0, 25, 0, 10, 0};
    hero.walkSpeed = 13.0f;
    hero.runSpeed = 22.0f;
    hero.gold = 500;
    formats::SavedItem& ring = hero.items.emplace_back();
    ring.name = ring.fullName = "Copper Ring";
    ring.slot = Slots::kFirstBackpack;
    ring.value = 150;
    ring.identified = 1;
    formats::SavedCharacter& pet = file.followers.emplace_back();
    pet.templateName = pet.ownTemplateName = "Terrier";
    pet.name = pet.nameCopy = "Rex";
    pet.position = {16.0f, 0.0f, 3.0f};
    pet.life = 60.0f;
    pet.maxLife = 60;
    pet.resistances[7] = 100;
    pet.walkSpeed = 12.0f;
    pet.runSpeed = 24.0f;
    if (!formats::SaveBytes(argv[1], formats::WriteSaveGame(file)))
    {
        std::fprintf(stderr, "veteran_save: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
