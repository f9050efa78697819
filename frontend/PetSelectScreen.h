#pragma once

#include "frontend/NamingScreen.h"

// The hero's pet, the step after hero creation: a dog or a cat, standing beside the hero in the backdrop,
// and its name. Accept hands the kind and the name to the game, then the intro story follows; Back returns
// to hero creation. Each visit starts with an empty name and the kind of the last visit (a dog at first).
class PetSelectScreen : public NamingScreen
{
  public:
    static constexpr int kDog = kFirstChoice;
    static constexpr int kCat = kSecondChoice;

    PetSelectScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd);

    void Create(GraphicsDevice* device) override;
    void OnEnter() override;
    // The chosen kind lit, and the pet's preview made again when the kind changed.
    void RenderScene(GraphicsDevice* device) override;
    int HandleMouse(Window* window) override;
    // With a name: kind and name into the game, then the first intro page.
    void Accept() override;

    bool PreviewDue() const { return previewDue; }

    bool dogChosen = true;

  protected:
    // Where Back leads: hero creation, or the descendant's creation.
    PetSelectScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd,
                    int back);

  private:
    bool previewDue = false;
};
