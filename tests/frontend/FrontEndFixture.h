#pragma once

// The front-end tests' program folder: the interface fixture's font, art and click sound (tests/ui), with a
// few screen helpers. The screen is 1024 x 768 unless a test changes it, so a cursor position is its own
// virtual point.

#include "frontend/MenuScreen.h"
#include "ui/WindowFixture.h"

#include <string>
#include <vector>

// A transition the queue holds, as the application would apply it.
struct Transition
{
    int state;
    int parameter;
    bool operator==(const Transition&) const = default;
};

struct FrontEndFixture : WindowFixture
{
    FrontEndFixture()
    {
        fontTexture = cache->AddTexture(device, "FONT/font.png", "FONT/fonta.png", false, false);
    }
    ~FrontEndFixture() { cache->ReleaseTexture(fontTexture); }

    const Material* FontTexture() const { return FromId<Material>(fontTexture); }
    const BitmapFont* Font() const { return FromId<BitmapFont>(font); }

    // A 256 x 48 button with its top-left corner at (x, y) that plays the click sound.
    UiButton* AddButton(MenuScreen& screen, float x, float y, int id)
    {
        if (click == 0)
            click = cache->AddSample("SOUNDS/UI/click.wav", false);
        return screen.AddButton(new UiButton(device, nullptr, 0, click, x, y, 256, 48, TextureRect{},
                                             TextureRect{}, kAnchorTopLeft, id, kVirtualScreenWidth,
                                             kVirtualScreenHeight));
    }
    static void PointAt(MenuScreen& screen, int x, int y)
    {
        screen.mouse.cursorX = x;
        screen.mouse.cursorY = y;
    }
    // The left button goes down on the screen at the point; the screen's frame runs; the button comes up.
    static void ClickAt(MenuScreen& screen, int x, int y, float seconds = 0.016f)
    {
        PointAt(screen, x, y);
        screen.OnMouseMessage(msg::kLButtonDown, 0);
        screen.Update(nullptr, seconds);
        screen.OnMouseMessage(msg::kLButtonUp, 0);
    }
    int Plays() const { return sound.CountCalls("PlaySample"); }
    // What the queue was asked for, applied in turn; the queue is empty after.
    std::vector<Transition> Asked()
    {
        std::vector<Transition> asked;
        while (stateQueue.PendingCount() > 0)
        {
            stateQueue.Update(0.0f);
            asked.push_back({stateQueue.currentState, stateQueue.currentParameter});
        }
        return asked;
    }

    ResourceId click = 0;
    ResourceId fontTexture = 0;
};

// A screen that notes the manager's calls on it, each as "<name> <operation>".
class RecordingScreen : public MenuScreen
{
  public:
    RecordingScreen(FrontEndFixture& f, std::string name, std::vector<std::string>& calls,
                    bool backdrop = true)
        : MenuScreen(f.cache.get(), &f.settings, &f.stateQueue, nullptr), name(std::move(name)), calls(calls),
          backdrop(backdrop)
    {
    }
    void OnEnter() override
    {
        Note("OnEnter");
        MenuScreen::OnEnter();
    }
    void OnLeave() override { Note("OnLeave"); }
    void Update(Window* window, float seconds) override
    {
        Note("Update");
        lastStep = seconds;
        MenuScreen::Update(window, seconds);
    }
    void RenderScene(GraphicsDevice*) override { Note("RenderScene"); }
    void Render(GraphicsDevice*) override { Note("Render"); }
    void OnKeyMessage(unsigned message, WParam key) override
    {
        Note("OnKeyMessage");
        MenuScreen::OnKeyMessage(message, key);
    }
    void OnMouseMessage(unsigned message, WParam wParam) override
    {
        Note("OnMouseMessage");
        MenuScreen::OnMouseMessage(message, wParam);
    }
    void RestoreDevice(GraphicsDevice*) override { Note("RestoreDevice"); }
    bool ShowsBackdrop() const override { return backdrop; }

    float lastStep = -1.0f;

  private:
    void Note(const char* operation) { calls.push_back(name + " " + operation); }

    std::string name;
    std::vector<std::string>& calls;
    bool backdrop;
};
