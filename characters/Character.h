#pragma once

// Every creature of the game: the hero (Player), the pet, monsters, summoned creatures, merchants and quest
// givers (Monster). A character is plain state that the operations of the character code, the level, the
// running game and the interface read and write directly; its fields are grouped below by what they serve.
//
// Ownership: the level that holds a character deletes it; the game object only points at the hero. A
// character owns its models, path, path finder, inventory, sound sets, attacks, effects, quests, master
// quest, visited-level snapshots and name plate. Its target, master, minions, objects and spells are
// references it never deletes. Missing sounds, models and particle names are no errors: the sound stays
// silent, the model absent and the particle -1.

#include "app/CacheList.h"
#include "characters/CharacterTables.h"
#include "data/CharacterServices.h"
#include "data/CharacterTypes.h"
#include "data/EffectTables.h"
#include "data/GameServices.h"
#include "data/ModelAttachments.h"
#include "data/SpellTables.h"
#include "data/TipDatabase.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class Attack;
class GraphicsDevice;
class SceneLighting;
struct BitmapFont;
struct BoundingBox;
struct CharacterRecord;
struct Frustum;
class Inventory;
class Item;
class ItemDatabase;
class ItemEffect;
class Level;
class LevelServices;
class Material;
class ModelInstance;
class MonsterTemplate;
class MonsterTemplateSet;
class NameGenerator;
class Path;
class PathGrid;
class SoundSet;
class SpellTemplate;
class TextLabel;
class UiImage;
class VisitedLevel;
struct Glow;
struct Quest;

inline constexpr int32_t kSpellRowLength = 6;
inline constexpr int32_t kAttachmentPointCount = AttachmentPoints::kCount;
// The places of the part models, after the body.
namespace PartModels
{
inline constexpr int32_t kUpperBody = 0;
inline constexpr int32_t kGloves = 1;
inline constexpr int32_t kArmor = 2;
inline constexpr int32_t kBoots = 3;
inline constexpr int32_t kHead = 4;
inline constexpr int32_t kHair = 5;
inline constexpr int32_t kCount = 6;
} // namespace PartModels

// Told each numbered step of a character's update as it begins; tests watch the order through it.
class UpdateObserver
{
  public:
    virtual ~UpdateObserver() = default;
    virtual void OnUpdateStep(int32_t step) = 0;
};

class Character : public CharacterServices
{
  public:
    // Names, template, transformation and the hero's looks.
    struct Identity
    {
        std::string name = "UNKNOWN";
        // The text of the name plate.
        std::string mimicName;
        // Upper case; the hero is "Human".
        std::string family;
        std::string templateName;
        // The template before a transformation.
        std::string ownTemplateName;
        float transformTimer = 0.0f;
        // 0 normal, 1 "Elite ", 2 "Legendary ".
        int32_t rarity = 0;
        bool isMimic = false;
        bool isBoss = false;
        std::vector<std::string> greetings;
        std::vector<std::string> uniqueIdles;
        // The hero's: 0 male, 1 female, and its head and hair numbers. headIndex is -1 for every other
        // character, which is how the whole game tells the hero (IsHero).
        int32_t gender = 0;
        int32_t headIndex = -1;
        int32_t hairIndex = -1;
        // The hero line's generation (one more per descendant) and the game's difficulty 0-3.
        int32_t generation = 0;
        int32_t difficulty = 1;
    };

    // Where the character is and how it moves: placement, orientation, path following and physics.
    struct Placement
    {
        Matrix world = MatrixRotationY(3.14159265f);
        Vec3 position;
        // The feet: position lowered by collisionRadius.
        Vec3 groundPoint;
        // One unit ahead along the path; the position while not moving.
        Vec3 pathAnchor;
        Vec3 destinationPoint;
        Vec3 boxMin;
        Vec3 boxMax;
        // The rows of world.
        Vec3 right{1.0f, 0.0f, 0.0f};
        Vec3 up{0.0f, 1.0f, 0.0f};
        Vec3 forward{0.0f, 0.0f, 1.0f};
        Vec3 velocity;
        Vec3 knockback;
        float collisionRadius = 1.5f;
        // On walkable ground, or on an item, after the last physics step.
        bool physicsFlag = false;
        bool physicsContact = false;
        // In the level's segment and sphere tests against characters, and in its occupancy grid.
        bool collidable = false;
        bool linked = false;
        bool moving = false;
        bool running = false;
        bool canRun = false;
        bool turning = false;
        bool faceDestination = false;
        float turnRate = 10.0f;
        float walkSpeed = 15.0f;
        float runSpeed = 22.0f;
        std::unique_ptr<Path> path;
        std::unique_ptr<PathGrid> pathGrid;
        // Clocks held at 100 by the timer step.
        float sinceCollisionRepath = 10.0f;
        float sincePathRequest = 10.0f;
        // The least time between two re-plans.
        float repathDelay = 2.0f;
        // Whether each minion was in the grid when its master left it, by the minion's index.
        std::vector<bool> minionWasLinked;
        // Where the block of tiles was taken, so that it is given back on the same tiles.
        Vec3 linkedAt;
        // The columns of the level's two tile grids the path finder reads, made with it.
        std::vector<const uint16_t*> blockedColumns;
        std::vector<const int16_t*> occupancyColumns;
        // Off: the minions are linked and unlinked with their master.
        bool minionsCollide = false;
        // The level whose list holds the character; set and cleared by the level's add and remove calls.
        Level* currentLevel = nullptr;
    };

    // What the AI is doing and what it looks at.
    struct Ai
    {
        // AiStates.
        int32_t aiState = 0;
        Character* target = nullptr;
        // The object to walk to and use or pick up.
        Item* interactionObject = nullptr;
        // Close enough to the hero to be stepped this frame.
        bool active = true;
        float viewRadius = 40.0f;
        float motionRadius = 10.0f;
        float attentionRadius = 48.0f;
        float followRadius = 72.0f;
        // 0 FIGHTER, 1 MAGE, 2 FIGHTERMAGE, 3 DARTER.
        int32_t tactics = 0;
        // The flee threshold.
        float bravery = 1.0f;
        // Clocks held at 100 by the timer step.
        float sinceIdleAnimation = 10.0f;
        float sinceGreeting = 10.0f;
        float sinceWander = 0.0f;
    };

    // Owner and minions, the side and the trade roles.
    struct Party
    {
        Character* master = nullptr;
        std::vector<Character*> minions;
        Alignment alignment = Alignment::Good;
        // The side to return to when the master goes.
        Alignment baseAlignment = Alignment::Good;
        bool isPet = false;
        bool isMerchant = false;
        // MerchantKinds.
        int32_t merchantKind = 0;
        // The stash, or a mimic lying in wait: no creature to the interface and the view-cone search.
        bool isStash = false;
        bool isQuestGiver = false;
    };

    // Level, base statistics, vitals, skills, resistances and the hero's play statistics. The *Saved values
    // hold, while transformed, the own template's value minus the worn template's.
    struct Statistics
    {
        int32_t level = 1;
        int32_t experience = 0;
        int32_t fame = 0;
        int32_t fameRank = 1;
        int32_t statPoints = 0;
        int32_t skillPoints = 0;
        int32_t strength = 16;
        int32_t strengthSaved = 0;
        int32_t dexterity = 16;
        int32_t dexteritySaved = 0;
        int32_t vitality = 16;
        int32_t vitalitySaved = 0;
        int32_t magic = 16;
        int32_t magicSaved = 0;
        float life = 16.0f;
        int32_t maxLife = 16;
        // Life gained per level when a monster is raised.
        int32_t minLife = 0;
        // Stamina ran out; cleared above half.
        bool exhausted = false;
        float stamina = 50.0f;
        // -1: no stamina at all (monsters).
        int32_t maxStamina = 50;
        float mana = 0.0f;
        int32_t maxMana = 0;
        int32_t toHit = 20;
        int32_t toHitSaved = 0;
        int32_t armor = 0;
        int32_t armorSaved = 0;
        // What a kill of this character is worth.
        int32_t experienceValue = 0;
        int32_t fameValue = 0;
        int32_t baseLevel = 1;
        // Sword, club, hammer, axe, spear, staff, polearm, bow, critical strike, spell casting, dual wield,
        // shield, attack magic, defense magic, charm magic.
        std::array<int32_t, kSkillCount> skills{};
        // Per damage type; the UNDEAD entry is 0 for the undead family, 100 for everyone else.
        std::array<int32_t, DamageTypes::kCount> resistances{0, 0, 0, 0, 0, 0, 0, 100};
        // kStatisticNames; only the hero counts them.
        std::array<int32_t, kStatisticCount> statistics{};
    };

    // Attacks, their clocks and what a blow and a death show.
    struct Combat
    {
        // Natural attacks.
        std::vector<std::unique_ptr<Attack>> attacks;
        Attack* currentAttack = nullptr;
        Item* weaponInUse = nullptr;
        float attackTimer = 0.0f;
        float reachBonus = 0.0f;
        // The strike of the current swing is done.
        bool swingFlag = false;
        // Dual wielding: the next swing uses the other hand.
        bool useOffHand = false;
        bool breathFlag = false;
        int32_t deathAnimation = 0;
        // On death the inventory drops at all, and then all of it.
        bool dropsLoot = true;
        bool dropsEverything = true;
        int32_t bloodParticle = -1;
        int32_t hitSparkParticle = -1;
        int32_t dustParticle = -1;
        // Per damage type; -1 for none.
        std::array<int32_t, DamageTypes::kCount> damageTypeParticles{};
        std::array<int32_t, DamageTypes::kCount> damageTypeSparks{};
        // Swing, hit and miss sounds, keyed by the attack animation's index.
        std::unique_ptr<SoundSet> attackSounds;
        std::unique_ptr<SoundSet> strikeSounds;
        std::unique_ptr<SoundSet> missSounds;
    };

    // Timed effects and the per-frame effect totals.
    struct EffectState
    {
        // Added by spells and hits, by activation.
        std::array<std::vector<std::unique_ptr<ItemEffect>>, Activations::kCount> effects;
        // What comes with the template.
        std::array<std::vector<std::unique_ptr<ItemEffect>>, Activations::kCount> templateEffects;
        // Effects and equipment summed per effect type, rebuilt every step.
        std::array<float, EffectTypes::kCount> effectTotals{};
        // A life-draining effect runs.
        bool isPoisoned = false;
        // Seconds a summoned creature still exists; 0 when not summoned.
        float summonTimeLeft = 0.0f;
    };

    // The known spells, one row of six per school, the active one and the cast under way.
    struct SpellSlots
    {
        std::array<std::array<const SpellTemplate*, kSpellRowLength>, kSpellSphereCount> spellSlots{};
        const SpellTemplate* activeSpell = nullptr;
        const SpellTemplate* castSpell = nullptr;
        Item* castItem = nullptr;
        Character* castTarget = nullptr;
        Vec3 castPoint;
        float castTimer = 0.0f;
        bool castReleased = false;
    };

    // The narrator's queue of events and the line under way.
    struct Narrator
    {
        std::deque<int32_t> narratorQueue;
        // Seconds until the next line may start.
        float narratorTimer = 0.0f;
        // The channel of the line the narrator started; -1 when none.
        int32_t narratorChannel = -1;
        int32_t lastNarratorEvent = kNoNarratorEvent;
        // The effects are turned down for a line and still have to come back up.
        bool narratorDucked = false;
    };

    // Models, collision mesh, box, tint, attachment points, attached effects and the name plate.
    struct Visuals
    {
        // The hero's lower body, a monster's MODEL.
        std::unique_ptr<ModelInstance> bodyModel;
        std::unique_ptr<ModelInstance> poleModel;
        std::unique_ptr<ModelInstance> fishModel;
        // upperBodyModel, glovesModel, armorModel, bootsModel, headModel, hairModel (PartModels).
        std::array<std::unique_ptr<ModelInstance>, PartModels::kCount> partModels;
        ResourceId collisionMeshId = 0;
        ResourceId ringMeshId = 0;
        // The alignment whose ring is loaded.
        int32_t ringKind = -1;
        std::unique_ptr<BoundingBox> bounds;
        Matrix renderWorld = MatrixIdentity();
        Vec3 tint{1.0f, 1.0f, 1.0f};
        Vec3 targetTint{1.0f, 1.0f, 1.0f};
        bool drawnThisFrame = false;
        bool highlighted = false;
        float scale = 1.0f;
        float verticalOffset = 0.0f;
        ResourceId materialOverride = 0;
        float animationSpeed = 1.0f;
        // The animation follows the movement speed.
        bool matchSpeed = false;
        // The tag index of each attachment point, -1 for none, and its transform this frame.
        std::array<int32_t, kAttachmentPointCount> attachBones{-1, -1, -1, -1, -1, -1, -1, -1, -1};
        std::array<Matrix, kAttachmentPointCount> attachMatrices{};
        // Tags whose names begin with MOUTH or EYE.
        std::vector<int32_t> mouthTags;
        AttachedEffects attached;
        std::unique_ptr<TextLabel> nameLabel;
        std::unique_ptr<UiImage> nameBackdrop;
    };

    // The light a character carries.
    struct Light
    {
        ResourceId lightTexture = 0;
        bool hasLight = false;
        // 0 flickers at random; otherwise it pulses evenly.
        int32_t lightPulse = 0;
        float lightRadius = 0.0f;
        float lightCurrentRadius = 0.0f;
        float lightFlickerAngle = 0.0f;
        // Radians in [0, 2 pi).
        float lightPhase = 0.0f;
    };

    // The line and the bite of the fishing hero.
    struct Fishing
    {
        bool fishBiting = false;
        bool fishHooked = false;
        float biteTime = 0.0f;
        float biteSpeed = 0.0f;
    };

    // Quests, snapshots of left levels, the town portal and the pet's trip.
    struct Journey
    {
        // At most three.
        std::vector<std::unique_ptr<Quest>> quests;
        std::unique_ptr<Quest> masterQuest;
        std::vector<std::unique_ptr<VisitedLevel>> visitedLevels;
        bool portalOpen = false;
        int32_t portalDepth = 0;
        Vec3 portalPosition;
        float townTripTimer = 0.0f;
        // The depth the character was saved in.
        int32_t savedDepth = 0;
    };

    // Construction and destruction, the virtual operations and the small queries (Character.cpp).
    explicit Character(const GameServices& services);
    ~Character() override;
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    // The sixteen virtual operations, in their slot order: the town trip's and the cast's handlers and
    // SetState in Character.cpp, the maxima in CharacterStatistics.cpp, OnAttackedBy in CharacterParty.cpp,
    // Update and UpdateDying in CharacterUpdate.cpp, ActivateObject in CharacterObjects.cpp, the rest in
    // CharacterAi.cpp.
    virtual void Update(const Vec3& referencePoint, float dt, Level& level);
    virtual void Think(float dt, Level& level);
    virtual void UpdateDying(float dt, Level& level);
    virtual void UpdateApproach(float dt, Level& level);
    virtual void UpdateTalk(float dt, Level& level);
    virtual void UpdateUseObject(float dt, Level& level);
    virtual void ActivateObject(float dt, Level& level);
    virtual void UpdateLeavingForTown(float dt, Level& level);
    virtual void UpdateEngage(float dt, Level& level);
    virtual void UpdateCasting(float dt, Level& level);
    virtual void SetState(int32_t state);
    virtual void RecomputeMaxLife();
    virtual void OnAttackedBy(Character* attacker);
    virtual int32_t BaseMaxLife();
    virtual void RecomputeMaxStamina();
    virtual void RecomputeMaxMana();

    bool IsHero() const { return identity.headIndex != -1; }
    bool IsAlive() const override;
    // Casting, waiting for a bite or reeling in.
    bool IsFishing() const;
    bool IsAvailable() const;
    bool IsFleeingPet() const;
    bool CanAct() const;
    bool IsNearInteractionObject() const;
    bool IsNearTarget() const;
    void UpdateAxes();
    void SetName(const std::string& name) { identity.name = name; }
    Vec3 GetPosition() const override { return placement.position; }

    // Stopping on the spot, the choice to run and the path finder's node limit (Character.cpp); the path
    // finder itself is PathGrid.
    void StopMoving();
    void SetRunning(bool flag);
    // Nothing without a path finder. A new path finder starts again at its default limit.
    void SetPathSearchLimit(int32_t limit);

    // Owner, minions, alignment and trade roles (CharacterParty.cpp).
    void SetMaster(Character* newMaster);
    void AddMinion(Character* minion);
    int32_t IndexOfMinion(const Character* character) const;
    void ClearMinions() { party.minions.clear(); }
    Alignment GetAlignment() const override;
    void SetMerchant(bool flag);
    void SetMerchantKind(int32_t kind);
    bool IsMerchant() const override { return party.isMerchant; }
    void AddGold(uint32_t amount);
    // Stops at an empty purse.
    void RemoveGold(uint32_t amount);

    // Spell slots and the active spell (CharacterSpellSlots.cpp). A spell is known by its name: two templates
    // of one name are the same spell.
    int32_t FindFreeSpellSlot(int32_t school) override;
    void LearnSpell(const SpellTemplate* spell, int32_t slot);
    void ClearSpellSlot(int32_t school, int32_t slot);
    bool KnowsSpell(const SpellTemplate* spell) const;
    bool KnowsSpellNamed(const std::string& name) override;
    void SetActiveSpell(const SpellTemplate* spell);
    void SetActiveSpellByName(const std::string& name);
    void EnsureActiveSpell();
    void CycleActiveSpell(int32_t direction);

    // Casting (CharacterCasting.cpp): BeginCast checks the requirements and starts the chant, the animation
    // and the cast timer, or releases at once a spell without cast time; the release, CastSpell, comes at the
    // body's "CAST" key or when the timer runs out and reaches the targets of the spell's kind, paying its
    // mana only on success.
    void BeginCast(Level& level, const SpellTemplate* spell, Item* item, Character* target,
                   const Vec3& point);
    void StartCastAnimation();
    void UpdateCastRelease(Level& level);
    void CastSpell(Level& level);

    // The narrator (CharacterNarrator.cpp); only the hero speaks.
    void Say(int32_t event, bool force);
    void UpdateNarrator(float dt);

    // Derived statistics and requirements (CharacterStatistics.cpp): every value past the base ones follows
    // from them and the effect totals of the last rebuild; only the three maxima are stored.
    float GetEffectTotal(int32_t type) const { return effectState.effectTotals[type]; }
    int32_t GetBaseSkill(int32_t skill) const { return stats.skills[skill]; }
    int32_t GetLife() const;
    int32_t GetMana() const;
    float GetLifeFloat() const { return stats.life; }
    float GetStaminaFloat() const { return stats.stamina; }
    float GetManaFloat() const { return stats.mana; }
    int32_t GetBaseMaxMana() const { return stats.maxMana; }
    int32_t GetBaseStrength() const { return stats.strength; }
    int32_t GetBaseDexterity() const { return stats.dexterity; }
    int32_t GetBaseVitality() const { return stats.vitality; }
    int32_t GetBaseMagic() const { return stats.magic; }
    int32_t GetStrength() const;
    int32_t GetDexterity() const;
    int32_t GetVitality() const;
    int32_t GetMagic() const;
    int32_t GetMaxLife() const;
    int32_t GetMaxStamina() const;
    int32_t GetMaxMana() const;
    // 0 for a skill or damage type out of range.
    int32_t GetSkill(int32_t skill) const;
    int32_t GetResistance(int32_t damageType) const;
    int32_t GetDexterityDefenseBonus() const;
    int32_t GetBaseMaxStamina() const;
    int32_t BaseArmor() const;
    int32_t Armor() const;
    int32_t DefenseRating() const;
    int32_t BaseDefenseRating() const;
    int32_t AttackRating() const;
    int32_t BaseAttackRating() const;
    int32_t GetPetDamageBonus() const;
    // The hero's pet or hireling, not a summoned creature: it grows with the hero.
    bool IsHeroCompanion() const;
    void AdjustLife(float delta);
    void AdjustMana(float delta);
    void AdjustStamina(float delta);
    void SpendSkillPoint(int32_t skill);
    void SpendPointOnStrength();
    void SpendPointOnDexterity();
    void SpendPointOnVitality();
    void SpendPointOnMagic();
    void AddStatistic(int32_t statistic, int32_t amount) override;
    bool MeetsRequirement(int32_t kind, int32_t amount, bool reduce) override;
    // What an item's requirement of the amount asks of this character: less by its PERCENTITEMREQUIREMENTS
    // total, counted up to 75 %.
    int32_t ReducedRequirement(int32_t amount) const;
    // Answers the life gained, 0 when the level is not above the current one.
    int32_t ScaleStatsToLevel(int32_t newLevel) override;

    // Experience, level-ups and fame (CharacterExperience.cpp). `source` is the character the award is for
    // (its position places the text), the character itself when null.
    void AwardExperience(Level& level, Character* source, int32_t amount, bool fromMaster);
    void ApplyLevelUp();
    void AwardFame(Level& level, Character* source, int32_t amount, bool fromMaster);
    void RaiseToLevel(const std::string& name, int32_t targetLevel, bool larger);
    void RaiseToLevelWithRandomName(const NameGenerator& names, int32_t targetLevel, bool larger);

    // Regeneration and running out of breath (CharacterRegeneration.cpp), and the hero's context tips: each
    // shown once per game while SHOWTIPS is on; answers whether it was queued now.
    void RegenerateLife(Level& level, float dt);
    void RegenerateMana(float dt);
    void UpdateStamina(Level& level, float dt);
    bool ShowContextTip(Level& level, TipContext tip);

    // Kill rewards and the killer's finding bonuses on the victim's belongings (CharacterLoot.cpp). The
    // rewards are the one sequence every kind of kill runs, on the killer.
    void DropLoot(Level& level, Character& victim);
    void RewardKill(Level& level, Character& victim);
    // The quality of the magic a kill at the depth brings out, one draw of the game's generator.
    static int32_t RollLootQuality(int32_t depth, int32_t difficulty);

    // Timed effects and their per-frame totals (CharacterEffects.cpp). The list numbers 0 and 1 are
    // `effects` by activation, 2 and 3 `templateEffects`. An effect whose activation is neither PASSIVE nor
    // USAGE is refused: the calls that add answer null and drop it.
    ItemEffect* ApplyEffect(LevelServices& level, std::unique_ptr<ItemEffect> effect, int32_t skill,
                            CharacterServices* source, bool showVisuals) override;
    ItemEffect* AddEffectCopy(LevelServices& level, const ItemEffect& effect, int32_t skill,
                              CharacterServices* source, bool showVisuals);
    ItemEffect* AddTemplateEffect(std::unique_ptr<ItemEffect> effect, int32_t skill,
                                  CharacterServices* source);
    ItemEffect* AddTemplateEffectCopy(const ItemEffect& effect, int32_t skill, CharacterServices* source);
    void ClearEffects();
    void ClearTemplateEffects();
    void ExpireEffects();
    void RemoveEffectsNamed(const std::string& name);
    bool HasEffectNamed(const std::string& name) const;
    bool HasTemplateEffectNamed(const std::string& name) const;
    float SumEffectValues(int32_t type) const;
    void RecomputeEffectTotals();
    // 0 and null out of range.
    int32_t GetEffectCount(int32_t list) const;
    ItemEffect* GetEffectAt(int32_t list, int32_t index) const;
    void Dispel(Level& level);
    // Every minion that was summoned goes at its next step.
    void EndSummonedMinions();
    // The frame's pass over the timed effects (CharacterInstantEffects.cpp): their ages, the poison flag,
    // the knockback they push with, and the action of every instant one. A record the actions delete is not
    // visited after, and none is acted on twice.
    void UpdateEffects(Level& level, float dt);
    void ApplyInstantEffect(Level& level, ItemEffect& effect);

    // The town portal (CharacterPortal.cpp): opened where the character stands in a dungeon, and placed
    // again in the town and at its depth whenever one of them is entered.
    void OpenTownPortal(Level& level);
    void SpawnPortal(Level& level);

    // Visuals (CharacterVisuals.cpp). Models load through the bundle's cache; without a cache or settings
    // none load and the parts stay absent. Building again releases what was built before.
    void BuildVisuals(const std::string& bodyPath, const std::string& upperBodyPath,
                      const std::string& headPath, const std::string& hairPath,
                      const std::string& textureFolder, const std::string& collisionPath,
                      const std::string& animationFolder);
    // The ring, the pole and the fish stay.
    void ReleaseVisuals();
    void BuildAttachmentPoints();
    void UpdateAttachmentMatrices();
    // One tag list over the body, then the upper body, head and hair (each when present); an index past them
    // all answers the character's name, its world matrix and its box's maximum corner.
    Matrix& GetTagTransform(Matrix& out, int32_t tag);
    Vec3& GetTagPosition(Vec3& out, int32_t tag);
    std::string GetTagName(int32_t tag) const;
    std::string GetTagData(int32_t tag) const;
    // The tags the attachment search scans: the body's and those of the first present of upper body, head and
    // hair.
    int32_t GetTagScanCount() const;
    // Whether an equipment place is shown at all (occupied, not a ring, necklace or belt, and with
    // `hideWhileFishing` no weapon or shield in the fishing states), and the attachment point it is placed
    // at, -1 for none.
    bool IsSlotShown(int32_t slot, bool hideWhileFishing) const;
    int32_t SlotDisplayPoint(int32_t slot, bool hideWhileFishing) const;
    // Keep the worn model of that path, replace it, or remove it for an empty path.
    void SetGlovesModel(const std::string& path);
    void SetArmorModel(const std::string& path);
    void SetBootsModel(const std::string& path);
    void ApplyTint();
    // The name plate: `mimicName` over an untextured backdrop, in the interface's font.
    void BuildNameLabel(const Material* fontTexture, const BitmapFont* font);
    bool IsSummoned() const { return effectState.summonTimeLeft > 0.0f; }
    // The ring of the alignment in effect.
    void LoadAlignmentRing();
    // The draws (CharacterRender.cpp). The camera matrix follows each model's own transform; a null frustum
    // culls nothing. Render marks the character drawn this frame and sets renderWorld to its body's
    // placement; the shadow and the ring follow only a drawn character.
    void Render(GraphicsDevice* device, SceneLighting* lighting, const Matrix& camera,
                const Frustum* frustum);
    void RenderShadow(GraphicsDevice* device, const Matrix& shadow, const Frustum* frustum);
    void DrawAlignmentRing(GraphicsDevice* device, SceneLighting* lighting, const Matrix& camera,
                           const Frustum* frustum);
    ModelInstance* UpperBodyModel() const { return visuals.partModels[PartModels::kUpperBody].get(); }
    ModelInstance* GlovesModel() const { return visuals.partModels[PartModels::kGloves].get(); }
    ModelInstance* ArmorModel() const { return visuals.partModels[PartModels::kArmor].get(); }
    ModelInstance* BootsModel() const { return visuals.partModels[PartModels::kBoots].get(); }
    ModelInstance* HeadModel() const { return visuals.partModels[PartModels::kHead].get(); }
    ModelInstance* HairModel() const { return visuals.partModels[PartModels::kHair].get(); }

    // Animation and attached effects (CharacterAnimation.cpp). The controls act on the body, head and hair;
    // the upper body and the worn models copy the body's pose in Animate.
    void PlayAnimation(const std::string& name, bool loop, float speed);
    void BlendAnimation(const std::string& name, bool loop, float blendTime, float speed);
    void QueueAnimation(const std::string& name, bool loop, float blendTime, float speed);
    void BlendAnimationIndex(int32_t index, bool loop, float blendTime, float speed);
    void ClearQueuedAnimations();
    // A random one of the body's animations whose names begin with the prefix, -1 for none.
    int32_t FindAnimationByPrefix(const std::string& prefix) const;
    void AttachModelEffects();
    void ClearParticlesAndGlows();
    // At most one greeting every 3 seconds.
    void PlayGreeting(const Vec3& position);
    // Places the listed glows and emits the listed particles from where the last draw put the character.
    void UpdateAttachedEffects();

    // A monster from its template (CharacterTemplate.cpp), once, on a freshly made character.
    void InitFromTemplate(const MonsterTemplate& source);

    // Taking another template's form and returning (CharacterTransform.cpp). Names compare without regard to
    // case; a name the set does not have changes nothing. The level may be null (a hero being loaded).
    void TransformIfDifferent(Level* level, const MonsterTemplateSet& templates,
                              const std::string& templateNameWanted, float seconds, bool adjustStats);
    void TransformInto(const MonsterTemplateSet& templateSet, const MonsterTemplate& target, bool forward,
                       bool adjustStats);
    // Back to the own template of the level's set, with the dispel flash and sound.
    void RevertTransformation(Level& level);

    // Fishing (CharacterFishing.cpp): the handlers of the three fishing states and the player's two buttons.
    void UpdateFishing(float dt, Level& level);
    void UpdateReelingCatch(float dt, Level& level);
    void UpdateReelingIn(float dt, Level& level);
    void SetHook();
    void StopFishing();

    // The step's activity test and dying (CharacterUpdate.cpp).
    void UpdateActiveFlag(const Vec3& referencePoint);
    void Die(Level& level);

    // The AI's targets and sight (CharacterAi.cpp). A dying or dead character can only clear its target or
    // object. The AI starts afresh in ResetAI: idle, with no target, object or plan.
    void SetTarget(Character* newTarget, bool resetAttackTimer);
    void SetInteractionObject(Item* object);
    void ResetAI();
    void AttackTarget(Character* victim, Level& level);
    bool HasLineOfSight(Level& level) const;
    bool InAttackRange();

    // Attacks (CharacterAttacks.cpp): the choice, the reach, the swing, the clocks and the strike.
    const Item* GetAttackItem() const override;
    void CancelAttack() override;
    bool IsDualWielding() const;
    bool IsAttacking() const;
    bool IsCasting() const;
    void ChooseAttack();
    float AttackReach();
    bool InReach();
    bool StrikeReaches(const Character* victim, const Vec3* point);
    bool TargetWithinQuarterReach();
    void StartAttack();
    void UpdateTimers(float dt, Level& level);
    void UpdateBreathAttack(Level& level);
    void PerformAttack(Level& level);

    // Hit resolution and damage (CharacterHits.cpp), in single precision throughout.
    bool ResolveHit(Level& level, Character* victim);
    void TakeDamage(Level& level, Character* attacker, float amount, bool withConsequences);
    int32_t RollDamage();
    float ApplyDamageModifiers(float damage, int32_t damageType) const;
    bool RollBlock() override;
    int32_t GetMinDamage();
    int32_t GetMaxDamage();
    int32_t GetBaseMinDamage();
    int32_t GetBaseMaxDamage();
    int32_t GetWeaponAddedDamage() const;
    int32_t GetWeaponAddedDamageOfType(int32_t damageType) const;

    // Items as the game data asks for them (CharacterQuests.cpp).
    void OnItemPickedUp(Item& item, LevelServices& level) override;
    // Gives the character an item that is not in the level: a purchase, a reward, a merchant's stock.
    void PickUpItem(std::unique_ptr<Item> item, Level& level);

    // Quests carried (CharacterQuests.cpp): at most three, and the master quest. A quest advances by kills
    // at its depth and by found items, and is paid by the giver's dialog.
    void AddQuest(const Quest& quest);
    // Nothing for an index outside the list.
    void RemoveQuest(int32_t index);
    void ClearQuests();
    void SetMasterQuest(const Quest& quest);
    void ClearMasterQuest();
    bool HasQuestFrom(const std::string& giverName) const;
    void MatchQuestItem(Quest& quest, const Item& item);
    void GrantQuestReward(const Quest& quest, Level& level);
    // Empty without greetings.
    std::string GetRandomGreeting() const;

    // Taking an item that lies in the level (CharacterPickUp.cpp); gold goes to a living master's purse.
    void PickUpFromLevel(Item* item, Level& level);

    // The pet's trip to town to sell what it carries (CharacterTownTrip.cpp): 10 s a depth, 2 minutes at
    // the most.
    static constexpr float kTownTripSecondsPerDepth = 10.0f;
    static constexpr float kLongestTownTrip = 120.0f;
    void SendPetToTown(Level& level);
    void UpdateTownTrip(float dt, Level& level);

    // The answer to the question of the anvil, the shrine or the statue (CharacterTempting.cpp): 33 accepts,
    // any other button declines. The placed item is the one put on the anvil.
    void CompleteObjectActivation(const NameGenerator& names, Level& level, int32_t button, Item* placedItem);

    // Entering and leaving a level (CharacterPlacement.cpp): the position, the drop onto the floor, the block
    // of 5 x 5 tiles around its own that a linked character holds in the occupancy grid (with its minions,
    // unless they collide on their own) and its path finder. The path finder reads the grids of the level it
    // was made in, so it is made again on every entry, before the character plans there; it starts at its
    // default node limit.
    void SetPosition(const Vec3& point);
    void PlaceAt(Level& level);
    void LinkToLevel(Level& level);
    void UnlinkFromLevel(Level& level);
    void CreatePathGrid(Level& level);

    // Walking (CharacterMovement.cpp): planning a path to a point, steering along it every frame, the two
    // speeds (never below 0) and turning. A plan that finds no path leaves the old path and `moving` as they
    // were. Headings are compared wrapped, so a character looking across the +/-180 seam faces what is there.
    float GetWalkSpeed() const;
    float GetRunSpeed() const;
    void MoveTo(Level& level, float x, float z);
    void FollowPath(float dt);
    void TurnTowardPoint(const Vec3& point, float dt);
    // One turning step about y, never past the direction; a direction without a heading turns nothing.
    void TurnTowards(const Vec3& direction, float dt);
    // Within 30 degrees of the character, or of the point when there is none; false when both are null.
    bool IsFacing(const Character* character, const Vec3* point) const;
    bool IsFacingTarget() const;

    // The physics step (CharacterPhysics.cpp): gravity, the sweep through the level (and its creatures and
    // items while walking a path), sliding, landing, the re-plans of a blocked walk and the rescue of a
    // character that fell out of the world. It runs while the character is out of the occupancy grid.
    void UpdatePhysics(float dt, Level& level);

    // The character's side of the level's segment and sphere tests (CharacterCollision.cpp): the collision
    // mesh stands at the ground point, never turned or scaled; false unless the test's box meets `boxMin` to
    // `boxMax`. The points come back in world space.
    bool IntersectSegment(const Vec3& from, const Vec3& to, Vec3& point, Vec3& normal) const;
    bool IntersectSweptSphere(const Vec3& from, const Vec3& to, float radius, Vec3& stopCentre, Vec3& contact,
                              Vec3& normal) const;

    // What the level asks of every character: to count a death for its quests (CharacterQuests.cpp), to
    // forget a character (CharacterEffects.cpp) or an item (CharacterAi.cpp) that left, to end its dying at
    // once (CharacterUpdate.cpp), and the frame's animation (CharacterAnimation.cpp) and light tint
    // (CharacterVisuals.cpp).
    void CountQuestKill(Level& level, Character* victim);
    void ForgetCharacter(const Character* other);
    void ForgetObject(const Item* object);
    void FinishDying(Level& level);
    void Animate(float dt);
    void UpdateLightTint(bool torchLit, float dt, const Vec3& lightPosition, float radius);
    // Empty for a character made from no template.
    const std::string& GetTemplateName() const { return identity.templateName; }

    // The saved form and the snapshots of left levels (CharacterSaving.cpp). FillRecord fills an empty
    // record, the level giving the depth. ApplyRecord lays a record onto a character just built from its
    // template (a Monster) or as a new Player; the level is null when the hero is loaded. StoreVisitedLevel
    // replaces the snapshot of the level's depth (keeping the stamp of its first storing) and then drops one
    // snapshot over the cap of 20 and every expired one. The snapshots are found by depth; an index outside
    // the list removes nothing.
    void FillRecord(CharacterRecord& record, const LevelServices& level) const;
    void ApplyRecord(Level* level, const MonsterTemplateSet& monsterTemplates, const CharacterRecord& record,
                     const ItemDatabase& itemTemplates);
    void StoreVisitedLevel(const Level& level);
    bool HasVisitedLevel(int32_t depth) const;
    VisitedLevel* FindVisitedLevel(int32_t depth) const;
    void RemoveVisitedLevelAt(int32_t index);

    // The services the character was made with: the bundle is the owner's and outlives the character.
    const GameServices& services;
    Identity identity;
    Placement placement;
    Ai ai;
    Party party;
    Statistics stats;
    Combat combat;
    EffectState effectState;
    SpellSlots spells;
    Narrator narrator;
    Visuals visuals;
    Light light;
    Fishing fishing;
    Journey journey;
    // Equipment, belt, backpack and gold.
    std::unique_ptr<Inventory> inventory;
    // Sounds by event (SoundEvents).
    std::unique_ptr<SoundSet> soundBank;
    // The radius of every positional sound the character plays.
    float soundRadius = 32.0f;
    // Seconds of updates so far.
    float age = 0.0f;
    // The level deletes the character instead of updating it.
    bool removeFromLevel = false;
    // Not owned; null in the game.
    UpdateObserver* updateObserver = nullptr;

  protected:
    // The handlers every character runs alike, by the AI state (CharacterAi.cpp); false for a state that
    // has none of them.
    bool RunSharedHandler(float dt, Level& level);
    // An integer setting, or the fallback when the game runs without settings.
    int32_t SettingOr(int id, int32_t fallback) const;
    // The feet and the world box from the position and the collision mesh (CharacterPlacement.cpp).
    void RefreshGroundAndBox();

  private:
    // The body, or the material override in place of its first material, and the highlight over it.
    void RenderBody(GraphicsDevice* device, const Matrix& m, const Vec3& light);
};
