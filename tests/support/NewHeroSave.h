#pragma once

// A new hero and his terrier as the game saves them when he first enters the town, for the tests and e2e
// helpers that write a save by hand with the format writer (a save the game itself would not reach soon
// enough, or one to spoil). Header only: the e2e helpers link the format writer and nothing of the tests.
#include "tools/formats/SaveGameFile.h"

#include <cstdint>
#include <string>

inline formats::SaveGameFile NewHeroSave(const std::string& name, std::uint32_t gameSeed,
                                         formats::Vec3f position)
{
    formats::SaveGameFile file;
    formats::SavedCharacter& hero = file.hero;
    hero.templateName = hero.ownTemplateName = "PLAYER";
    hero.name = hero.nameCopy = name;
    hero.isHero = 1;
    hero.headIndex = 0;
    hero.hairIndex = 0;
    hero.gameSeed = gameSeed;
    hero.position = position;
    hero.life = 118.0f;
    hero.maxLife = 118;
    hero.stamina = 51.0f;
    hero.maxStamina = 51;
    hero.resistances[7] = 100;
    hero.attributes = {25, 0, 20, 0, 25, 0, 10, 0};
    hero.walkSpeed = 13.0f;
    hero.runSpeed = 22.0f;
    formats::SavedCharacter& pet = file.followers.emplace_back();
    pet.templateName = pet.ownTemplateName = "Terrier";
    pet.name = pet.nameCopy = "Rex";
    pet.life = 60.0f;
    pet.maxLife = 60;
    pet.resistances[7] = 100;
    pet.walkSpeed = 12.0f;
    pet.runSpeed = 24.0f;
    return file;
}
