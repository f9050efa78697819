#pragma once

#include "frontend/NamingScreen.h"

#include <array>
#include <cstdint>

// A new hero: the player types a name and chooses gender, face and hairstyle while the hero stands in the
// backdrop's preview. Accept hands name, looks, generation 0 and a save file no saved game uses yet to the
// game, then the pet follows; Back returns to the main menu. Each visit starts with an empty name and the
// looks of the last visit.
class HeroCreationScreen : public NamingScreen
{
  public:
    static constexpr int kMale = kFirstChoice;
    static constexpr int kFemale = kSecondChoice;
    static constexpr int kNextHairstyle = 5;
    static constexpr int kPreviousHairstyle = 6;
    static constexpr int kNextFace = 7;
    static constexpr int kPreviousFace = 8;
    static constexpr int kRandomFeatures = 9;
    // Faces and hairstyles by gender (0 male, 1 female).
    static constexpr std::array<int32_t, 2> kFaceCounts{8, 8};
    static constexpr std::array<int32_t, 2> kHairstyleCounts{13, 19};

    HeroCreationScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                       FrontEnd* frontEnd);

    void Create(GraphicsDevice* device) override;
    // An empty name, and the preview made again at the next backdrop drawing.
    void OnEnter() override;
    // The chosen gender lit, and the preview made again when the looks changed.
    void RenderScene(GraphicsDevice* device) override;
    int HandleMouse(Window* window) override;
    // With a name: name, looks, generation and a free save into the game, then the next screen.
    void Accept() override;
    // Face and hairstyle back inside the gender's counts: past the last is the first, before the first the
    // last.
    void WrapAppearance();

    bool PreviewDue() const { return previewDue; }

    int32_t gender = 0;
    int32_t face = 0;
    int32_t hairstyle = 0;

  protected:
    // What sets a descendant's screen apart: the name's title, where Back leads, the screen after Accept
    // and whether the hero carries a retired hero's line on.
    struct Road
    {
        const char* nameTitle;
        int back;
        int next;
        bool descendant;
    };
    HeroCreationScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                       FrontEnd* frontEnd, Road road);

  private:
    void Refresh();

    Road road;
    bool previewDue = false;
};
