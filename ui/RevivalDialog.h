#pragma once

#include "data/ModelAttachments.h"
#include "platform/core/Math.h"
#include "ui/GameWindow.h"

#include <array>
#include <memory>

class Camera;
class GlowManager;
class ModelInstance;
class ParticleLookup;
class ParticleManager;
class QuadVertexBuffer;
class RunningGame;

// What the fallen hero sees: out of a black fade Dorn rises in a private scene of its own (its camera, its
// model with the model's particles and glows, an ambient loop) and offers three ways back, each at a price,
// or lets the player quit to the menus. An offer taken heals the hero and the pet, takes the price and, for
// the second and third, asks the level for the journey; then the dialog fades to black and closes. It covers
// both halves of the screen, so the world stands still behind it.
//
// The camera, the model, the fade quad and the effect lists are the dialog's; the managers are the game's.
class RevivalDialog : public GameWindow
{
  public:
    static constexpr int kQuit = 11;
    static constexpr int kFirstOffer = 28;
    static constexpr size_t kOffers = 3;
    // Full black, and the fade's speed: the alpha moves by 100 a second.
    static constexpr float kBlack = 255.0f;
    static constexpr float kFadeRate = 100.0f;

    struct Price
    {
        int32_t fame = 0;
        int32_t experience = 0;
        int32_t gold = 0;
    };

    RevivalDialog(GraphicsDevice* device, RefManager* resources, Settings* settings,
                  ParticleManager* particles, GlowManager* glows, AppStateQueue* stateQueue);
    ~RevivalDialog() override;

    // Opens fading in from black, starts the ambient loop and the model's effects, and prices the three
    // offers for the hero bound and the level's depth.
    void Show(GraphicsDevice* device, const Level* level);
    // The sound, the fade, the model, the hover, then (unless fading out) a click on an offer or Quit; the
    // nearby journey's length is drawn every frame.
    void Step(const WindowStep& step) override;
    // -1 while fading out: the buttons are gone until the dialog closes.
    int ClickedButton(bool clicked) override;
    // Covers the whole screen while open.
    bool IsMouseOver() override;
    // The fade over everything, then the widgets unless fading out.
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;
    // Dorn, its particles and its glows in the dialog's own view, before the 2D pass.
    void RenderModel(GraphicsDevice* device, RunningGame& game);
    // Closing stops the ambient loop, ends the model's effects and gives the effects their volume back.
    void SetOpen(bool flag) override;
    void RestoreDeviceObjects(GraphicsDevice* device) override;
    // The game's managers, made after the interface and ended before it: the effects shown through the old
    // ones end (while they still stand) before the new ones are kept.
    void SetEffectManagers(ParticleManager* particleManager, GlowManager* glowManager);

    ResourceId buttonsTexture = 0;
    ResourceId ambientSample = 0;
    int ambientChannel = -1;
    std::array<TextLabel*, kOffers> offerLabels{};
    std::array<UiButton*, kOffers> chooseButtons{};
    std::array<Price, kOffers> prices{};
    float fade = kBlack;
    float fadeSpeed = 0.0f;
    bool quitRequested = false;
    // The second offer's journey in levels, drawn anew every frame.
    int32_t nearbyOffset = 1;
    ParticleManager* particles;
    GlowManager* glows;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<ModelInstance> model;
    AttachedEffects effects;
    Matrix modelWorld;
    std::unique_ptr<QuadVertexBuffer> fadeQuad;

  private:
    void Build(GraphicsDevice* device);
    // Whether the hero still has what the offer asks; prices are set when the dialog opens, so the purse may
    // have changed since.
    bool CanPay(const Price& price) const;
    void TakeOffer(size_t offer, Level& level, GameUI* owner);
    void StopAmbient();
    void RestoreEffectsVolume() const;
};
