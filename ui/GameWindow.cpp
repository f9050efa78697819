/*
 * Gives in-game windows their shared behaviour: holding cached art, building buttons and frame
 * pictures, collecting input, finding the button under the cursor and drawing. Key and mouse
 * messages leave pressed flags that last until Step, Update or ClearPressed wipes them, so a click
 * has to be read before that. Click, hover and tooltip queries share one search, which scales the
 * cursor to the virtual screen and takes the first button hit. Loaders record what they take from
 * the resource manager, and the destructor returns it once the widgets are gone.
 */
#include "ui/GameWindow.h"

#include "app/BitmapFont.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "platform/device/GraphicsDevice.h"

namespace
{
constexpr float kCaptionOffsetX = 0.0f;
constexpr float kCaptionOffsetY = -15.0f;
constexpr float kCaptionScale = 1.0f;
constexpr float kFramePartWidth = 512.0f;
constexpr float kFrameTallPart = 256.0f;
constexpr float kFrameBottomPart = 128.0f;
constexpr float kCloseSide = 51.0f;

// Declared without a body: a widget type needs its own specialisation before RenderBatched can be
// used with it.
template <class Widget> const Material* TextureOf(const Widget& widget);
template <> const Material* TextureOf(const UiImage& image)
{
    return image.material;
}
template <> const Material* TextureOf(const TextLabel& label)
{
    return label.GetFontTexture();
}

// Binds a texture only for the first widget of each run that shares one; nothing counts as bound at first.
template <class Widget> void RenderBatched(const PointerList<Widget>& list, GraphicsDevice* device)
{
    const Material* bound = nullptr;
    for (auto* node = list.Head(); node; node = node->next)
    {
        const Widget* widget = node->element;
        if (widget == nullptr)
            continue;
        // Only neighbours share a binding, as the list is not sorted: textures A, A, B, A mean
        // three full renders and one with the texture already bound. That shorter path relies on
        // the previous widget having left its texture on the device.
        if (TextureOf(*widget) != bound)
        {
            widget->Render(device);
            bound = TextureOf(*widget);
        }
        else
        {
            widget->RenderWithBoundTexture(device);
        }
    }
}
} // namespace

// Only the font and its texture are loaded here; clickSample stays 0 until LoadClickSample runs.
GameWindow::GameWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                       AppStateQueue* stateQueue)
    : settings(settings), resources(resources), stateQueue(stateQueue)
{
    fontTexture = resources->AddTexture(device, "FONT/font.png", "FONT/fonta.png", false, true);
    font = resources->AddFont("FONT/font.ini");
}

GameWindow::~GameWindow()
{
    // Widgets go before the resources, since they were built on materials and fonts that the
    // releases below may free.
    sprites.Clear();
    texts.Clear();
    buttons.Clear();
    resources->ReleaseSample(clickSample);
    resources->ReleaseFont(font);
    resources->ReleaseTexture(fontTexture);
    // One release for each load, even if two loads returned the same id.
    for (const ResourceId texture : ownTextures)
        resources->ReleaseTexture(texture);
}

Material* GameWindow::FontTexture() const
{
    return FromId<Material>(fontTexture);
}

const BitmapFont* GameWindow::Font() const
{
    return FromId<BitmapFont>(font);
}

ResourceId GameWindow::LoadTexture(GraphicsDevice* device, const std::string& colourName,
                                   const std::string& alphaName)
{
    // emplace_back returns the new entry, so the id is recorded for the destructor and handed to
    // the caller in one step.
    return ownTextures.emplace_back(resources->AddTexture(device, colourName, alphaName, false, true));
}

ResourceId GameWindow::LoadColorKeyedTexture(GraphicsDevice* device, const std::string& name)
{
    return ownTextures.emplace_back(
        resources->AddColorKeyedTexture(device, name, true, kDefaultColorKey, false, true));
}

// Call it once, before adding buttons: they are given clickSample as it stands, and a second call
// would overwrite an id that the destructor releases only once.
void GameWindow::LoadClickSample()
{
    clickSample = resources->AddSample("SOUNDS/UI/click.wav", false);
}

UiButton* GameWindow::AddCaptionedButton(GraphicsDevice* device, Material* art, float x, float y, float width,
                                         float height, const TextureRect& normalRect,
                                         const TextureRect& hoverRect, int id, const std::string& caption)
{
    // The list owns the button; the returned pointer is for further setup and must not be deleted
    // by the caller.
    auto* button = buttons.AddToFront(new UiButton(device, art, 0, clickSample, x, y, width, height,
                                                   normalRect, hoverRect, kAnchorCentre, id,
                                                   kVirtualScreenWidth, kVirtualScreenHeight));
    SetCaptions(device, *button, caption);
    return button;
}

void GameWindow::AddFrame(GraphicsDevice* device, float left, const std::string& top,
                          const std::string& centre, const std::string& bottom, float bottomV0,
                          float bottomV1)
{
    // Loaded top, bottom, centre although stacked top, centre, bottom; the textures are released
    // in this loading order.
    const ResourceId topArt = LoadColorKeyedTexture(device, top);
    const ResourceId bottomArt = LoadColorKeyedTexture(device, bottom);
    const ResourceId centreArt = LoadColorKeyedTexture(device, centre);
    const auto part = [&](ResourceId art, float y, float height, float v0, float v1)
    {
        sprites.AddToFront(new UiImage(device, FromId<Material>(art), left, y, kFramePartWidth, height, 0.0f,
                                       v0, 1.0f, v1, kAnchorTopLeft, kVirtualScreenWidth,
                                       kVirtualScreenHeight));
    };
    // The parts start at y 0, 256 and 512 and end at 640, leaving the lowest 128 units of the
    // virtual screen free.
    part(topArt, 0.0f, kFrameTallPart, 0.0f, 0.9985f);
    part(centreArt, kFrameTallPart, kFrameTallPart, 0.0015f, 1.0f);
    part(bottomArt, 2 * kFrameTallPart, kFrameBottomPart, bottomV0, bottomV1);
}

UiButton* GameWindow::AddCloseButton(GraphicsDevice* device, Material* art, float x, float y, int id)
{
    // The sheet holds the two faces one above the other: rows 1 to 51 for the normal one, 52 to
    // 102 for the hovered one.
    UiButton* close = buttons.AddToFront(new UiButton(
        device, art, 0, clickSample, x, y, kCloseSide, kCloseSide, TexelRect(art, 1, 1, 51, 51),
        TexelRect(art, 1, 52, 51, 102), kAnchorTopLeft, id, kVirtualScreenWidth, kVirtualScreenHeight));
    close->SetTooltip("Close");
    return close;
}

void GameWindow::SetCaptions(GraphicsDevice* device, UiButton& button, const std::string& caption)
{
    button.SetLitCaptions(device, caption, FontTexture(), Font(), kCaptionOffsetX, kCaptionOffsetY,
                          kCaptionScale, TextLabel::kAlignCentre);
}

// ClickedButton and HoveredButton read the id at the time of the query, so the same button answers
// with the new id from here on.
void GameWindow::SetAnswer(GraphicsDevice* device, UiButton& button, const std::string& caption, int id)
{
    SetCaptions(device, button, caption);
    button.id = id;
}

// Leaves the pressed flags standing: the caller must follow with ClearPressed, or the same press
// is answered again on the next frame. There is no open test here because UpdateHover and the base
// ClickedButton make their own, and a closed window yields -1.
int GameWindow::StepClicked(const WindowStep& step)
{
    if (step.window)
        mouse.UpdateCursor(step.window);
    UpdateHover();
    // Windows can report the second press of a quick pair as a double click, so either flag counts
    // as a click.
    return ClickedButton(mouse.WasPressed(0) || mouse.WasDoubleClicked(0));
}

void GameWindow::ClearPressed()
{
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

MousePoint GameWindow::ScaledCursor()
{
    // On a 1280 x 960 screen a cursor at 640, 480 becomes 512, 384.
    return mouse.ScaledPosition(static_cast<float>(settings->GetInt(IntSetting::ScreenWidth)),
                                static_cast<float>(settings->GetInt(IntSetting::ScreenHeight)),
                                static_cast<float>(kVirtualScreenWidth),
                                static_cast<float>(kVirtualScreenHeight));
}

bool GameWindow::CursorInside(float left, float top, float right, float bottom)
{
    if (!open)
        return false;
    const MousePoint point = ScaledCursor();
    const auto px = static_cast<float>(point.x);
    const auto py = static_cast<float>(point.y);
    return left <= px && px <= right && top <= py && py <= bottom;
}

bool GameWindow::CursorInLeftHalf()
{
    return open && ScaledCursor().x <= kVirtualScreenWidth / 2;
}

bool GameWindow::CursorInRightHalf()
{
    return open && ScaledCursor().x >= kVirtualScreenWidth / 2;
}

bool GameWindow::IsMouseOver()
{
    return false;
}

// Releases are dropped as well as presses while closed, so the flags stay as they were at closing
// until ResetInput clears them.
void GameWindow::KeyEvent(unsigned message, WParam key)
{
    if (open)
        keyboard.OnKeyMessage(message, key);
}

void GameWindow::MouseEvent(unsigned message, WParam wParam)
{
    if (open)
        mouse.OnMouseMessage(message, wParam);
}

void GameWindow::UpdateHover()
{
    if (!open)
        return;
    const MousePoint point = ScaledCursor();
    // Every button gets the point, not just the first one hit, so that a button the cursor has
    // left can drop its hover state.
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element)
            node->element->UpdateHover(point);
}

UiButton* GameWindow::ButtonUnderCursor()
{
    if (!open)
        return nullptr;
    const MousePoint point = ScaledCursor();
    // A miss is -1, so no button may use -1 as its id: callers would take it for no button at all.
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element && node->element->HitId(point) != -1)
            return node->element;
    return nullptr;
}

int GameWindow::HoveredButton()
{
    const UiButton* button = ButtonUnderCursor();
    return button ? button->id : -1;
}

int GameWindow::ClickedButton(bool clicked)
{
    if (!clicked)
        return -1;
    const UiButton* button = ButtonUnderCursor();
    if (!button)
        return -1;
    button->PlayClickSound();
    return button->id;
}

int GameWindow::HoveredTooltip(std::string& text)
{
    const UiButton* button = ButtonUnderCursor();
    if (!button)
        return -1;
    text = button->GetTooltip();
    return button->id;
}

void GameWindow::Update(Window* window, float)
{
    if (!open)
        return;
    // The window is passed on unconditionally, whereas Step skips this read when it has none.
    mouse.UpdateCursor(window);
    UpdateHover();
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

// An override that acts on clicks must read them before calling this, because the pressed flags
// are gone when it returns.
void GameWindow::Step(const WindowStep& step)
{
    if (!open)
        return;
    if (step.window)
        mouse.UpdateCursor(step.window);
    UpdateHover();
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

void GameWindow::SetOpen(bool flag)
{
    open = flag;
}

void GameWindow::Close(Level*)
{
    // Goes through the virtual SetOpen, so a window that overrides opening and closing has its own
    // work done here too.
    SetOpen(false);
}

void GameWindow::RestoreDeviceObjects(GraphicsDevice*) {}

void GameWindow::Draw(GraphicsDevice* device, const WindowDrawing&)
{
    Render(device);
}

void GameWindow::ResetInput()
{
    mouse.Reset();
    keyboard.Clear();
}

void GameWindow::Render(GraphicsDevice* device) const
{
    // RenderTexts tests neither the open flag nor the device, so this check covers it; RenderFrame
    // repeats the test because it can be called on its own.
    if (!open || device == nullptr)
        return;
    RenderFrame(device);
    RenderTexts(device);
}

void GameWindow::RenderFrame(GraphicsDevice* device) const
{
    if (!open || device == nullptr)
        return;
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    RenderWidgetList(*this, device);
    // Must come after the sprites and before the buttons; RenderTexts sets no blend state and
    // relies on this one.
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
}

void GameWindow::RenderTexts(GraphicsDevice* device) const
{
    RenderBatched(texts, device);
}

// Tests neither the open flag nor the device and leaves blending as it finds it; RenderFrame sees
// to these before calling.
void RenderWidgetList(const GameWindow& window, GraphicsDevice* device)
{
    RenderBatched(window.sprites, device);
}
