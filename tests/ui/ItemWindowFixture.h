#pragma once

// What the item window tests share: the window fixture's folder with every mark and outline the item windows
// load, items with icons of a given size made through a cache, and the list of quads a drawing put on the
// screen, each with the texture bound for it and where it went.

#include "WindowFixture.h"
#include "app/Material.h"
#include "data/GameServices.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "tests/data/ItemDoubles.h"

#include <sstream>
#include <string>
#include <vector>

// One quad drawn: the texture bound for it ("carried" when the draw bound none and showed whatever was bound
// before) and the point its view put the quad's anchor on.
struct DrawnQuad
{
    std::string texture;
    float x, y;
};

inline std::vector<DrawnQuad> DrawnQuads(const std::vector<std::string>& log)
{
    std::vector<DrawnQuad> quads;
    std::string texture;
    float x = 0.0f, y = 0.0f;
    for (const std::string& line : log)
    {
        if (line.rfind("SetTexture 0 ", 0) == 0)
            texture = line.substr(13);
        else if (line.rfind("SetTransform View ", 0) == 0)
        {
            std::istringstream numbers(line.substr(18));
            float m[16] = {};
            for (float& value : m)
                numbers >> value;
            x = m[12] + 512.0f;
            y = 384.0f - m[13];
        }
        else if (line.rfind("DrawPrimitive TriangleFan", 0) == 0)
        {
            quads.push_back({texture, x, y});
            texture = "carried";
        }
    }
    return quads;
}

struct ItemWindowFixture
{
    ItemWindowFixture()
    {
        for (const char* art :
             {"MENUS/magicicon.png", "MENUS/uniqueicon.png", "MENUS/artifacticon.png", "MENUS/modeicona.png",
              "MENUS/questitem.png", "MENUS/questitema.png", "MENUS/goldstar.png", "MENUS/stara.png",
              "MENUS/elite.png", "MENUS/elitea.png", "MENUS/socket.png", "MENUS/socketa.png",
              "MENUS/erroricon.png", "MENUS/erroricona.png", "MENUS/shieldicon.png", "MENUS/shieldicona.png",
              "MENUS/ringicon.png", "MENUS/ringicona.png", "ITEMS/gem.png"})
            f.folder.Write(art, PngBytes(32, 32, 0xFF8040C0u));
        services.device = f.device;
        services.cache = f.cache.get();
        services.settings = &f.settings;
    }

    // An item of the type with an icon of the size in pixels; the icon is the item's own picture.
    std::unique_ptr<Item> MakeIconItem(const std::string& name, ItemType type, int width, int height)
    {
        const std::string picture = "ITEMS/" + name + ".png";
        f.folder.Write(picture,
                       PngBytes(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0xFF40C0FFu));
        auto source = MakeTemplate(name, type, 100);
        source->SetIcon(picture, "");
        source->iconWidth = width;
        source->iconHeight = height;
        templates.push_back(std::move(source));
        return Item::CreateFromTemplate(services, *templates.back());
    }

    // The tag of the texture a cache material holds, as the device log names it.
    std::string TagOf(ResourceId material) const
    {
        const auto* art = FromId<Material>(material);
        return art && art->hasTexture ? f.device->ResourceTag(art->GetTexture()) : std::string("none");
    }
    std::string TagOfIcon(const Item& item) const { return TagOf(item.iconMaterial); }

    // The quads drawn with a texture, in order.
    std::vector<DrawnQuad> DrawsWith(const std::vector<DrawnQuad>& quads, const std::string& tag) const
    {
        std::vector<DrawnQuad> found;
        for (const DrawnQuad& quad : quads)
            if (quad.texture == tag)
                found.push_back(quad);
        return found;
    }

    WindowFixture f;
    GameServices services;
    std::vector<std::unique_ptr<ItemTemplate>> templates;
};
