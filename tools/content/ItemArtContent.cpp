// The art the item and spell tables name: for every piece of gear a model of its type (GearModels.h), for
// every other model a small painted box, for the worn models of armour, boots and gloves a body of the hero's
// skeleton, for every collision name a box to bump into (a static mesh, as the items' collision is read),
// for every icon a picture of the item or the spell with its silhouette for a mask (ItemIcons.h,
// SpellIcons.h), and for every light a soft round glow. The tables are the one list
// of these names, so this module reads them back from the tree rather than keep a second list that could
// drift from them; each file is made from its name and its item's type, size and value alone, so the same
// tables always give the same bytes.
#include "tools/content/ContentArt.h"
#include "tools/content/FigureArt.h"
#include "tools/content/GearModels.h"
#include "tools/content/HeroFigure.h"
#include "tools/content/ItemIcons.h"
#include "tools/content/Modules.h"
#include "tools/content/SpellIcons.h"

#include "tools/formats/PngWriter.h"
#include "tools/formats/SkinnedMeshFile.h"
#include "tools/formats/StaticMeshFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace formats;

namespace content
{
namespace
{
constexpr int kPictureSize = 64;
// Models that show no icon of their own (the chests, the barrel, the fountain, the level objects) wear this.
constexpr const char* kSharedPicture = "ITEMS/item_wood.png";

std::uint32_t NameSeed(const std::string& name)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

std::string Stem(const std::string& name)
{
    return name.substr(0, name.rfind('.'));
}

// What a table line holds after "<KEY>:", empty when the line holds no such key.
std::string KeyValue(const std::string& line, const char* key)
{
    const std::string open = std::string("<") + key + ">:";
    const size_t at = line.find(open);
    return at == std::string::npos ? std::string() : line.substr(at + open.size());
}

// A line's values, which are kept apart by colons.
std::vector<std::string> Fields(const std::string& values)
{
    std::vector<std::string> fields;
    std::istringstream split(values);
    for (std::string field; std::getline(split, field, ':');)
        fields.push_back(field);
    return fields;
}

// The names of the files a table's lines name below its own folders, in the order met.
std::vector<std::string> NamedFiles(const std::string& text, const std::string& key)
{
    std::vector<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // The tables are written with CR LF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (const std::string& field : Fields(KeyValue(line, key.c_str())))
            if (field.rfind("ITEMS/", 0) == 0 || field.rfind("SPELLS/", 0) == 0 ||
                field.rfind("PLAYER/", 0) == 0)
                names.push_back(field);
    }
    return names;
}

// What an item block of the table says of the art its models need.
struct ItemFacts
{
    std::string type;
    int value = 0;
    int cellsHigh = 1;
};

// What the item blocks say of their art: the facts of the first block naming each model or worn model, and
// each icon picture's item with the picture's mask beside it.
struct ItemTable
{
    std::map<std::string, ItemFacts> byModel;
    std::map<std::string, std::pair<IconItem, std::string>> byIcon;
};

ItemTable ReadItemTable(const std::string& text)
{
    ItemTable table;
    std::istringstream lines(text);
    std::string line;
    ItemFacts block;
    std::vector<std::string> models;
    std::vector<std::string> icon;
    const auto value = [&line](const char* key) { return KeyValue(line, key); };
    // Effect blocks inside an item have a TYPE and a VALUE of their own, which are not the item's.
    int inner = 0;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("[ITEM]") != std::string::npos)
        {
            block = {};
            models.clear();
            icon.clear();
            inner = 0;
        }
        else if (line.find("[/ITEM]") != std::string::npos)
        {
            for (const std::string& model : models)
                table.byModel.emplace(model, block);
            // ICON:picture:mask:width:height, the height in pixels of 48 a cell.
            if (icon.size() >= 2)
            {
                const std::string& picture = icon[0];
                const std::string stem = Stem(picture.substr(picture.rfind('/') + 1));
                IconItem item{block.type, stem, block.value};
                if (icon.size() >= 4)
                {
                    item.width = std::max(1, std::atoi(icon[2].c_str()));
                    item.height = std::max(1, std::atoi(icon[3].c_str()));
                }
                table.byIcon.emplace(picture, std::make_pair(item, icon[1]));
            }
        }
        else if (const size_t open = line.find_first_not_of(" \t");
                 open != std::string::npos && line[open] == '[')
            inner += line.compare(open, 2, "[/") == 0 ? -1 : 1;
        else if (inner > 0)
            continue;
        else if (const std::string type = value("TYPE"); !type.empty())
            block.type = type;
        else if (const std::string worth = value("VALUE"); !worth.empty())
            block.value = std::atoi(worth.c_str());
        else if (const std::string fields = value("ICON"); !fields.empty())
        {
            icon = Fields(fields);
            if (icon.size() >= 4)
                block.cellsHigh = std::max(1, std::atoi(icon[3].c_str()) / 48);
        }
        else
            for (const char* key : {"MODEL", "ANIMATED_MODEL"})
                if (const std::string model = value(key); !model.empty())
                    models.push_back(model);
    }
    return table;
}

// Each spell's icon: its picture and mask, its sphere and its size (48 x 48 unless the line says).
struct SpellIcon
{
    std::string picture, mask, sphere;
    int width = 48, height = 48;
};

std::vector<SpellIcon> ReadSpellIcons(const std::string& text)
{
    std::vector<SpellIcon> icons;
    std::istringstream lines(text);
    std::string line;
    SpellIcon spell;
    const auto value = [&line](const char* key) { return KeyValue(line, key); };
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("[SPELL]") != std::string::npos)
            spell = {};
        else if (line.find("[/SPELL]") != std::string::npos)
        {
            if (!spell.mask.empty())
                icons.push_back(spell);
        }
        else if (const std::string sphere = value("SPHERE"); !sphere.empty())
            spell.sphere = sphere;
        else if (const std::string fields = value("ICON"); !fields.empty())
        {
            const std::vector<std::string> parts = Fields(fields);
            spell.picture = parts[0];
            spell.mask = parts.size() > 1 ? parts[1] : std::string();
            if (parts.size() >= 4)
            {
                spell.width = std::max(1, std::atoi(parts[2].c_str()));
                spell.height = std::max(1, std::atoi(parts[3].c_str()));
            }
        }
    }
    return icons;
}

// The hero's worn model of an armour, boots or gloves, in the gear's cell its worth gives.
std::optional<formats::SkinnedMeshFile> WornMesh(const ItemFacts& item)
{
    if (item.type == "SHIRT")
    {
        const Worth worth = WorthOf(item.value);
        return HeroWornMesh(WornPart::Armour, worth == Worth::Cheap    ? WornCell::Padded
                                              : worth == Worth::Common ? WornCell::Mail
                                                                       : WornCell::Scale);
    }
    if (item.type == "BOOTS")
        return HeroWornMesh(WornPart::Boots, WornCell::Leather);
    if (item.type == "GLOVES")
        return HeroWornMesh(WornPart::Gloves, WornCell::Leather);
    return std::nullopt;
}

RgbaImage GlowPicture(std::uint32_t seed)
{
    const float warm = static_cast<float>(seed & 0xFF) / 255.0f;
    RgbaImage image(kPictureSize, kPictureSize);
    const float half = kPictureSize / 2.0f;
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
        {
            const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            const float k = std::fmax(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f);
            const float glow = k * k;
            SetPixel(image, x, y, glow, glow * (0.6f + 0.3f * warm), glow * (0.3f + 0.5f * (1 - warm)));
        }
    return image;
}

RgbaImage WoodPicture()
{
    RgbaImage image(kPictureSize, kPictureSize);
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
        {
            const float u = static_cast<float>(x) / kPictureSize, v = static_cast<float>(y) / kPictureSize;
            const float shade = 0.7f + 0.3f * TileFractal(u * 2, v * 16, 2, 3, 77);
            SetPixel(image, x, y, 0.55f * shade, 0.4f * shade, 0.24f * shade);
        }
    return image;
}

// A box about a metre wide standing on the ground, painted with the picture (named from the model's
// folder).
StaticMeshFile ItemMesh(const std::string& picture, std::uint32_t seed)
{
    const float half = 0.35f + 0.25f * static_cast<float>(seed % 7) / 6.0f;
    const float height = 0.3f + 0.9f * static_cast<float>((seed >> 3) % 7) / 6.0f;
    StaticMeshFile mesh;
    PaintWithPicture(mesh, picture, "ITEM");
    mesh.objects.push_back(QuadsObject(BoxQuads({-half, 0, -half * 0.6f}, {half, height, half * 0.6f})));
    return mesh;
}

std::string ReadTreeFile(const ContentTree& tree, const std::string& name)
{
    std::ifstream in(tree.Root() + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

void BuildItemArtContent(ContentTree& tree)
{
    const std::string items = ReadTreeFile(tree, "ITEMS/items.dat");
    const std::string spells = ReadTreeFile(tree, "SPELLS/spells.dat");
    if (items.empty() || spells.empty())
    {
        tree.Fail("the item art needs ITEMS/items.dat and SPELLS/spells.dat written first");
        return;
    }
    std::set<std::string> written(tree.Names().begin(), tree.Names().end());
    const auto once = [&written](const std::string& name) { return written.insert(name).second; };

    const ItemTable table = ReadItemTable(items);
    std::set<std::string> icons;
    // An item's icon is a picture of it, its mask its silhouette.
    for (const auto& [name, icon] : table.byIcon)
        if (once(name) && once(icon.second))
        {
            const IconPictures pictures = ItemIconPictures(icon.first);
            tree.Write(name, WritePng(pictures.picture, false));
            tree.Write(icon.second, WritePng(pictures.mask, false));
        }
    // A spell's is the sign of what it does, glowing in its sphere's colour.
    for (const SpellIcon& spell : ReadSpellIcons(spells))
        if (once(spell.picture) && once(spell.mask))
        {
            const std::string file = spell.picture.substr(spell.picture.rfind('/') + 1);
            const IconPictures pictures =
                SpellIconPictures(Stem(file), spell.sphere, spell.width, spell.height);
            tree.Write(spell.picture, WritePng(pictures.picture, false));
            tree.Write(spell.mask, WritePng(pictures.mask, false));
        }
    for (const std::string& text : {items, spells})
        for (const std::string& name : NamedFiles(text, "ICON"))
        {
            icons.insert(name);
            if (once(name))
                tree.Fail("no picture is drawn for the icon " + name);
        }
    for (const std::string& name : NamedFiles(items, "LIGHT"))
        if (once(name))
            tree.Write(name, WritePng(GlowPicture(NameSeed(name)), false));
    for (const std::string& name : NamedFiles(items, "COLLISION"))
        if (once(name))
            tree.Write(name, WriteStaticMesh(CollisionBoxMesh(1.2f, 2.0f)));

    const auto factsOf = [&table](const std::string& name)
    {
        const auto found = table.byModel.find(name);
        return found == table.byModel.end() ? ItemFacts{} : found->second;
    };
    bool gearPictureUsed = false;
    for (const std::string& name : NamedFiles(items, "ANIMATED_MODEL"))
    {
        if (!once(name))
            continue;
        if (const std::optional<formats::SkinnedMeshFile> worn = WornMesh(factsOf(name)))
            tree.Write(name, WriteSkinnedMesh(*worn));
        else
            tree.Fail("no worn model is made for " + name);
    }

    bool sharedPictureUsed = false;
    std::vector<std::string> models = NamedFiles(items, "MODEL");
    for (const char* key : {"OPEN_MODEL", "CLOSE_MODEL"})
        for (const std::string& name : NamedFiles(items, key))
            models.push_back(name);
    for (const std::string& name : models)
    {
        if (!once(name))
            continue;
        const ItemFacts item = factsOf(name);
        if (const auto gear = GearBoxes(item.type, item.cellsHigh, item.value))
        {
            gearPictureUsed = true;
            const std::string picture = kGearPicture;
            tree.Write(name, WriteStaticMesh(PaintedMesh(*gear, picture.substr(picture.rfind('/') + 1))));
            continue;
        }
        const std::string icon = Stem(name) + ".png";
        const bool ownPicture = icons.count(icon) != 0;
        sharedPictureUsed = sharedPictureUsed || !ownPicture;
        const std::string picture = ownPicture ? icon : kSharedPicture;
        tree.Write(name, WriteStaticMesh(ItemMesh(picture.substr(picture.rfind('/') + 1), NameSeed(name))));
    }
    if (sharedPictureUsed && once(kSharedPicture))
        tree.Write(kSharedPicture, WritePng(WoodPicture(), false));
    if (gearPictureUsed && once(kGearPicture))
        tree.Write(kGearPicture, WritePng(GearPicture(), false));
}
} // namespace content
