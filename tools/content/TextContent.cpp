// The game's small text tables: quest introductions, help tips, the word lists random
// names are made from, and the manifest of level styles. All of it is our own writing
// for the sample town of Grove and the dungeon beneath it.
#include "tools/content/Modules.h"

#include "tools/formats/BlockTextWriter.h"

#include <string>
#include <vector>

namespace content
{
namespace
{
using Texts = std::vector<std::string>;

// Quest introductions. "\b" toggles highlighting and "\n" breaks a line; the quest
// generator fills the angle-bracket placeholders; "<rewarditem>" is filled only when the
// giver has a reward item, and stays as written when it has none.
struct QuestTexts
{
    // Becomes the first field of a line in quests.dat and is repeated for each text of the kind,
    // so KILLMONSTER with its four texts gives four lines that begin alike.
    const char* keyword;
    Texts texts;
};

// The doubled backslashes leave a backslash and a letter in the string instead of a control
// character, so the marks reach the writer as two plain characters. Neighbouring literals with no
// comma between them join into one text, while a comma starts the next. Dropping a comma between
// two texts therefore still compiles, but quietly merges them into one long introduction.
const QuestTexts kQuestTexts[] = {
    {"KILLMONSTER",
     {"A \\b<monster>\\b has made its lair on the \\b<level>\\b level. It took my brother. Put an end to it.",
      "The watch speaks of a \\b<basemonster>\\b that calls itself \\b<monster>\\b. Hunt it down on the "
      "\\b<level>\\b level.",
      "Every night I hear \\b<monster>\\b howling up the old well. Go down to the \\b<level>\\b level and "
      "silence it for good.",
      "My cart was smashed by a brute named \\b<monster>\\b. It hides on level \\b<levelsingular>\\b. Make "
      "it pay."}},
    {"KILLMONSTERS",
     {"\\b<basemonster>s\\b have crawled up into the \\b<level>\\b level. Kill \\b<monstercount>\\b of them "
      "before they reach the town.",
      "The miners will not go back until \\b<monstercount> <basemonster>s\\b on the \\b<level>\\b level are "
      "dead.",
      "A nest of \\b<basemonster>s\\b is spreading through the \\b<level>\\b level. Thin them out, "
      "\\b<monstercount>\\b should do."}},
    {"MONSTERITEM",
     {"\\b<monster>\\b stole the \\b<item>\\b from our shrine and fled to the \\b<level>\\b level. Slay it "
      "and bring the relic home.",
      "My father's \\b<item>\\b was taken by \\b<monster>\\b, a \\b<basemonster>\\b of the \\b<level>\\b "
      "level. I want it back.",
      "The \\b<item>\\b hangs around the neck of \\b<monster>\\b. Find it on the \\b<level>\\b level and "
      "take it."}},
    {"FINDITEM",
     {"I dropped the \\b<item>\\b while fleeing the \\b<level>\\b level. Please find it for me.",
      "An old map says the \\b<item>\\b lies somewhere on the \\b<level>\\b level. Bring it to me and "
      "the \\b<rewarditem>\\b is yours.",
      "The \\b<item>\\b was lost with the last expedition. They never came back from the \\b<level>\\b "
      "level."}},
    {"KILLARMY",
     {"\\b<monster>\\b leads a band of \\b<minioncount> <minion>s\\b on the \\b<level>\\b level. Break them.",
      "A warlord called \\b<monster>\\b gathers \\b<minion>s\\b on the \\b<level>\\b level. Strike before "
      "the army grows.",
      "Scouts saw \\b<monster>\\b and its \\b<minion>\\b guard on the \\b<level>\\b level. Scatter them "
      "all."}},
    {"ARMYITEM",
     {"\\b<monster>\\b and its \\b<minion>s\\b carried off the \\b<item>\\b to the \\b<level>\\b level. Win "
      "it back.",
      "The \\b<item>\\b is guarded by \\b<monster>\\b and \\b<minioncount>\\b of its \\b<minion>s\\b on the "
      "\\b<level>\\b level.",
      "Bring me the \\b<item>\\b. You will have to cut through \\b<monster>\\b and its \\b<minion>s\\b on "
      "the "
      "\\b<level>\\b level."}},
    {"MASTERQUEST",
     {"Long ago the \\bEmber Vault\\b was sealed beneath this town.\\nNow \\b<monster>\\b has broken the "
      "seal and waits on the \\b<level>\\b level.\\n\\nDestroy it, and Grove will remember your name.",
      "The tremors come from deep below.\\n\\b<monster>\\b, a \\b<basemonster>\\b of terrible age, stirs on "
      "the \\b<level>\\b level.\\n\\nOnly you can end this."}},
};

// These go out in the order given here, one TIP line per string, so a tip is added by adding a
// string. Highlights and line breaks use the same doubled-backslash marks as the quest texts.
const Texts kGeneralTips = {
    "Hold \\bShift\\b to attack without moving.",
    "Potions in your \\bbelt\\b can be drunk with the number keys.",
    "Unidentified items show their true power once \\bidentified\\b.",
    "The deeper you go, the richer the treasure and the fiercer the foes.",
    "Your pet can carry items back to town and sell them for you.",
    "Gems can be set into items with open \\bsockets\\b.",
    "Spells are learnt from scrolls and grow stronger as you invest in them.",
    "A \\bportal scroll\\b takes you back to town and lets you return to the same spot.",
    "Fame opens better wares in the shops of Grove.",
    "Resting in town restores your health and mana.",
    "Heavy armour slows your stamina's recovery.\\nLight armour lets you run for longer.",
};

struct ContextTip
{
    // Written as a field of its own between the CONTEXT_TIP keyword and the text. No context
    // appears twice in the table below, and nothing here would catch a duplicate.
    const char* context;
    const char* text;
};

// Both members point at string literals, which live as long as the program, so the table owns
// nothing and needs no freeing.
const ContextTip kContextTips[] = {
    {"INVENTORY", "This is your \\binventory\\b.\\nDrag items onto your body to equip them."},
    {"PETINVENTORY", "Your pet has a pack of its own.\\nSend it to town to sell what it carries."},
    {"IDENTIFY",
     "You have found an \\bunidentified\\b item.\\nA scroll of identify or a sage reveals its powers."},
    {"INVENTORYFULL", "Your pack is \\bfull\\b.\\nGive items to your pet or sell them in town."},
    {"HEALTHLOW", "Your health is \\blow\\b!\\nDrink a healing potion or flee."},
    {"SHOPPING", "Click an item to buy it.\\nDrag your own items onto the merchant to sell them."},
    {"LEVELUP", "You have gained a \\blevel\\b!\\nOpen the character sheet to spend your points."},
    {"LEVELUP2", "You have points to spend on \\bskills\\b.\\nOpen the skills page to choose."},
    {"SPELL", "You have learnt a \\bspell\\b.\\nPlace it on a hot key to cast it."},
    {"WRITESPELL", "Scrolls can be written into your \\bspell book\\b to keep the spell for good."},
    {"GAMBLE", "The gambler sells items whose powers are hidden until you buy them."},
    {"WELCOME", "Welcome to \\bGrove\\b.\\nSpeak to the townsfolk, then seek the dungeon entrance."},
    {"FISH", "Fish can be caught in the town's pond and fed to your pet."},
    {"GEM", "You have found a \\bgem\\b.\\nSet it into an item with an open socket."},
    {"STATS", "Each point of \\bstrength\\b, \\bdexterity\\b, \\bvitality\\b and \\bmagic\\b changes what "
              "you can wield and cast."},
    {"PETFLEE", "Your pet is hurt and \\bflees\\b.\\nIt returns once it has recovered."},
    {"STAMINA", "Running uses \\bstamina\\b.\\nWalk for a while to catch your breath."},
    {"PETFULL", "Your pet's pack is \\bfull\\b.\\nSend it to town to sell its load."},
    {"STASH", "The \\bstash\\b keeps items safe between journeys."},
};

struct WordList
{
    // A bare file name without its folder. Both tables use the same five names, and the folder
    // passed to WriteWordLists is what keeps their files apart.
    const char* file;
    // Must not hold an empty string: it would be written as an empty line, which by the file's own
    // heading ends the list, and the words after it would be lost.
    Texts words;
};

// Monsters, unique items and quest bosses.
const WordList kGameNames[] = {
    {"prefix.dat", {"Ash", "Bar", "Cor", "Dra", "Ekh", "Fen",  "Gor", "Hal", "Ith", "Kor",
                    "Mal", "Nar", "Og",  "Rha", "Sul", "Thar", "Ur",  "Vor", "Xan", "Zel"}},
    {"suffix.dat",
     {"ak", "bane", "dor", "eth", "gul", "ith", "mar", "nok", "oth", "rax", "ric", "thul", "ug", "vash",
      "zor"}},
    {"prefix2.dat", {"Blood", "Bone", "Dusk", "Gloom", "Grim", "Iron", "Night", "Rot", "Skull", "Storm"}},
    {"suffix2.dat", {"bringer", "claw", "fang", "hide", "maw", "reaver", "rend", "shade", "tooth", "wing"}},
    {"title.dat",
     {"Cruel", "Defiler", "Devourer", "Foul", "Grim", "Hungry", "Mad", "Old", "Unseen", "Wicked"}},
};

// The hero and pet screens' random-name button, which joins prefixes and suffixes only;
// the title list stays empty.
const WordList kPlayerNames[] = {
    {"prefix.dat",
     {"Al", "Bren", "Cal", "Dar", "El", "Fin", "Gar", "Hen", "Is", "Jor", "Kel", "Lia", "Mer", "Nor", "Ren",
      "Sar", "Tam", "Val", "Wyn"}},
    {"suffix.dat", {"a", "an", "dra", "en", "ia", "is", "ley", "lin", "na", "ric", "ton", "wen", "win"}},
    {"prefix2.dat", {"Bright", "Gold", "Oak", "Silver", "Swift"}},
    {"suffix2.dat", {"heart", "leaf", "song", "star", "wood"}},
    {"title.dat", {}},
};

// Level styles the game builds dungeon levels from; the first dresses the first level.
const Texts kLevelStyles = {
    "TEMPLATES/catacombs.dat",
    "TEMPLATES/caverns.dat",
    "TEMPLATES/crypt.dat",
    "TEMPLATES/mines.dat",
};

// Writes one file per list. The parameter is a reference to an array of exactly five lists, so a
// table that gains or loses a list fails to compile until this signature changes with it.
void WriteWordLists(ContentTree& tree, const std::string& folder, const WordList (&lists)[5])
{
    for (const WordList& list : lists)
    {
        // Starts the text afresh for each file with a heading such as "# NAMES prefix.dat: one
        // word per line; an empty line ends the list".
        std::string text =
            "# " + folder + " " + list.file + ": one word per line; an empty line ends the list\n";
        // Each word brings its own line break and no empty line is added after the last, so the
        // end of the file closes the list. The empty title list of the player names skips this
        // loop and leaves a file with just its heading.
        for (const std::string& word : list.words)
            text += word + "\n";
        // The folder and the name are joined with a slash, giving for example NAMES/prefix.dat and
        // PLAYERNAMES/prefix.dat.
        tree.WriteText(folder + "/" + list.file, text);
    }
}
} // namespace

// Puts thirteen files into the tree: the quests, the tips, five word lists for each of two
// folders, and the manifest. Each writer is filled completely before it is handed over, and none
// is shared between files, so the blocks below don't depend on one another's order.
void BuildTextContent(ContentTree& tree)
{
    formats::BlockTextWriter quests;
    quests.Comment(" Quest introductions, one line per text, grouped by quest kind.");
    // The outer loop keeps the texts of a kind together, in table order. With the present table it
    // gives 21 lines: four for KILLMONSTER, two for MASTERQUEST and three for each of the other
    // five kinds.
    for (const QuestTexts& kind : kQuestTexts)
        for (const std::string& text : kind.texts)
            quests.Line(kind.keyword, text);
    tree.WriteText("QUESTS/quests.dat", quests);

    formats::BlockTextWriter tips;
    tips.Comment(" Loading-screen tips.");
    for (const std::string& text : kGeneralTips)
        tips.Line("TIP", text);
    // Has to stay between the two loops, since it heads the context tips in the same file as the
    // general ones.
    tips.Comment(" Tips shown once, the first time each situation comes up.");
    // These lines have three fields where the general tips have two, which is why they carry a
    // keyword of their own.
    for (const ContextTip& tip : kContextTips)
        tips.Line("CONTEXT_TIP", tip.context, tip.text);
    tree.WriteText("TIPS/tips.dat", tips);

    // The folder name serves twice, as the path of the files and as part of their headings.
    WriteWordLists(tree, "NAMES", kGameNames);
    WriteWordLists(tree, "PLAYERNAMES", kPlayerNames);

    formats::BlockTextWriter manifest;
    manifest.Comment(" Level style files, relative to the program folder.");
    // Keeps the order of the table, so the catacombs stay first, the place that decides the style
    // of the first level. The paths already include the TEMPLATES folder, although the manifest
    // itself lies in it.
    for (const std::string& style : kLevelStyles)
        manifest.Line("TEMPLATE", style);
    tree.WriteText("TEMPLATES/manifest.dat", manifest);
}
} // namespace content
