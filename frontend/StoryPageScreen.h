#pragma once

#include "frontend/MenuScreen.h"
#include "frontend/ScreenFade.h"

#include <memory>

// What the two intro pages share between the pet and the game: they fade in from black over two pictures
// that slide down the page, one after the other, offer "Continue..." once the fade-in is over (and only
// then, so it cannot be pressed twice), and fade out to black when it is pressed; the page then takes its
// leave and the story goes on. Neither shows the backdrop.
class StoryPageScreen : public MenuScreen
{
  public:
    static constexpr int kContinue = 0;
    static constexpr float kPictureStart = 344.0f;
    static constexpr float kPictureEnd = 1024.0f;
    static constexpr float kPictureSpeed = 20.0f;
    // The second picture follows the first this far up.
    static constexpr float kPictureGap = 680.0f;

    ~StoryPageScreen() override;

    void Update(Window* window, float seconds) override;
    // The text, the pictures with the shades over the text, the button, then the black over everything.
    void Render(GraphicsDevice* device) override;
    void RestoreDevice(GraphicsDevice* device) override;
    bool ShowsBackdrop() const override { return false; }
    // "Continue..." starts the fade-out and leaves the list.
    int HandleMouse(Window* window) override;

    bool ContinueShown() const;
    const TextLabel* GetText() const { return text; }

    float pictureOffset = kPictureStart;
    ScreenFade fade;

  protected:
    // The page's two pictures and the column they slide down.
    struct Pictures
    {
        const char* first;
        const char* second;
        float x;
    };
    StoryPageScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd,
                    Pictures pictures);

    // The art, the shades, the pictures, the button, and the page's text label at its place.
    void CreatePage(GraphicsDevice* device, const char* startText, float textX, float textY, float textScale);
    // Every entry starts the page again from black; the music stops for the story.
    void StartPage();
    // The page's own motion before the pictures move.
    virtual void MoveText(float /*seconds*/) {}
    // The fade-out is over: the page takes its leave and asks for what follows.
    virtual void Finish() = 0;

    TextLabel* text = nullptr;

  private:
    void PlacePictures();

    Pictures pictures;
    std::unique_ptr<UiButton> continueButton;
    UiImage* firstPicture = nullptr;
    UiImage* secondPicture = nullptr;
};
