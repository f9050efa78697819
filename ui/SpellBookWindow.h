#pragma once

#include "ui/GameWindow.h"

#include <array>
#include <memory>

// The hero's spell book on the left half: his three schools of six spells with his level in each school's
// skill, and his active spell above them. A spell he cannot cast yet carries a cross over its icon. The
// slots only answer their slot codes (their edges count, as an item slot's do); what a click on one does is
// the interface's.
class SpellBookWindow : public GameWindow
{
  public:
    SpellBookWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                    AppStateQueue* stateQueue);

    bool IsMouseOver() override;
    // The frame, the school levels, the icons (crossed where the hero falls short), then the texts.
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;

    // Where the icon of slot `slot` of school `school` stands.
    static float SlotX(int slot);
    static float SlotY(int school);

    const TextLabel& SchoolValue(int school) const { return *schoolValues[static_cast<size_t>(school)]; }
    // How many icons the last frame covered with the cross.
    int CrossesDrawn() const { return crossesDrawn; }

  private:
    void Build(GraphicsDevice* device);
    void RenderSpellIcons(GraphicsDevice* device);

    std::unique_ptr<UiImage> iconSprite;
    ResourceId crossTexture = 0;
    ResourceId buttonArt = 0;
    std::array<TextLabel*, 3> schoolValues{};
    int crossesDrawn = 0;
};
