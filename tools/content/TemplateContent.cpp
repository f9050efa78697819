// The item, spell and monster tables of the sample game: enough gear, magic and creatures for a first
// descent below Grove. All of it is our own invention. Model, icon and sound names point at files that
// the art modules add under ITEMS/, SPELLS/, MONSTERS/ and SOUNDS/; the readers do not need them to exist.
#include "tools/content/Modules.h"
#include "tools/content/MonsterFiles.h"

#include "tools/formats/BlockTextWriter.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace content
{
namespace
{
using formats::BlockTextWriter;

// ---------------------------------------------------------------------------------------------------------
// Items

struct Weapon
{
    // Rows fill these fields by position. Two neighbouring numbers swapped in a row would still
    // compile, so a new field needs its place in all the rows of kWeapons.
    const char* type;
    const char* name;
    const char* file; // model and icon base name
    int value;
    int damageMin, damageMax;
    const char* speed;
    // Written as the attack radius; the strike radius is derived from it by adding 2, so 6 becomes
    // 6 and 8.
    float reach;
    // The name of an attribute or of a weapon skill, such as STRENGTH or SKILLSWORD; the next
    // field is the least amount of it.
    const char* requirement;
    int amount;
    int minimumDepth, maximumDepth; // maximum 0: no limit
    // Higher is scarcer: the Cudgel has 20 and the Ember Blade 400.
    int rarity;
    // Also decides the width of the icon, see WriteWeapon.
    int iconCellsHigh;
};

// The shortest weapons reach as far as the creatures' own blows (6), so whatever bites the hero can be struck
// back from where it stands.
const Weapon kWeapons[] = {
    {"SWORD", "Short Sword", "shortsword", 100, 3, 7, "Normal", 6.0f, "STRENGTH", 10, 1, 20, 50, 3},
    {"SWORD", "Broadsword", "broadsword", 340, 6, 13, "Slow", 7.0f, "STRENGTH", 22, 5, 0, 120, 3},
    {"SWORD", "Ember Blade", "emberblade", 900, 9, 17, "Fast", 6.5f, "SKILLSWORD", 3, 10, 0, 400, 3},
    {"CLUB", "Cudgel", "cudgel", 40, 2, 6, "Normal", 6.0f, "STRENGTH", 8, 1, 8, 20, 2},
    {"CLUB", "Flanged Mace", "mace", 260, 5, 11, "Slow", 6.0f, "STRENGTH", 20, 4, 0, 150, 2},
    {"AXE", "Hand Axe", "handaxe", 80, 3, 8, "Normal", 6.0f, "STRENGTH", 12, 1, 14, 60, 2},
    // What every new hero sets out with.
    {"AXE", "Light Handaxe", "handaxe", 50, 2, 6, "Fast", 6.0f, "STRENGTH", 0, 1, 6, 40, 2},
    {"AXE", "Bearded Axe", "beardedaxe", 420, 7, 15, "Slowest", 6.5f, "SKILLAXE", 2, 6, 0, 200, 3},
    {"HAMMER", "War Hammer", "warhammer", 500, 8, 16, "Slowest", 6.0f, "STRENGTH", 30, 7, 0, 250, 3},
    {"SPEAR", "Boar Spear", "boarspear", 150, 4, 9, "Normal", 9.0f, "DEXTERITY", 14, 2, 0, 90, 4},
    {"POLEARM", "Glaive", "glaive", 380, 6, 14, "Slow", 10.0f, "STRENGTH", 24, 5, 0, 220, 4},
    {"STAFF", "Ash Staff", "ashstaff", 120, 2, 7, "Fast", 8.0f, "MAGIC", 15, 1, 0, 80, 4},
    {"BOW", "Short Bow", "shortbow", 110, 2, 8, "Fast", 60.0f, "DEXTERITY", 12, 1, 16, 70, 3},
    {"CROSSBOW", "Light Crossbow", "crossbow", 450, 6, 12, "Slowest", 70.0f, "DEXTERITY", 20, 6, 0, 260, 3},
};

// Unlike a weapon, a piece of armour has no field for the kind of requirement: it can ask for
// strength alone. It gives both sides of its icon, as its shapes follow no common rule.
struct Armor
{
    const char* type;
    const char* name;
    const char* file;
    int value;
    int armorMin, armorMax;
    // 0 writes no requirement.
    int strength;
    // A maximum of 0 means no limit, as for weapons.
    int minimumDepth, maximumDepth;
    int rarity;
    int cellsWide, cellsHigh;
};

// The file name is the base for the model, the icon and its mask, and for shirts, boots and gloves
// also the worn model, so a new row needs that whole set of files.
const Armor kArmor[] = {
    {"SHIRT", "Padded Jerkin", "jerkin", 60, 3, 6, 0, 1, 10, 30, 2, 3},
    {"SHIRT", "Ring Mail", "ringmail", 300, 8, 14, 20, 3, 0, 140, 2, 3},
    {"SHIRT", "Scale Hauberk", "hauberk", 800, 14, 22, 32, 8, 0, 320, 2, 3},
    {"HELMET", "Leather Cap", "leathercap", 40, 1, 3, 0, 1, 12, 25, 2, 2},
    {"HELMET", "Iron Helm", "ironhelm", 220, 4, 7, 18, 4, 0, 130, 2, 2},
    {"SHIELD", "Buckler", "buckler", 70, 2, 4, 0, 1, 14, 40, 2, 2},
    {"SHIELD", "Kite Shield", "kiteshield", 360, 6, 10, 24, 5, 0, 180, 2, 3},
    {"BOOTS", "Soft Boots", "softboots", 45, 1, 2, 0, 1, 0, 30, 2, 2},
    {"GLOVES", "Work Gloves", "gloves", 35, 1, 2, 0, 1, 0, 30, 2, 2},
    {"BELT", "Sash", "sash", 30, 0, 1, 0, 1, 0, 30, 2, 1},
};

// Adds the icon line to the item block that is open at the time, so it has to be called between
// Open and Close. A cell is 48 pixels: the Broadsword's 2 x 3 cells become 96 x 144. The second
// picture is the base name with "_a" added.
void IconLine(BlockTextWriter& w, const std::string& file, int cellsWide, int cellsHigh)
{
    w.Line("ICON", "ITEMS/" + file + ".png", "ITEMS/" + file + "_a.png", cellsWide * 48, cellsHigh * 48);
}

// Writes one ITEM block, held open across the optional lines until the last Close. The requirement
// is written even when its amount is 0, as for the Light Handaxe.
void WriteWeapon(BlockTextWriter& w, const Weapon& item)
{
    const std::string file = item.file;
    w.Open("ITEM")
        .Line("TYPE", item.type)
        .Line("NAME", item.name)
        .Line("MODEL", "ITEMS/" + file + ".mdl")
        .Line("VALUE", item.value)
        .Line("DAMAGE", item.damageMin, item.damageMax)
        .Line("SPEED", item.speed)
        .Line("ATTACK_RADIUS", item.reach)
        .Line("STRIKE_RADIUS", item.reach + 2.0f)
        .Line("REQUIRES", item.requirement, item.amount)
        .Line("RARITY", item.rarity)
        .Line("MINIMUM_DEPTH", item.minimumDepth);
    // A limit of 0 is expressed by leaving the line out. Writing the 0 itself would put a depth of
    // zero in the table.
    if (item.maximumDepth > 0)
        w.Line("MAXIMUM_DEPTH", item.maximumDepth);
    // Long weapons get a narrow icon: the Boar Spear, 4 cells high, is 1 wide (48 x 192), while
    // the Short Sword, 3 high, is 2 wide (96 x 144).
    IconLine(w, file, item.iconCellsHigh > 3 ? 1 : 2, item.iconCellsHigh);
    // The same sounds go to all weapons, bows included. ATTACK_SOUND is written twice on purpose,
    // one line for either swing.
    w.Line("ATTACK_SOUND", "SOUNDS/swing1.wav")
        .Line("ATTACK_SOUND", "SOUNDS/swing2.wav")
        .Line("STRIKE_SOUND", "SOUNDS/hit_flesh.wav")
        .Line("MISS_SOUND", "SOUNDS/whoosh.wav")
        .Line("TAKE_SOUND", "SOUNDS/take_metal.wav")
        .Line("DROP_SOUND", "SOUNDS/drop_metal.wav")
        .Line("LAND_SOUND", "SOUNDS/land_metal.wav");
    // The extra powers hang on the displayed name, so renaming the row in kWeapons would drop them
    // without any error. The std::string makes this a comparison of text; two plain char pointers
    // would be compared by address.
    if (std::string(item.name) == "Ember Blade")
    {
        w.Line("DAMAGE_BONUS", "FIRE", 4).Line("LIGHT", "ITEMS/ember_glow.png", 6.0f, "PULSE");
        // A nested block: its own Close ends the effect and leaves the item open for the Close
        // below.
        w.Open("EFFECT")
            .Line("TYPE", "PERCENTFIRERESISTANCE")
            .Line("ACTIVATION", "PASSIVE")
            .Line("VALUE", 10)
            .Close();
    }
    w.Close();
}

// Follows the same pattern as WriteWeapon, but a strength of 0 leaves the requirement out
// altogether.
void WriteArmor(BlockTextWriter& w, const Armor& item)
{
    const std::string file = item.file;
    w.Open("ITEM").Line("TYPE", item.type).Line("NAME", item.name).Line("MODEL", "ITEMS/" + file + ".mdl");
    // Only a body armour, boots and gloves show a model of their own on the wearer; it is a body of the
    // hero's skeleton, beside the hero's picture.
    const std::string type = item.type;
    // The worn model lies under PLAYER/ and not ITEMS/, and its name is built from the item's
    // file: the Ring Mail gives "PLAYER/ringmail_worn.sms".
    if (type == "SHIRT" || type == "BOOTS" || type == "GLOVES")
        w.Line("ANIMATED_MODEL", "PLAYER/" + file + "_worn.sms");
    w.Line("VALUE", item.value)
        .Line("ARMOR", item.armorMin, item.armorMax)
        .Line("RARITY", item.rarity)
        .Line("MINIMUM_DEPTH", item.minimumDepth);
    if (item.maximumDepth > 0)
        w.Line("MAXIMUM_DEPTH", item.maximumDepth);
    if (item.strength > 0)
        w.Line("REQUIRES", "STRENGTH", item.strength);
    // Both sides come from the table here; the Sash, 2 x 1 cells, gets 96 x 48.
    IconLine(w, file, item.cellsWide, item.cellsHigh);
    w.Line("TAKE_SOUND", "SOUNDS/take_cloth.wav").Line("DROP_SOUND", "SOUNDS/drop_cloth.wav").Close();
}

// Goods, jewellery, gold, containers and fixtures, each written out in full.
void WriteOtherItems(BlockTextWriter& w)
{
    // The helpers in this function are lambdas that hold the writer by reference, so a call
    // appends its block at once and the order of the calls is the order in the file.
    const auto potion =
        [&w](const char* name, const char* file, int value, const char* effect, int amount, int rarity)
    {
        w.Open("ITEM")
            .Line("TYPE", "POTION")
            .Line("NAME", name)
            .Line("MODEL", std::string("ITEMS/") + file + ".mdl")
            .Line("VALUE", value)
            .Line("USEABLE", 1)
            .Line("USES", 1)
            .Line("IDENTIFIED", 1)
            .Line("RARITY", rarity)
            .Line("DESCRIPTION", "Drink to feel better at once.")
            .Line("ICON", std::string("ITEMS/") + file + ".png", std::string("ITEMS/") + file + "_a.png", 48,
                  48)
            .Line("USE_SOUND", "SOUNDS/drink.wav")
            .Line("TAKE_SOUND", "SOUNDS/take_glass.wav");
        // The first chain ended without Close, so this effect lands inside the potion's block. The
        // second Close then ends the potion itself.
        w.Open("EFFECT").Line("TYPE", effect).Line("VALUE", amount).Close();
        w.Close();
    };
    // This potion and the next share one file name and so look the same on the ground and in the
    // pack; name, value and strength (25 against 30) tell them apart.
    potion("Health Potion", "potion_red", 20, "HP", 25, 5);
    potion("Healing Draught", "potion_red", 25, "HP", 30, 5);
    // Potions carry no depth lines, so rarity is what holds this one back: 200 against 5 for the
    // weaker two.
    potion("Greater Healing Draught", "potion_red2", 90, "HP", 90, 200);
    potion("Mana Draught", "potion_blue", 30, "MANA", 30, 10);
    potion("Stamina Draught", "potion_green", 20, "STAMINA", 40, 20);

    // Scrolls are read once; books are scrolls bound for many readings, and a scroll of the same spell tops
    // one up.
    const auto readable = [&w](const char* type, const char* model, int uses, int iconSize, const char* name,
                               const char* file, int value, const char* effect, int rarity)
    {
        // The common body of scrolls and books. The caller chooses type, model, number of uses and
        // icon size; the icon is square, so one size serves for both sides.
        w.Open("ITEM")
            .Line("TYPE", type)
            .Line("NAME", name)
            .Line("MODEL", model)
            .Line("VALUE", value)
            .Line("USEABLE", 1)
            .Line("USES", uses)
            .Line("IDENTIFIED", 1)
            .Line("RARITY", rarity)
            .Line("ICON", std::string("ITEMS/") + file + ".png", std::string("ITEMS/") + file + "_a.png",
                  iconSize, iconSize)
            .Line("USE_SOUND", "SOUNDS/scroll_read.wav");
        // An identification is read onto another item, picked after the reading.
        if (std::string_view(effect) == "IDENTIFY")
            w.Line("TARGET", "ITEM");
        // The effect has a type but no value: opening a portal, identifying or mapping needs no
        // amount.
        w.Open("EFFECT").Line("TYPE", effect).Close();
        w.Close();
    };
    // Fixes what scrolls have in common: one use, a 48-pixel icon and a shared model. The file
    // argument therefore names just the icon. It refers to readable above, which lives as long as
    // this function runs.
    const auto scroll =
        [&readable](const char* name, const char* file, int value, const char* effect, int rarity)
    { readable("SCROLL", "ITEMS/scroll.mdl", 1, 48, name, file, value, effect, rarity); };
    scroll("Town Portal Scroll", "scroll_portal", 60, "OPENPORTAL", 30);
    scroll("Identify Scroll", "scroll_identify", 40, "IDENTIFY", 20);
    scroll("Scroll of Mapping", "scroll_map", 80, "DISCOVER", 150);

    // Written out by hand because it does not fit readable: its effect also names a spell, and it
    // has no IDENTIFIED line. The doubled backslash puts the two characters \n into the file
    // instead of a real line break, which keeps the name on one line of the table.
    w.Open("ITEM")
        .Line("TYPE", "SCROLL")
        .Line("NAME", "Spell Scroll\\nof Spark")
        .Line("MODEL", "ITEMS/scroll.mdl")
        .Line("VALUE", 150)
        .Line("USEABLE", 1)
        .Line("USES", 1)
        .Line("RARITY", 120)
        .Line("ICON", "ITEMS/scroll_spell.png", "ITEMS/scroll_spell_a.png", 48, 48);
    // The name has to match a spell in kSpells letter for letter.
    w.Open("EFFECT").Line("TYPE", "WRITESPELL").Line("NAME", "Spark").Close();
    w.Close();

    // A book differs from a scroll in its 5 uses, its model and its larger icon, 96 x 96.
    const auto book =
        [&readable](const char* name, const char* file, int value, const char* effect, int rarity)
    { readable("BOOK", "ITEMS/book.mdl", 5, 96, name, file, value, effect, rarity); };
    // The effect is that of the scroll of the same spell. A book is valued above five scrolls: 400
    // against 5 x 60 = 300 here, and 300 against 5 x 40 = 200 for the next.
    book("Book of Town Portals", "book_portal", 400, "OPENPORTAL", 200);
    book("Book of Identify", "book_identify", 300, "IDENTIFY", 180);

    // The pond's tackle and what pets eat; the fishmonger by the water sells both.
    w.Open("ITEM")
        .Line("TYPE", "FISHINGPOLE")
        .Line("NAME", "Willow Fishing Pole")
        .Line("MODEL", "ITEMS/fishingpole.mdl")
        .Line("VALUE", 50)
        .Line("IDENTIFIED", 1)
        .Line("RARITY", 100)
        .Line("ICON", "ITEMS/fishingpole.png", "ITEMS/fishingpole_a.png", 48, 192)
        .Close();
    // Both depth limits are written as given, so a maximum of 0 would not mean "no limit" here as
    // it does in the weapon and armour tables.
    const auto petFood =
        [&w](const char* name, const char* file, int value, int amount, int minimumDepth, int maximumDepth)
    {
        w.Open("ITEM")
            .Line("TYPE", "PETFOOD")
            .Line("NAME", name)
            .Line("MODEL", std::string("ITEMS/") + file + ".mdl")
            .Line("VALUE", value)
            .Line("USEABLE", 1)
            .Line("USES", 1)
            .Line("IDENTIFIED", 1)
            .Line("RARITY", 50)
            .Line("MINIMUM_DEPTH", minimumDepth)
            .Line("MAXIMUM_DEPTH", maximumDepth)
            .Line("ICON", std::string("ITEMS/") + file + ".png", std::string("ITEMS/") + file + "_a.png", 48,
                  48);
        w.Open("EFFECT").Line("TYPE", "HP").Line("VALUE", amount).Close();
        w.Close();
    };
    // The ranges overlap from depth 8 to 12, so the richer food starts to appear before the plain
    // one stops.
    petFood("Dried Minnows", "petfood_fish", 10, 20, 1, 12);
    petFood("Smoked Haunch", "petfood_meat", 35, 60, 8, 40);

    w.Open("ITEM")
        .Line("TYPE", "RING")
        .Line("NAME", "Copper Ring")
        .Line("MODEL", "ITEMS/ring.mdl")
        .Line("VALUE", 150)
        .Line("RARITY", 100)
        .Line("ICON", "ITEMS/ring.png", "ITEMS/ring_a.png", 48, 48)
        .Close();
    w.Open("ITEM")
        .Line("TYPE", "NECKLACE")
        .Line("NAME", "Bone Amulet")
        .Line("MODEL", "ITEMS/amulet.mdl")
        .Line("VALUE", 220)
        .Line("RARITY", 160)
        .Line("MINIMUM_DEPTH", 3)
        .Line("ICON", "ITEMS/amulet.png", "ITEMS/amulet_a.png", 48, 48)
        .Close();
    // Left open at the end of the chain so the effect that follows is nested in the gem.
    w.Open("ITEM")
        .Line("TYPE", "GEM")
        .Line("NAME", "Rough Garnet")
        .Line("MODEL", "ITEMS/gem_red.mdl")
        .Line("VALUE", 120)
        .Line("RARITY", 300)
        .Line("ICON", "ITEMS/gem_red.png", "ITEMS/gem_red_a.png", 48, 48);
    // PASSIVE marks a bonus that comes from having the gem and not from using it up; there is no
    // USEABLE line above to go with it.
    w.Open("EFFECT").Line("TYPE", "STRENGTH").Line("ACTIVATION", "PASSIVE").Line("VALUE", 2).Close();
    w.Close();

    w.Open("ITEM")
        .Line("TYPE", "GOLD")
        .Line("NAME", "Gold")
        .Line("MODEL", "ITEMS/gold.mdl")
        .Line("VALUE", 1)
        .Line("PURCHASEABLE", 0)
        // Gold lies in piles and purses of amounts the level rolls; a find drawn from the tables is a thing.
        .Line("RARITY", 1000)
        .Line("ICON", "ITEMS/gold.png", "ITEMS/gold_a.png", 48, 48)
        .Line("TAKE_SOUND", "SOUNDS/coins.wav")
        .Line("LAND_SOUND", "SOUNDS/coins_land.wav")
        .Close();

    // A chest never breaks and stays where it stands once opened, so it keeps the footprint of one tile
    // around it: one five tiles across would close a hall for good.
    const auto chest = [&w](const char* type, const char* name, const char* file, int value)
    {
        // Like the other things that cannot be taken, a chest has no icon line. Four file names
        // are built from one base, so a new chest needs three models and a collision file.
        w.Open("ITEM")
            .Line("TYPE", type)
            .Line("NAME", name)
            .Line("MODEL", std::string("ITEMS/") + file + ".mdl")
            .Line("OPEN_MODEL", std::string("ITEMS/") + file + "_shut.mdl")
            .Line("CLOSE_MODEL", std::string("ITEMS/") + file + "_open.mdl")
            .Line("COLLISION", std::string("ITEMS/") + file + ".col")
            .Line("COLLIDEABLE", 1)
            .Line("TAKEABLE", 0)
            .Line("FLIES_WHEN_DROPPED", 0)
            .Line("PURCHASEABLE", 0)
            .Line("VALUE", value)
            .Line("ACTIVATE_RADIUS", 12.0f)
            .Line("ACTIVATE_SOUND", "SOUNDS/chest_open.wav")
            .Close();
    };
    chest("CHESTSMALL", "Small Chest", "chest_small", 50);
    chest("CHESTLARGE", "Iron-Bound Chest", "chest_large", 200);

    // In contrast to the chests, a barrel is destructible, and its activation sound is that of
    // breaking. The collision file keeps it solid until then.
    w.Open("ITEM")
        .Line("TYPE", "CONTAINER")
        .Line("NAME", "Barrel")
        .Line("MODEL", "ITEMS/barrel.mdl")
        .Line("COLLISION", "ITEMS/barrel.col")
        .Line("COLLIDEABLE", 1)
        .Line("TAKEABLE", 0)
        .Line("DESTRUCTIBLE", 1)
        .Line("SCALE_VARIATION", 0.2f)
        .Line("PURCHASEABLE", 0)
        .Line("ACTIVATE_SOUND", "SOUNDS/barrel_break.wav")
        .Close();

    // Written apart from the fixtures below because it has a light, a sound and an effect of its
    // own.
    w.Open("ITEM")
        .Line("TYPE", "HEALFOUNTAIN")
        .Line("NAME", "Spring of Mending")
        .Line("MODEL", "ITEMS/fountain.mdl")
        .Line("COLLISION", "ITEMS/fountain.col")
        .Line("COLLIDEABLE", 1)
        .Line("TAKEABLE", 0)
        .Line("PURCHASEABLE", 0)
        .Line("AMBIENT_SOUND", "SOUNDS/water_loop.wav")
        .Line("LIGHT", "ITEMS/fountain_glow.png", 10.0f, "FLICKER");
    // Far above what the potions give (90 at most).
    w.Open("EFFECT").Line("TYPE", "HP").Line("VALUE", 1000).Close();
    w.Close();

    // The other fountains and the three objects that tempt Dorn, each used once.
    const auto fixture = [&w](const char* type, const char* name, const char* file)
    {
        // No effect is written, so the TYPE is what distinguishes one fixture from another; the
        // three springs even share their model and collision file.
        w.Open("ITEM")
            .Line("TYPE", type)
            .Line("NAME", name)
            .Line("MODEL", std::string("ITEMS/") + file + ".mdl")
            .Line("COLLISION", std::string("ITEMS/") + file + ".col")
            .Line("COLLIDEABLE", 1)
            .Line("TAKEABLE", 0)
            .Line("PURCHASEABLE", 0)
            .Close();
    };
    fixture("MANAFOUNTAIN", "Spring of Clarity", "fountain");
    fixture("STAMINAFOUNTAIN", "Spring of Rest", "fountain");
    fixture("WELLNESSFOUNTAIN", "Spring of Wellness", "fountain");
    fixture("MAGICANVIL", "Magic Anvil", "anvil");
    fixture("SHRINE", "Shrine of Learning", "shrine");
    fixture("STATUE", "Dorn's Statue", "statue");
}

// ---------------------------------------------------------------------------------------------------------
// Spells

struct Spell
{
    // Other tables refer to a spell by this name: the scroll of Spark and the SPELL lines of
    // monsters.
    const char* name;
    // Must be ATTACK, DEFENSE or CHARM in capitals, since it is compared as text when the icon's
    // halo is chosen and becomes part of the cast sound's file name.
    const char* sphere;
    // PROJECTILE also changes the numbers on the SFX line in WriteSpell.
    const char* target;
    const char* alignment;
    int mana;
    float castTime;
    float range;
    const char* effect;
    // Signed: harm is negative, such as -8 HP or -40 percent speed, and help is positive.
    int value;
    int duration; // 0: instant
    // True places the effect in a PAYLOADEFFECT block and adds a second model for the hit.
    bool payload;
    const char* motion;
    // The icon and the hit model take their names from this path, so it must end in an extension
    // of four characters, dot included.
    const char* model;
    // The level requirement is worked out from this number too.
    int magic; // MAGIC requirement, 0 none
    const char* description;
};

// The stems of the model files are also those SpellIcons.cpp looks up, so a spell with a new stem
// shows the star until it has a painter there.
const Spell kSpells[] = {
    {"Spark", "ATTACK", "PROJECTILE", "EVIL", 4, 0.5f, 60.0f, "HP", -8, 0, true, "PROJECTILECHARACTER",
     "SPELLS/spark.mdl", 0, "A crackling bolt that\\nseeks the nearest foe."},
    {"Fire Bolt", "ATTACK", "PROJECTILE", "EVIL", 8, 0.7f, 70.0f, "HP", -18, 0, true, "PROJECTILELOCATION",
     "SPELLS/firebolt.mdl", 15, "Hurls a ball of flame."},
    {"Frost Ring", "ATTACK", "USERAREA", "EVIL", 14, 1.0f, 20.0f, "PERCENTSPEED", -40, 6, false,
     "STATIONARYOWNER", "SPELLS/frostring.mdl", 25, "Slows everything around the caster."},
    {"Poison", "ATTACK", "CHARACTER", "ALL", 6, 0.6f, 40.0f, "HPRECHARGE", -3, 8, false, "FOLLOWTARGET",
     "SPELLS/poison.mdl", 10, "Venom that eats at life\\nfor a while."},
    {"Mend", "DEFENSE", "USER", "ALL", 6, 0.8f, 0.0f, "HPRECHARGE", 30, 0, false, "FOLLOWOWNER",
     "SPELLS/mend.mdl", 0, "Closes wounds."},
    {"Stone Skin", "DEFENSE", "USER", "ALL", 10, 1.0f, 0.0f, "ARMORBONUS", 12, 60, false, "FOLLOWOWNER",
     "SPELLS/stoneskin.mdl", 12, "Hardens the skin against blows."},
    {"Ward of Embers", "DEFENSE", "USERANDPETS", "ALL", 16, 1.2f, 0.0f, "PERCENTFIRERESISTANCE", 30, 90,
     false, "FOLLOWOWNER", "SPELLS/emberward.mdl", 20, "Shields caster and minions from fire."},
    {"Call Wolf", "CHARM", "USER", "ALL", 12, 1.5f, 0.0f, "SUMMON", 1, 120, false, "STATIONARYOWNER",
     "SPELLS/summon.mdl", 10, "Summons a wolf to fight beside you."},
    {"Fear", "CHARM", "CHARACTER", "EVIL", 9, 0.8f, 40.0f, "FLEE", 1, 10, false, "FOLLOWTARGET",
     "SPELLS/fear.mdl", 14, "The target runs in terror."},
    {"Charm Beast", "CHARM", "CHARACTER", "EVIL", 20, 1.5f, 30.0f, "TURNALIGNMENT", 1, 60, false,
     "FOLLOWTARGET", "SPELLS/charm.mdl", 28, "Turns a creature to your side."},
};

// Writes one SPELL block: the plain properties first, then the requirements, the visible effect,
// the nested block with what the spell does, and last the hit model and sounds.
void WriteSpell(BlockTextWriter& w, const Spell& spell)
{
    // Drops the extension: "SPELLS/firebolt.mdl" becomes "SPELLS/firebolt", from which the icon,
    // its mask and the hit model are named.
    const std::string base = std::string(spell.model).substr(0, std::string(spell.model).size() - 4);
    w.Open("SPELL")
        .Line("NAME", spell.name)
        .Line("SPHERE", spell.sphere)
        .Line("TARGET", spell.target)
        .Line("TARGET_ALIGNMENT", spell.alignment)
        .Line("ICON", base + ".png", base + "_a.png")
        .Line("MANA", spell.mana)
        .Line("CAST_TIME", spell.castTime)
        .Line("RANGE", spell.range)
        .Line("DESCRIPTION", spell.description)
        .Line("CAST_PARTICLE", "SPARKLE", 0, 1.5f, 0);
    if (spell.magic > 0)
        w.Line("REQUIRES", "MAGIC", spell.magic);
    // Integer division, so the level rises by one for every five points of magic: 0 gives 1, 14
    // gives 14 / 5 + 1 = 3, 15 gives 4 and 28 gives 6. This line is written for spells without a
    // magic requirement as well.
    w.Line("REQUIRES", "LEVEL", spell.magic / 5 + 1);
    const bool projectile = std::string(spell.target) == "PROJECTILE";
    // The choice depends on the target and not on the motion, because the two projectile spells
    // have different motions but need the same numbers.
    w.Line("SFX", spell.motion, projectile ? 3.0f : 1.5f, 0, projectile ? 40.0f : 0.0f, 0, spell.model);
    const char* block = spell.payload ? "PAYLOADEFFECT" : "EFFECT";
    w.Open(block).Line("TYPE", spell.effect).Line("VALUE", spell.value);
    // An instant spell has no duration line at all.
    if (spell.duration > 0)
        w.Line("DURATION", spell.duration);
    // Ends the effect block. The lines after it belong to the spell, so they must not move above
    // this Close.
    w.Close();
    // For Spark this names "SPELLS/spark_hit.mdl", a file that a payload spell needs beside its
    // own model.
    if (spell.payload)
        w.Line("PAYLOADSFX", "STATIONARYTARGET", 0.6f, 0, 0, 0, base + "_hit.mdl");
    // The sphere goes in unchanged, capitals included: "SOUNDS/cast_ATTACK.wav".
    w.Line("SOUND", "SUCCESS", "SOUNDS/cast_" + std::string(spell.sphere) + ".wav")
        .Line("SOUND", "FAIL", "SOUNDS/cast_fizzle.wav")
        .Line("SOUND", "CHANT", "SOUNDS/chant.wav")
        .Close();
}

// ---------------------------------------------------------------------------------------------------------
// Monsters

struct Monster
{
    const char* family;
    const char* name;
    const char* model; // its files: MonsterFiles.h
    int hpMin, hpMax;
    int experience;
    int strength, dexterity;
    int toHit, armor;
    // Unlike the item tables, the maximum is written as it stands, so give a real depth and not 0.
    int minimumDepth, maximumDepth;
    int rarity;
    // The name of the attack's animation. The sound lines and the UNARMED_ATTACK block both use
    // it, which is what ties them together.
    const char* attack;
    int damageMin, damageMax;
    // The running speed; the walking speed is derived from it.
    float speed;
    // When set, it must be the name of a spell in kSpells.
    const char* spell; // null: none
};

// Creatures of one kind may share a model, as the two rats do; they then share its animations and
// sounds too, and differ by name and numbers alone.
const Monster kMonsters[] = {
    {"RAT", "Cellar Rat", "rat", 4, 7, 8, 4, 12, 8, 0, 1, 6, 10, "BITE", 1, 3, 17.0f, nullptr},
    {"RAT", "Plague Rat", "rat", 9, 14, 22, 6, 14, 12, 2, 3, 12, 60, "BITE", 2, 5, 17.0f, nullptr},
    {"SPIDER", "Cave Spider", "spider", 10, 16, 30, 8, 16, 16, 3, 2, 16, 40, "BITE", 2, 6, 18.0f, nullptr},
    {"SPIDER", "Widow Spider", "spider", 30, 44, 120, 16, 20, 30, 8, 10, 40, 120, "BITE", 5, 11, 19.0f,
     "Poison"},
    {"SKELETON", "Restless Bones", "skeleton", 18, 26, 55, 14, 10, 20, 6, 4, 20, 50, "SLASH", 3, 8, 14.0f,
     nullptr},
    {"SKELETON", "Bone Archer", "skeleton", 20, 28, 80, 12, 18, 26, 5, 6, 26, 90, "SHOOT", 3, 9, 14.0f,
     nullptr},
    {"GOBLIN", "Goblin Cutter", "goblin", 14, 22, 45, 12, 14, 22, 5, 2, 18, 30, "ATTACK", 2, 7, 16.0f,
     nullptr},
    {"GOBLIN", "Goblin Hexer", "goblin", 16, 24, 70, 10, 12, 18, 4, 4, 22, 110, "ATTACK", 1, 5, 15.0f,
     "Spark"},
    {"WOLF", "Grey Wolf", "wolf", 20, 30, 60, 16, 20, 28, 6, 3, 24, 70, "BITE", 3, 9, 22.0f, nullptr},
    {"GOLEM", "Clay Golem", "golem", 70, 100, 300, 40, 6, 40, 20, 12, 60, 300, "SLAM", 10, 20, 11.0f,
     nullptr},
    {"WRAITH", "Ash Wraith", "wraith", 50, 70, 400, 20, 24, 44, 14, 16, 80, 400, "TOUCH", 8, 16, 18.0f,
     "Fear"},
};

// A mimic poses as a small chest, whose name its plate shows; it keeps still until something comes near
// enough for it to hear, and never runs from a fight.
struct Disguise
{
    // Has to equal the name given to the small chest in WriteOtherItems, or the plate would give
    // the mimic away.
    const char* mimicName;
    float motionRadius;
};

// Always laden: a mimic carries gold and a find of its depth, which it drops when it dies.
const Monster kMimics[] = {
    {"MIMIC", "Chest Mimic", "mimic", 10, 14, 25, 10, 6, 12, 4, 1, 12, 950, "BITE", 2, 4, 14.0f, nullptr},
};
// The radius of 16 is wider than the 12 from which a real chest can be opened, so the mimic
// notices someone before they are close enough to try the lid.
const Disguise kMimicDisguise = {"Small Chest", 16.0f};

// Writes one MONSTER block. Without a disguise it is an ordinary creature; with one it stands
// still, is fully brave and poses under another name. The pointer is read during the call and not
// kept.
void WriteMonster(BlockTextWriter& w, const Monster& m, const Disguise* disguise = nullptr)
{
    // Walking is 60 percent of running, rounded to the nearest half: 17 x 1.2 + 0.5 = 20.9,
    // floored to 20 and halved to 10, while 11 gives 13.7, then 13, then 6.5. A mimic gets 0 for
    // walking but keeps its running speed for the fight.
    w.Open("MONSTER")
        .Line("FAMILY", m.family)
        .Line("NAME", m.name)
        .Line("ALIGNMENT", "EVIL")
        .Line("MODEL", MonsterModelPath(m.model))
        .Line("COLLISION_MODEL", MonsterCollisionPath(m.model))
        .Line("WALKING_SPEED", disguise ? 0.0f : std::floor(m.speed * 1.2f + 0.5f) / 2.0f)
        .Line("RUNNING_SPEED", m.speed)
        .Line("HP", m.hpMin, m.hpMax)
        .Line("EXPERIENCE", m.experience)
        .Line("NATURAL_ARMOR", m.armor)
        .Line("STRENGTH", m.strength)
        .Line("DEXTERITY", m.dexterity)
        .Line("TOHIT", m.toHit)
        .Line("MINIMUM_DEPTH", m.minimumDepth)
        .Line("MAXIMUM_DEPTH", m.maximumDepth)
        .Line("RARITY", m.rarity)
        .Line("SCALE", 0.9f, 1.1f)
        .Line("BRAVERY", disguise ? 1.0f : 0.7f)
        .Line("ANIMATION_PATH", MonsterFolder(m.model))
        .Line("DEATH_SOUND", MonsterSoundPath(m.model, "death"))
        .Line("IDLE_SOUND", MonsterSoundPath(m.model, "idle"))
        .Line("STEP_SOUND", "SOUNDS/step_soft.wav")
        .Line("ATTACK_SOUND", m.attack, MonsterSoundPath(m.model, "attack"))
        .Line("STRIKE_SOUND", m.attack, "SOUNDS/hit_flesh.wav")
        .Line("MISS_SOUND", m.attack, "SOUNDS/whoosh.wav");
    if (disguise)
        w.Line("MIMIC_NAME", disguise->mimicName).Line("MOTION_RADIUS", disguise->motionRadius);
    // The armour number is used a second time as resistance to piercing: the Clay Golem has 20 of
    // both. With 0, as for the Cellar Rat, this line is left out though NATURAL_ARMOR is still
    // written.
    if (m.armor > 0)
        w.Line("DAMAGE_RESISTANCE", "PIERCING", m.armor);
    // The tactics go with the spell; creatures without one get neither line.
    if (m.spell)
        w.Line("SPELL", m.spell).Line("TACTICS", "FIGHTERMAGE");
    // The range matches the shortest weapons, whose radii are 6 and 6 + 2 = 8. Changing it here
    // would upset the balance described above kWeapons.
    w.Open("UNARMED_ATTACK")
        .Line("ANIMATION", m.attack)
        .Line("RANGE", 6.0f, 8.0f)
        .Line("DAMAGE", m.damageMin, m.damageMax)
        .Close();
    w.Close();
}

// The town folk and the hero's pets, never spawned at random (rarity 1000). A new game
// looks the pets up by the names "Terrier" and "Cat". The folk are neutral, so a click on one
// talks instead of walking past, and they never walk: each keeps to the stall or door its marker
// puts it at.
void WriteTownFolk(BlockTextWriter& w)
{
    // The smith is written apart from the others because he alone has a greeting sound. The folk
    // have no hit points or attack lines. In the message, \\n and \\b again go into the file as a
    // backslash and a letter.
    w.Open("MONSTER")
        .Line("FAMILY", "TOWNSFOLK")
        .Line("NAME", "Smith Harl")
        .Line("ALIGNMENT", "NEUTRAL")
        .Line("MODEL", MonsterModelPath("townsman"))
        .Line("COLLISION_MODEL", MonsterCollisionPath("townsman"))
        .Line("WALKING_SPEED", 0)
        .Line("RUNNING_SPEED", 0)
        .Line("RARITY", 1000)
        .Line("MAXIMUM_DEPTH", 1)
        .Line("ANIMATION_PATH", MonsterFolder("townsman"))
        .Line("GREET_MESSAGE", "Steel for sale!\\nBest in \\bGrove\\b.")
        .Line("GREET_SOUND", "SOUNDS/smith_greet.wav")
        .Close();
    // The people the town's markers name: the elder who sends every new hero after the master quest, the
    // two who also wander the dungeon selling their wares, and the rest of the town.
    const struct
    {
        // The markers of the town refer to people by these names, so a change here has to be made
        // there too.
        const char* name;
        const char* greeting;
    } folk[] = {
        {"Bremen", "The deep places stir.\\nSit with me a while."},
        {"Getts the Traveler", "Road-worn goods,\\nfair prices."},
        {"Pikko the Fisherman", "The fish bite best\\nat the old pond."},
        {"Mother Ansa", "Let me see to those wounds."},
        {"Wenna the Singer", "A song for the road?"},
        {"Orlo the Enchanter", "Your blade could hold more."},
        {"Dice Marrick", "Feeling lucky, friend?"},
        {"Keeper Jod", "Your things are safe with me."},
        {"Ilsa the Widow", "Please, I need your help."},
    };
    // All of them share the townsman's model and animations; name and greeting are what varies.
    for (const auto& person : folk)
        w.Open("MONSTER")
            .Line("FAMILY", "TOWNSFOLK")
            .Line("NAME", person.name)
            .Line("ALIGNMENT", "NEUTRAL")
            .Line("MODEL", MonsterModelPath("townsman"))
            .Line("COLLISION_MODEL", MonsterCollisionPath("townsman"))
            .Line("WALKING_SPEED", 0)
            .Line("RUNNING_SPEED", 0)
            .Line("RARITY", 1000)
            .Line("MAXIMUM_DEPTH", 1)
            .Line("ANIMATION_PATH", MonsterFolder("townsman"))
            .Line("GREET_MESSAGE", person.greeting)
            .Close();
    // A table of its own because pets, unlike the folk, have hit points, a speed and an attack.
    const struct
    {
        const char* name;
        const char* model;
        int hpMin, hpMax;
        float runningSpeed;
        const char* attack;
        int damageMin, damageMax;
    } pets[] = {{"Terrier", "terrier", 30, 40, 24.0f, "BITE", 2, 6},
                {"Cat", "cat", 24, 32, 26.0f, "CLAW", 2, 5}};
    for (const auto& pet : pets)
    {
        // Pets are GOOD where the dungeon's creatures are EVIL. No walking speed is given, just
        // the running speed, which is above that of the fastest creature in kMonsters (22).
        w.Open("MONSTER")
            .Line("FAMILY", "PET")
            .Line("NAME", pet.name)
            .Line("ALIGNMENT", "GOOD")
            .Line("MODEL", MonsterModelPath(pet.model))
            .Line("COLLISION_MODEL", MonsterCollisionPath(pet.model))
            .Line("HP", pet.hpMin, pet.hpMax)
            .Line("RARITY", 1000)
            .Line("MAXIMUM_DEPTH", 1)
            .Line("RUNNING_SPEED", pet.runningSpeed)
            .Line("ANIMATION_PATH", MonsterFolder(pet.model));
        // No RANGE line here, unlike in WriteMonster.
        w.Open("UNARMED_ATTACK")
            .Line("ANIMATION", pet.attack)
            .Line("DAMAGE", pet.damageMin, pet.damageMax)
            .Close();
        w.Close();
    }
}
} // namespace

// Builds the three tables one after another, each in its own writer, and stores it once it is
// complete. They are tied together just by names: items and monsters mention spells, and the mimic
// mentions a chest. Nothing here checks those names, so a misspelt one goes into the files as it
// is.
void BuildTemplateContent(ContentTree& tree)
{
    BlockTextWriter items;
    items.Comment(
        " Item templates. Weapons and armour that reach depth 12 also come in Elite and Legendary kinds.");
    for (const Weapon& weapon : kWeapons)
        WriteWeapon(items, weapon);
    for (const Armor& armor : kArmor)
        WriteArmor(items, armor);
    WriteOtherItems(items);
    tree.WriteText("ITEMS/items.dat", items);

    BlockTextWriter spells;
    spells.Comment(" Spells of the three spheres.");
    for (const Spell& spell : kSpells)
        WriteSpell(spells, spell);
    tree.WriteText("SPELLS/spells.dat", spells);

    BlockTextWriter monsters;
    monsters.Comment(" Creatures of the dungeon by family, then the town folk and the pets.");
    for (const Monster& monster : kMonsters)
        WriteMonster(monsters, monster);
    // Mimics are kept out of kMonsters so that the loop above can leave the disguise null; they
    // all share the one disguise.
    for (const Monster& mimic : kMimics)
        WriteMonster(monsters, mimic, &kMimicDisguise);
    WriteTownFolk(monsters);
    tree.WriteText("MONSTERS/monsters.dat", monsters);
}
} // namespace content
