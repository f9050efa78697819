/*
 * Loads the shared art of the item windows, builds their common frame and close button, and draws
 * the backdrops, marks and sockets that go with an item. The load methods store resource ids and
 * the build and draw methods turn those ids into materials, so loading comes first. Two reusable
 * quads, made once, serve every mark and socket: a draw call binds the wanted texture and gives
 * the quad a new position. Positions and sizes are in virtual screen units.
 */
#include "ui/ItemWindow.h"

#include "app/Material.h"
#include "app/Settings.h"
#include "characters/Character.h"
#include "characters/Quest.h"
#include "data/Item.h"
#include "data/ItemRecord.h"
#include "platform/device/GraphicsDevice.h"
#include "world/level/LevelStock.h"

namespace
{
// The three parts of a frame, 512 wide: 256 + 256 + 128 high, their texture rectangles trimmed so the
// seams do not bleed.
constexpr float kFrameWidth = 512.0f;
constexpr float kFrameTallPart = 256.0f;
constexpr float kFrameBottomPart = 128.0f;
constexpr float kFrameSeam = 0.0015f;
constexpr float kFrameBottomSeam = 0.01f;

constexpr float kCloseSide = 51.0f;
constexpr float kSocketSide = 48.0f;
constexpr float kMarkSide = 32.0f;

// Null counts as having no picture, so the result of a lookup can be passed in unchecked.
bool HasPicture(const Material* material)
{
    return material != nullptr && material->hasTexture;
}
} // namespace

// An item matches by name, socket count, uniqueness and number of passive effects. What those
// effects are is not compared. A null item, or a quest that wants no item, never matches.
bool ItemMatchesDescriptor(const Quest& quest, const Item* item)
{
    const ItemRecord* wanted = quest.requiredItem.get();
    if (item == nullptr || wanted == nullptr)
        return false;
    const auto passives = static_cast<int32_t>(wanted->effects[Activations::kPassive].size());
    return item->sockets == wanted->sockets && item->unique == (wanted->unique != 0) &&
           item->GetEffectCount(Activations::kPassive) == passives && item->name == wanted->name;
}

// The returned image still belongs to the item, so it must not outlive the item's icon. Null means
// there is nothing to draw.
const UiImage* IconOf(const Item& item)
{
    return item.icon && HasPicture(item.icon->material) ? item.icon.get() : nullptr;
}

ItemWindow::ItemWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                       AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
}

ItemWindow::~ItemWindow() = default;

// Must run before AddCloseButton and MakeMarkImages, which look up the ids set here.
void ItemWindow::LoadButtonAndSocketArt(GraphicsDevice* device)
{
    buttonArt = LoadTexture(device, "MENUS/uibuttons.png", "MENUS/uibuttonsa.png");
    socketArt = LoadTexture(device, "MENUS/socket.png", "MENUS/socketa.png");
}

void ItemWindow::LoadMarkArt(GraphicsDevice* device)
{
    magicBackdrop = LoadTexture(device, "MENUS/magicicon.png", "MENUS/modeicona.png");
    uniqueBackdrop = LoadTexture(device, "MENUS/uniqueicon.png", "MENUS/modeicona.png");
    artifactBackdrop = LoadTexture(device, "MENUS/artifacticon.png", "MENUS/modeicona.png");
    questMark = LoadTexture(device, "MENUS/questitem.png", "MENUS/questitema.png");
    gradeMark = LoadTexture(device, "MENUS/goldstar.png", "MENUS/stara.png");
    eliteMark = LoadTexture(device, "MENUS/elite.png", "MENUS/elitea.png");
}

void ItemWindow::AddFrame(GraphicsDevice* device, float left, const char* top, const char* centre,
                          const char* bottom)
{
    const ResourceId topArt = LoadColorKeyedTexture(device, top);
    const ResourceId bottomArt = LoadColorKeyedTexture(device, bottom);
    const ResourceId centreArt = LoadColorKeyedTexture(device, centre);
    const auto part = [&](ResourceId art, float y, float height, float v0, float v1)
    {
        sprites.AddToFront(new UiImage(device, FromId<Material>(art), left, y, kFrameWidth, height, 0.0f, v0,
                                       1.0f, v1, kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight));
    };
    part(topArt, 0.0f, kFrameTallPart, 0.0f, 1.0f - kFrameSeam);
    part(centreArt, kFrameTallPart, kFrameTallPart, kFrameSeam, 1.0f - kFrameSeam);
    // The parts stack without overlap from 0 to 256, 512 and 640. Only edges that meet another
    // part are trimmed, so this one runs to the full 1.0 at its foot.
    part(bottomArt, 2 * kFrameTallPart, kFrameBottomPart, kFrameBottomSeam, 1.0f);
}

void ItemWindow::AddCloseButton(GraphicsDevice* device, float x, float y, int id)
{
    auto* art = FromId<Material>(buttonArt);
    // The two rectangles lie one above the other in the same art, rows 1 to 51 and 52 to 102.
    UiButton* close = buttons.AddToFront(new UiButton(
        device, art, 0, clickSample, x, y, kCloseSide, kCloseSide, TexelRect(art, 1, 1, 51, 51),
        TexelRect(art, 1, 52, 51, 102), kAnchorTopLeft, id, kVirtualScreenWidth, kVirtualScreenHeight));
    close->SetTooltip("Close");
}

void ItemWindow::MakeMarkImages(GraphicsDevice* device)
{
    auto* art = FromId<Material>(socketArt);
    socketImage =
        std::make_unique<UiImage>(device, art, 0.0f, 0.0f, kSocketSide, kSocketSide, 0.0f, 0.0f, 1.0f, 1.0f,
                                  kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight);
    markImage = std::make_unique<UiImage>(device, art, 0.0f, 0.0f, kMarkSide, kMarkSide, 0.0f, 0.0f, 1.0f,
                                          1.0f, kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
}

// The order of the tests decides: an item that is both artifact and unique gets the artifact
// backdrop. Null means no backdrop, which DrawWith accepts.
const Material* ItemWindow::BackdropOf(const Item& item) const
{
    if (!ShowsMagic(item))
        return nullptr;
    if (item.artifact)
        return FromId<Material>(artifactBackdrop);
    if (item.unique)
        return FromId<Material>(uniqueBackdrop);
    return FromId<Material>(magicBackdrop);
}

void ItemWindow::DrawWith(GraphicsDevice* device, const Material* material, const UiImage& quad, float x,
                          float y) const
{
    if (!HasPicture(material))
        return;
    // The quad gives only its shape, so the texture has to be bound before it is rendered.
    BindWidgetTexture(device, material);
    quad.RenderUntexturedAt(device, x, y, kVirtualScreenWidth, kVirtualScreenHeight);
}

void ItemWindow::DrawMarks(GraphicsDevice* device, const Item& item, const Character* questOwner, float left,
                           float top, float right) const
{
    // Without a quest owner no quest mark is drawn. Several matching quests draw the same mark on
    // the same spot.
    if (questOwner)
        for (const std::unique_ptr<Quest>& quest : questOwner->journey.quests)
            if (quest && ItemMatchesDescriptor(*quest, &item))
                DrawWith(device, FromId<Material>(questMark), *markImage, left, top);
    // Subtracting the mark's width makes it end at the right edge: with right at 400 it starts at
    // 368. The variant mark below uses the same corner and covers this one when an item has both.
    if (item.grade > 0)
        DrawWith(device, FromId<Material>(gradeMark), *markImage, right - kMarkSide, top);
    // The template's variant: 1 elite, 2 legendary.
    if (item.variant > 0)
        DrawWith(device, FromId<Material>(eliteMark), *markImage, right - kMarkSide, top);
}

void ItemWindow::DrawSockets(GraphicsDevice* device, const Item& item, float x, float y) const
{
    const int32_t count = item.sockets;
    for (int32_t k = 0; k < count; ++k)
    {
        // Centres the column on y. Three sockets lie at y - 48, y and y + 48, two at y - 24 and y
        // + 24.
        const float at =
            y + kSocketSide * static_cast<float>(k) - kSocketSide / 2 * static_cast<float>(count - 1);
        socketImage->RenderAt(device, x, at, kVirtualScreenWidth, kVirtualScreenHeight);
        // Contents may be fewer than the sockets, and a socket without a piece keeps just its
        // empty picture.
        if (static_cast<size_t>(k) < item.contents.size() && item.contents[static_cast<size_t>(k)])
            DrawWith(device, FromId<Material>(item.contents[static_cast<size_t>(k)]->iconMaterial),
                     *socketImage, x, at);
    }
}

// Texture stage states stay on the device until they are set again, so this puts stage 0 back to
// linear filtering and the mip filter from the settings.
void ItemWindow::RestoreFiltering(GraphicsDevice* device) const
{
    device->SetTextureStageState(0, TextureStageState::MipFilter,
                                 static_cast<uint32_t>(settings->GetInt(IntSetting::MipFilter)));
    device->SetTextureStageState(0, TextureStageState::MinFilter,
                                 static_cast<uint32_t>(TextureFilter::Linear));
    device->SetTextureStageState(0, TextureStageState::MagFilter,
                                 static_cast<uint32_t>(TextureFilter::Linear));
}
