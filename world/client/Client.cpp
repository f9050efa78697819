/*
 * Owns the services that outlive a level, such as the effect managers, template tables, camera,
 * lighting, shadow targets and common sounds, and finds, names and deletes saved games on disk.
 * The constructor settles the dungeon seed and stores the basic pointers in services; Init must
 * follow, as it loads the rest and adds pointers to them there. The destructor takes it all down
 * by hand, users before the things they point to. The progress screen and the new-game choices
 * pass through here as well.
 */
#include "world/client/Client.h"

#include "app/FileUtils.h"
#include "app/Material.h"
#include "app/ProgressScreen.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundEmitterList.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "data/SpellDatabase.h"
#include "data/TemplateManifest.h"
#include "data/TipDatabase.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SceneLight.h"
#include "engine/render/SceneLighting.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/media/SoundLibrary.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <set>

namespace
{
constexpr const char* kSaveFolder = "SAVE\\";
constexpr const char* kSaveExtension = "DSG";

template <class T> void ReleaseTextureRef(RefManager* cache, T*& material)
{
    if (material && cache)
        cache->ReleaseTexture(IdOf(material));
    // Cleared even without a cache, so a second call finds nothing to release.
    material = nullptr;
}

void ReleaseId(RefManager* cache, ResourceId& id, bool sample)
{
    if (id && cache)
    {
        if (sample)
            cache->ReleaseSample(id);
        else
            cache->ReleaseTexture(id);
    }
    id = 0;
}
} // namespace

uint32_t SystemCalendarClock()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

bool IsSavedGameName(const std::string& name)
{
    // At least one character must stand before the dot and extension, so .DSG alone is refused.
    // FindFreeSaveFileName relies on this length when it cuts off four characters.
    if (name.size() <= 4)
        return false;
    std::string extension = name.substr(name.size() - 3);
    // toupper is undefined for most negative values, which a plain char may hold, hence the cast.
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == kSaveExtension;
}

namespace
{
std::vector<DirectoryEntry> ListSavedGamesIn(const std::string& folder)
{
    std::vector<DirectoryEntry> saves;
    for (DirectoryEntry& entry : ListDirectory(folder))
        if (!entry.isDirectory && IsSavedGameName(entry.name))
            saves.push_back(std::move(entry));
    return saves;
}

// The number a saved game's name begins with, as the C library reads it, but held at the largest int
// instead of overflowing on a long run of digits.
int SaveNumber(const std::string& stem)
{
    // Reading stops where the digits end: 12abc gives 12. A name that begins with no number gives
    // 0 and so takes up number 0.
    const long long number = std::strtoll(stem.c_str(), nullptr, 10);
    return static_cast<int>(
        std::clamp<long long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

std::vector<DirectoryEntry> ListSavedGames()
{
    return ListSavedGamesIn(GetExeDirectory() + kSaveFolder);
}

std::string SavedGamePath(const std::string& name)
{
    return std::string(kSaveFolder) + name;
}

std::string FindFreeSaveFileName(const std::string& folder)
{
    std::set<int> used;
    for (const DirectoryEntry& entry : ListSavedGamesIn(folder))
        used.insert(SaveNumber(entry.name.substr(0, entry.name.size() - 4)));
    // Takes the lowest gap: with 0, 1 and 3 in use the result is 2.DSG.
    int free = 0;
    while (used.count(free) != 0)
        ++free;
    return std::to_string(free) + "." + kSaveExtension;
}

std::string FindFreeSavePath()
{
    const std::string folder = GetExeDirectory() + kSaveFolder;
    // The folder is made before it is listed, so a first save finds it in place. The returned path
    // leaves out the program's directory.
    CreateDirectoryChain(folder);
    return SavedGamePath(FindFreeSaveFileName(folder));
}

bool DeleteSavedGame(const std::string& name)
{
    // The name check runs first, so a name without the save extension gives false and no file is
    // removed.
    return IsSavedGameName(name) && RemoveFileExactly(GetExeDirectory() + kSaveFolder, name);
}

Client::Client(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
               ProgressScreen* loadingScreen, SoundManager* soundManager, GameUiServices& ui,
               CalendarClock clock)
    : stateQueue(stateQueue), settings(settings), resources(resources), soundManager(soundManager), ui(ui),
      loadingScreen(loadingScreen), clock(clock ? clock : SystemCalendarClock), device_(device)
{
    if (settings)
    {
        // Zero in the settings means no seed has been chosen. The clock then supplies one, and
        // writing it back makes a later Client with these settings use the same dungeon seed.
        const int32_t seed = settings->GetInt(IntSetting::DungeonSeed);
        if (seed != 0)
            gameSeed = static_cast<uint32_t>(seed);
        else
        {
            // The parameter hides the member here and may be null; this->clock holds the fallback.
            gameSeed = this->clock();
            settings->SetInt(IntSetting::DungeonSeed, static_cast<int>(gameSeed));
        }
    }
    blurTarget =
        std::make_unique<RenderTarget>(device, resources, settings, "", "", kBlurTargetSize, kBlurFactor);
    // Init adds the remaining pointers once their objects exist.
    services.device = device;
    services.cache = resources;
    services.settings = settings;
    services.sound = &GetSoundLibrary();
}

void Client::Init(GraphicsDevice* device)
{
    device_ = device;
    const std::string exe = GetExeDirectory();
    // The order matters below: the monster and spell tables take the particle manager, and the
    // spell table also takes the sound emitters, so these must exist first.
    particles =
        std::make_unique<ParticleManager>(device, resources, settings, exe + "PARTICLES\\particles.dat");
    glows = std::make_unique<GlowManager>(device, resources, settings, exe + "PARTICLES\\glows.dat");
    soundEmitters = std::make_unique<SoundEmitterList>(resources);
    names = std::make_unique<NameGenerator>("NAMES");
    questTexts = std::make_unique<QuestTextTable>("QUESTS\\quests.dat");
    manifest = std::make_unique<TemplateManifest>(exe + "TEMPLATES\\manifest.dat");
    monsterTemplates = std::make_unique<MonsterTemplateSet>(particles.get(), exe + "MONSTERS\\monsters.dat");
    itemTemplates = std::make_unique<ItemDatabase>(exe + "ITEMS\\items.dat");
    spellTemplates = std::make_unique<SpellDatabase>(device, resources, settings, particles.get(),
                                                     soundEmitters.get(), exe + "SPELLS\\spells.dat");
    lighting = std::make_unique<SceneLighting>(settings);
    lighting->SetAmbient(0.25f, 0.25f, 0.25f);
    lighting->SetSpecular(0.5f, 0.5f, 0.5f);
    lighting->AddLight(new SceneLight("SUN", 2, 0.0f, Vec3{0.0f, 0.0f, 0.0f}, Vec3{-0.2f, -0.5f, 0.4f},
                                      Vec3{1.5f, 1.5f, 1.5f}));
    camera = std::make_unique<Camera>(settings);
    // The interface was handed over at construction.
    if (resources)
    {
        blackTexture = resources->AddColorKeyedTexture(device, "IMAGES//black.png", true, kDefaultColorKey,
                                                       false, false);
        whiteTexture = resources->AddColorKeyedTexture(device, "IMAGES//white.png", true, kDefaultColorKey,
                                                       false, false);
    }
    // A negative setting counts as 0. The second target has half the side, so 1024 gives 1024 and
    // 512.
    const int32_t side = settings ? settings->GetInt(IntSetting::ShadowResolution) : 0;
    shadowTarget = MakeShadowTarget(device, static_cast<uint32_t>(std::max(side, 0)));
    shadowTargetHalf = MakeShadowTarget(device, static_cast<uint32_t>(std::max(side, 0) / 2));
    tips = std::make_unique<TipDatabase>("TIPS\\tips.dat");
    if (resources)
    {
        goldSound = resources->AddSample("SOUNDS/ITEMS/gold.wav", false);
        errorSound = resources->AddSample("SOUNDS/UI/error.wav", false);
        rewardSound = resources->AddSample("SOUNDS/UI/reward.wav", false);
        questSound = resources->AddSample("SOUNDS/UI/quest.wav", false);
        anvilSound = resources->AddSample("SOUNDS/ITEMS/anvil.wav", false);
        anvilFailSound = resources->AddSample("SOUNDS/ITEMS/anvilfail.wav", false);
    }

    // These are borrowed pointers into objects the Client owns, so they hold good until the
    // destructor resets them.
    services.particles = particles.get();
    services.glows = glows.get();
    services.soundEmitters = soundEmitters.get();
    services.questTexts = questTexts.get();
    services.monsterTemplates = monsterTemplates.get();
    services.itemTemplates = itemTemplates.get();
    services.spellTemplates = spellTemplates.get();
    services.names = names.get();
    services.tips = tips.get();
    ui.SetEffectManagers(particles.get(), glows.get());
}

Client::~Client()
{
    // The interface lets go of the managers, ending its own glows in them, while they still stand.
    if (particles || glows)
        ui.SetEffectManagers(nullptr, nullptr);
    // The level goes first: its characters, items and spell instances point into the tables and hold
    // emitters of the services below.
    level.reset();
    hero = nullptr;
    ReleaseDungeonArt();
    choices.masterQuest.reset();
    heirloom.reset();
    tips.reset();
    questTexts.reset();
    manifest.reset();
    monsterTemplates.reset();
    itemTemplates.reset();
    spellTemplates.reset();
    ReleaseId(resources, blackTexture, false);
    ReleaseId(resources, whiteTexture, false);
    ReleaseTextureRef(resources, shadowTarget);
    ReleaseTextureRef(resources, shadowTargetHalf);
    // The list holds addresses, so ReleaseId zeroes the members themselves.
    for (ResourceId* sample :
         {&goldSound, &errorSound, &rewardSound, &questSound, &anvilSound, &anvilFailSound})
        ReleaseId(resources, *sample, true);
    blurTarget.reset();
    camera.reset();
    names.reset();
    if (soundEmitters)
        soundEmitters->Clear();
    soundEmitters.reset();
    // The particle manager goes after the monster and spell tables that were given its pointer.
    particles.reset();
    glows.reset();
    lighting.reset();
    LogLine("Done Deleting Client");
}

void Client::SetNewGameDescriptor(const Quest& quest)
{
    // Keeps a copy, so the caller's quest may go; an earlier descriptor is destroyed.
    choices.masterQuest = std::make_unique<Quest>(quest);
}

void Client::SetSavePath(const std::string& path)
{
    choices.savePath = path;
}

Material* Client::MakeShadowTarget(GraphicsDevice* device, uint32_t side)
{
    if (!resources)
        return nullptr;
    // The cache hands out the material, and ReleaseTextureRef gives it back; the result is null
    // when the cache yields none.
    Material* material = FromId<Material>(resources->AddMaterial(device, "", "", "", "", "", true, true));
    if (material)
        material->CreateRenderTarget(device, side, 0);
    return material;
}

void Client::ResizeShadowTargets(GraphicsDevice* device)
{
    if (!settings)
        return;
    const uint32_t side = static_cast<uint32_t>(std::max(settings->GetInt(IntSetting::ShadowResolution), 0));
    for (auto [target, wanted] : {std::pair{&shadowTarget, side}, std::pair{&shadowTargetHalf, side / 2}})
    {
        // A target that was never made is not created here, and one already at the wanted width is
        // kept.
        if (!*target || (*target)->renderTargetWidth == wanted)
            continue;
        // The old reference is given up before the new target is requested, and the pointer
        // becomes null, so a failed creation leaves null and not the old material.
        ReleaseTextureRef(resources, *target);
        resources->PurgeAll();
        *target = MakeShadowTarget(device, wanted);
    }
}

void Client::ShowProgress(GraphicsDevice* device, float percent)
{
    if (!loadingScreen)
        return;
    // Stored before rendering, so the frame drawn here already has the new value.
    loadingScreen->progress = percent;
    loadingScreen->Render(device, true);
}
