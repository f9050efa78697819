#pragma once

#include "data/EngineItemModel.h"

class GlowManager;
class GraphicsDevice;
class ItemDatabase;
class MonsterTemplateSet;
class NameGenerator;
class ParticleLookup;
class QuestTextTable;
class RefManager;
class Settings;
class SoundEmitterList;
class SoundLibrary;
class SpellDatabase;
class TipDatabase;

// The services of one running game, handed by reference to everything it makes: items, characters and the
// level keep a reference to the bundle, never copies of its members, so the owner may fill in what is made
// later (the databases once they are read) and everything sees it. The owner keeps the bundle alive longer
// than anything it was handed to; nothing in it is owned by the bundle.
// A member left null is a service the game runs without: no cache loads nothing, no particles attach none,
// and without a device the icons and labels items make draw nothing.
struct GameServices
{
    GraphicsDevice* device = nullptr;
    RefManager* cache = nullptr;
    Settings* settings = nullptr;
    ParticleLookup* particles = nullptr;
    GlowManager* glows = nullptr;
    SoundEmitterList* soundEmitters = nullptr;
    // The sound library the characters set line and channel volumes on (the narrator's ducking, a louder
    // greeting); without one those volumes stay as they are.
    SoundLibrary* sound = nullptr;

    // What items make their models and collision meshes with.
    ItemModelFactory* itemModels = &EngineItemModels();

    const QuestTextTable* questTexts = nullptr;
    const MonsterTemplateSet* monsterTemplates = nullptr;
    const ItemDatabase* itemTemplates = nullptr;
    const SpellDatabase* spellTemplates = nullptr;
    const NameGenerator* names = nullptr;
    TipDatabase* tips = nullptr;
};
