/*
 * Runs the scene after the hero's fall, in which he buys his way back or quits. Show prices the
 * offers and starts a fade in from black; Step, once a frame, moves the fade, the model and the
 * sounds and passes a click to TakeOffer. Neither an accepted offer nor Quit closes the dialog at
 * once: both set fadeSpeed to 1, and Step closes it when the screen is black. The sign of
 * fadeSpeed is thus the shared state: negative while fading in, zero at rest, positive while
 * leaving, when clicks and widgets are off.
 */
#include "ui/RevivalDialog.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/Material.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundManager.h"
#include "app/widgets/QuadVertexBuffer.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "characters/ProgressTables.h"
#include "data/Inventory.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Camera.h"
#include "platform/device/GraphicsDevice.h"
#include "platform/media/SoundLibrary.h"
#include "ui/DialogButtons.h"
#include "ui/GameUI.h"
#include "world/client/RunningGame.h"
#include "world/level/Level.h"
#include "world/level/VisitedLevel.h"

#include <algorithm>
#include <string>

namespace
{
constexpr float kCentreX = 512.0f;
constexpr float kChooseX = 136.0f;
constexpr float kFirstChooseY = 512.0f;
// Buttons and texts share this step, so each text keeps its place beside its button: buttons at
// 512, 597 and 682, texts 25 higher at 487, 572 and 657.
constexpr float kOfferStep = 85.0f;
constexpr float kTitleY = 64.0f;
constexpr float kHeadingY = 100.0f;
constexpr float kOfferX = 255.0f;
constexpr float kFirstOfferY = 487.0f;
constexpr float kOfferWrap = 700.0f;
constexpr float kQuitX = 940.0f;
constexpr float kQuitY = 730.0f;
// Dorn stands in a place of its own below every level, framed by the dialog's camera.
constexpr Vec3 kEye{0.0f, -83.0f, 0.0f};
// The camera looks at a point 5 above the model's origin, from 17 above that origin and 25 in
// front. The three places belong together and have to move together.
constexpr Vec3 kLookAt{0.0f, -95.0f, -25.0f};
constexpr Vec3 kModelPlace{0.0f, -100.0f, -25.0f};
constexpr Vec3 kLight{0.0f, -1.0f, 0.0f};
// How far below the effects volume the world's sounds go while Dorn speaks.
constexpr int kEffectsDucking = 75;
// These two stand in when RestoreEffectsVolume has no settings to read.
constexpr int kDefaultVolume = 100;
constexpr int kDefaultMaster = 60;
// The third offer goes three levels up, or to the town from the first three.
constexpr int32_t kUpwardJourney = -3;
constexpr int32_t kDeepestForTown = 3;
// Below this depth the nearby level may lie above as well as below.
constexpr int32_t kDeepestOnlyDown = 2;
constexpr int kUpwardChance = 50;
constexpr int32_t kChooseDorn = 48;
constexpr int32_t kChoice = 49;
constexpr int32_t kImpossible = 41;
constexpr int32_t kLowGold = 46;

// Experience a level takes, by the table of advances; nothing below level 1.
int32_t AdvanceAt(int32_t level)
{
    // Level 0 gives 0, so at level 1 the difference Show takes is the whole first advance. Levels
    // past the table use its last entry.
    return level < 1 ? 0 : ExperienceToAdvance(std::min(level, kMaxCharacterLevel));
}

int32_t FameThresholdAt(int32_t rank)
{
    // The rank is capped before it becomes an index, which keeps the lookup inside the table; rank
    // 0 and below cost no fame.
    return rank < 1 ? 0 : kFameRanks[static_cast<size_t>(std::min(rank, kMaxFameRank))].threshold;
}

// Each offer names just the price it charges, and depth matters to the last one alone: at depth 3
// it promises the town, at depth 4 three levels upward.
std::string OfferText(size_t offer, const RevivalDialog::Price& price, int32_t depth)
{
    switch (offer)
    {
    case 0:
        return "I will \bheal\b you to full strength, and allow you to continue at your \bcurrent location\b "
               "- "
               "however, I will require \b" +
               std::to_string(price.experience) + " Experience\b and \b" + std::to_string(price.fame) +
               " Fame\b as compensation...";
    case 1:
        return "I will \bheal\b you to full strength, and \btransport\b you to a nearby level, but you must "
               "pay "
               "me \b" +
               std::to_string(price.gold) + " Gold\b in return.";
    default:
        return depth > kDeepestForTown
                   ? "I will \bheal\b you to full strength, and \btransport\b you \bthree levels\b upward, "
                     "but "
                     "your \bgold\b must remain here where you have fallen...for a time..."
                   : "I will \bheal\b you to full strength, and \btransport\b you back to the town of "
                     "\bGrove\b, but your \bgold\b must remain here where you have fallen...for a time...";
    }
}
} // namespace

RevivalDialog::RevivalDialog(GraphicsDevice* device, RefManager* resources, Settings* settings,
                             ParticleManager* particles, GlowManager* glows, AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue), particles(particles), glows(glows),
      camera(std::make_unique<Camera>(settings)),
      modelWorld(MatrixTranslation(kModelPlace.x, kModelPlace.y, kModelPlace.z)),
      fadeQuad(std::make_unique<QuadVertexBuffer>(device, *settings))
{
    fadeQuad->SetColor(0.0f, 0.0f, 0.0f, 1.0f);
    camera->eye = kEye;
    camera->target = kLookAt;
    // Eye and target are set before this call, and the dialog does not move the camera afterwards:
    // RenderModel uses the view and projection as they stand.
    camera->Update();
    Build(device);
    model = std::make_unique<ModelInstance>(device, *resources, *settings, "MONSTERS/DORN/dorn.sms", "", "");
    model->PlayAnimationByName("IDLE", true, 1.0f);
}

RevivalDialog::~RevivalDialog()
{
    // The channel is stopped before its sample is given back, and the effects end while the model
    // they were attached to still exists.
    StopAmbient();
    effects.Release();
    resources->ReleaseSample(ambientSample);
}

void RevivalDialog::Build(GraphicsDevice* device)
{
    ambientSample = resources->AddSample("SOUNDS/AMBIENT/dorn.wav", true);
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    Material* art = FromId<Material>(buttonsTexture);
    const DialogButtonArt rects = DialogButtonRects(art);
    // The ids run 28, 29, 30 in the order of the offers, and Step turns an id back into an offer
    // by subtracting kFirstOffer. The same index serves prices, offerLabels and chooseButtons.
    for (size_t i = 0; i < kOffers; ++i)
        chooseButtons[i] = AddCaptionedButton(
            device, art, kChooseX, kFirstChooseY + kOfferStep * static_cast<float>(i), kDialogButtonWidth,
            kDialogButtonHeight, rects.normal, rects.hover, kFirstOffer + static_cast<int>(i), "Choose");
    const auto label = [&](const std::string& text, float x, float y, int alignment)
    {
        return texts.AddToFront(new TextLabel(device, FontTexture(), Font(), text, x, y, 1.0f, false,
                                              alignment, kVirtualScreenWidth, kVirtualScreenHeight));
    };
    label("Out of the darkness, \bDorn\b approaches...", kCentreX, kTitleY, TextLabel::kAlignCentre);
    label("\b\"Choose Your Dorn\"\b", kCentreX, kHeadingY, TextLabel::kAlignCentre);
    // Show replaces these texts with the priced offers before the dialog is seen open.
    const char* placeholders[kOffers] = {"Choice 1", "Choice 2", "Load from the last saved location..."};
    for (size_t i = 0; i < kOffers; ++i)
    {
        offerLabels[i] = label(placeholders[i], kOfferX, kFirstOfferY + kOfferStep * static_cast<float>(i),
                               TextLabel::kAlignLeft);
        offerLabels[i]->SetWrapWidth(device, kOfferWrap);
    }
    AddCaptionedButton(device, art, kQuitX, kQuitY, kDialogButtonWidth, kDialogButtonHeight, rects.normal,
                       rects.hover, kQuit, "Quit");
}

// Works without a level, a hero or the sound: depth then counts as 0, the prices stay zero, and
// the channel stays at -1.
void RevivalDialog::Show(GraphicsDevice* device, const Level* level)
{
    // Opened again while open: the old loop and effects go first, so nothing plays twice.
    StopAmbient();
    effects.Release();
    quitRequested = false;
    // The fade starts at full black and falls by 100 a second, so the scene is clear after about
    // 2.55 seconds.
    fade = kBlack;
    fadeSpeed = -1.0f;
    if (ambientSample != 0)
        ambientChannel = GetSoundLibrary().PlaySample(FromId<SoundSample>(ambientSample));
    if (model)
        effects.Attach(*model, particles, glows);
    open = true;

    prices = {};
    if (hero)
    {
        const Character::Statistics& stats = hero->stats;
        // The stay costs a tenth of the step from the previous level and rank to the present ones,
        // in whole numbers. If the table gave 1000 for this level and 400 for the one before, the
        // price would be 600 / 10 = 60 experience; a hero with 25 left would be asked for 25.
        Price& stay = prices[0];
        stay.experience = (AdvanceAt(stats.level) - AdvanceAt(stats.level - 1)) / 10;
        stay.fame = (FameThresholdAt(stats.fameRank) - FameThresholdAt(stats.fameRank - 1)) / 10;
        // Never more than he has, nor less than nothing.
        stay.experience = std::clamp(stay.experience, 0, std::max(stats.experience, 0));
        stay.fame = std::clamp(stay.fame, 0, std::max(stats.fame, 0));
        // A tenth of the purse, rounded down: 1234 gold makes 123, and fewer than 10 make the
        // journey free. The third price stays zero here, because that offer takes the gold by
        // dropping it.
        prices[1].gold = static_cast<int32_t>(std::min<uint32_t>(hero->inventory->GetGold() / 10, INT32_MAX));
    }
    const int32_t depth = level ? level->depth : 0;
    for (size_t i = 0; i < kOffers; ++i)
        offerLabels[i]->SetText(device, OfferText(i, prices[i], depth));
    // Presses from before the opening are forgotten, so they cannot choose an offer.
    mouse.Reset();
    keyboard.Clear();
}

bool RevivalDialog::IsMouseOver()
{
    return open;
}

int RevivalDialog::ClickedButton(bool clicked)
{
    // Once an offer is taken or Quit pressed, further clicks find no button; without this a second
    // click during the fade would charge the hero again. While fading in, the buttons already
    // answer.
    if (fadeSpeed > 0.0f)
        return -1;
    return GameWindow::ClickedButton(clicked);
}

bool RevivalDialog::CanPay(const Price& price) const
{
    // Gold is unsigned and the price signed, so both are widened to 64 bits before they are
    // compared.
    return hero && hero->stats.experience >= price.experience && hero->stats.fame >= price.fame &&
           int64_t{hero->inventory->GetGold()} >= int64_t{price.gold};
}

// Needs a hero, which Step checks before calling: CanPay answers false without one, and the
// refusal below would then reach through a null pointer.
void RevivalDialog::TakeOffer(size_t offer, Level& level, GameUI* owner)
{
    const Price& price = prices[offer];
    if (!CanPay(price))
    {
        // Refused as every refusal of the interface: the hero's voice and the error sound. The dialog stays.
        const int32_t event =
            int64_t{hero->inventory->GetGold()} < int64_t{price.gold} ? kLowGold : kImpossible;
        // Want of gold is tested first, so the low-gold event is used even when fame or experience
        // falls short too.
        if (owner)
            owner->Refuse(event);
        else
            hero->Say(event, false);
        return;
    }
    hero->Say(kChoice, true);
    hero->SetState(AiStates::kIdle);
    // The effects go before the maxima are read below, so the healing goes by the values he has
    // without them.
    hero->ClearEffects();
    hero->AdjustLife(static_cast<float>(hero->GetMaxLife()));
    // Just the first of the minions is healed, and its place in the list may hold null.
    if (!hero->party.minions.empty())
        if (Character* companion = hero->party.minions.front())
            companion->AdjustLife(static_cast<float>(companion->GetMaxLife()));
    hero->AdjustMana(static_cast<float>(hero->GetMaxMana()));
    hero->AdjustStamina(static_cast<float>(hero->GetMaxStamina()));
    // The price is taken as negative awards. Parts an offer does not charge are zero, so these
    // three lines serve every offer without a case of their own.
    hero->AwardExperience(level, nullptr, -price.experience, false);
    hero->AwardFame(level, nullptr, -price.fame, false);
    hero->RemoveGold(static_cast<uint32_t>(price.gold));
    // From here the dialog is leaving: ClickedButton reports nothing more, and Step closes it at
    // full black.
    fadeSpeed = 1.0f;
    switch (offer)
    {
    case 0:
        level.AddHealingLight(*hero);
        break;
    case 1:
        // The offset is the one Step drew earlier in this same frame; positive leads down,
        // negative up.
        level.ConfirmTravelText(nearbyOffset, true);
        break;
    default:
        // Nothing was charged for this offer, so the whole purse is still there to be dropped. It
        // has to fall before the journey is asked for, while the hero is on this level.
        hero->inventory->DropGold(level);
        // The gold left behind keeps the level's picture of it from being forgotten for a while.
        if (level.grids.exploredMap)
            level.grids.exploredMap->timeStamp = hero->age;
        // The hero's own record of this depth gets the same time as the level's map, so the two
        // agree.
        if (VisitedLevel* snapshot = hero->FindVisitedLevel(level.depth))
            snapshot->timeStamp = hero->age;
        // The same three levels up are asked for at any depth; only the words of the offer change
        // near the town.
        level.ConfirmTravelText(kUpwardJourney, true);
        break;
    }
}

void RevivalDialog::Step(const WindowStep& step)
{
    if (!open)
        return;
    const float seconds = step.elapsed;

    const int volume = settings->GetInt(IntSetting::SfxVolume);
    SoundLibrary& library = GetSoundLibrary();
    // Set anew each frame, so a change in the settings is heard at once. A volume of 100 becomes
    // 25, and anything up to 75 becomes 0 instead of going negative.
    library.SetEffectsMasterVolume(EffectsMasterVolume(std::max(volume - kEffectsDucking, 0),
                                                       settings->GetInt(IntSetting::MasterVolume)));
    // Dorn's own loop is given the setting without the ducking, held within 0 to 255.
    if (ambientChannel != -1)
        library.SetChannelVolumeAbsolute(ambientChannel, std::clamp(volume, 0, 255));
    if (hero)
        hero->UpdateNarrator(0.0f);

    if (fadeSpeed != 0.0f)
    {
        fade += seconds * fadeSpeed * kFadeRate;
        // The comparison is strict for a reason: Show starts at exactly kBlack, and a first frame
        // of zero length would otherwise count as a finished fade out and close the dialog. The
        // test against zero below spares a fade out that has just begun in the same way.
        if (fade > kBlack)
        {
            fade = kBlack;
            fadeSpeed = 0.0f;
            SetOpen(false);
            // The menu is asked for after the dialog has closed, so its sounds and effects have
            // already ended.
            if (quitRequested && stateQueue)
                stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
        }
        else if (fade < 0.0f)
        {
            // Dorn's invitation waits until the fade in is over, and is spoken once, since
            // fadeSpeed then rests at zero.
            if (hero)
                hero->Say(kChooseDorn, true);
            fade = 0.0f;
            fadeSpeed = 0.0f;
        }
    }

    if (model)
    {
        // The model moves first, so its effects follow this frame's pose and not the last one.
        model->Update(seconds);
        effects.Update(*model, modelWorld, particles);
    }
    if (step.window)
        mouse.UpdateCursor(step.window);
    // The hover is worked out after the cursor has moved and before the click is judged, so a
    // click goes by where the cursor is now.
    UpdateHover();
    const int id = ClickedButton(mouse.WasPressed(0) || mouse.WasDoubleClicked(0));

    const int32_t depth = step.level ? step.level->depth : 0;
    // The length is drawn before the click is handled, because TakeOffer reads it. Up to depth 2
    // it leads down; from depth 3 it may turn upward, and two levels up from there still leaves
    // depth 1.
    nearbyOffset = RandomInt(1, 2);
    if (RandomInt(0, 100) < kUpwardChance && depth > kDeepestOnlyDown)
        nearbyOffset = -nearbyOffset;

    if (id == kQuit)
    {
        // Quitting has no price and works without a hero; it shares the fade out with the offers,
        // and quitRequested tells the end of the fade to go to the menu.
        if (hero)
            hero->Say(kChoice, true);
        fadeSpeed = 1.0f;
        quitRequested = true;
    }
    else if (id >= kFirstOffer && id < kFirstOffer + static_cast<int>(kOffers) && hero && step.level)
        TakeOffer(static_cast<size_t>(id - kFirstOffer), *step.level, step.owner);
    // The click was the dialog's: nothing else of the interface or the world takes it.
    if (id != -1 && step.owner)
        step.owner->ResetWindowInput();

    // The managers are the game's, but the effects on the model live in them, so they are moved on
    // from here while the dialog is up.
    if (particles)
        particles->Update(seconds);
    if (glows)
        glows->Update(seconds);
    // Cleared last, after the click was read; a press left standing would count again next frame.
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

void RevivalDialog::Draw(GraphicsDevice* device, const WindowDrawing&)
{
    if (!open || device == nullptr)
        return;
    // The fade runs from 0 to 255, the quad's alpha from 0 to 1: a fade of 51 draws at 0.2.
    fadeQuad->SetColor(0.0f, 0.0f, 0.0f, fade / kBlack);
    fadeQuad->Draw(device);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kFalse);
    // Leaving, the black quad is all that is drawn, in step with ClickedButton. Fading in, the
    // widgets are drawn over it at full strength from the first frame.
    if (fadeSpeed > 0.0f)
    {
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        return;
    }
    Render(device);
}

void RevivalDialog::RenderModel(GraphicsDevice* device, RunningGame& game)
{
    if (!open || device == nullptr)
        return;
    // The model is given its world matrix times the view, while particles and glows take the view
    // alone. Lighting is on for the model and switched off before the effects.
    device->SetTransform(TransformType::Projection, camera->projection);
    game.ApplyLighting(device, modelWorld);
    if (model)
        model->Render(device, modelWorld * camera->view, kLight, true);
    device->SetRenderState(RenderState::Lighting, 0);
    if (particles)
        particles->Render(device, camera->view, camera.get());
    if (glows)
        glows->Render(device, camera->view, camera.get());
}

void RevivalDialog::StopAmbient()
{
    if (ambientChannel != -1)
        GetSoundLibrary().StopChannel(ambientChannel);
    // Forgetting the channel makes a second call do nothing, so it cannot stop another sound that
    // has since been given the same channel.
    ambientChannel = -1;
}

void RevivalDialog::RestoreEffectsVolume() const
{
    const int volume = settings ? settings->GetInt(IntSetting::SfxVolume) : kDefaultVolume;
    const int master = settings ? settings->GetInt(IntSetting::MasterVolume) : kDefaultMaster;
    GetSoundLibrary().SetEffectsMasterVolume(EffectsMasterVolume(volume, master));
}

void RevivalDialog::SetOpen(bool flag)
{
    // The clean-up runs on the change from open to closed, not on each call with false. Opening
    // through here sets just the flag; the sound, the effects and the prices come from Show.
    if (!flag && open)
    {
        StopAmbient();
        effects.Release();
        // The world's sounds were turned down for Dorn; the game after the dialog has them back.
        RestoreEffectsVolume();
    }
    open = flag;
}

void RevivalDialog::RestoreDeviceObjects(GraphicsDevice* device)
{
    // Of the dialog's own objects, the fade quad is the one filled again here.
    fadeQuad->Fill(device, *settings);
}

// Null may be passed for either manager; Step and RenderModel then pass over its updating and
// drawing.
void RevivalDialog::SetEffectManagers(ParticleManager* particleManager, GlowManager* glowManager)
{
    effects.Release();
    particles = particleManager;
    glows = glowManager;
    // Opened before the managers came: Dorn's points take their effects now.
    if (open && model && fadeSpeed <= 0.0f)
        effects.Attach(*model, particles, glows);
}
