/*
 * Runs the 3D scene behind the menus, with a camera gliding along a path and a hero and a pet
 * standing at marked places. Enter loads the scene, makes the previews and then reads the scene's
 * markers, which place camera, previews, glows and sounds. Each frame Update moves the camera and
 * effects, RenderOffscreen fills the shadow map and the blur copy, and RenderBackdrop uses both,
 * so it has to come last. Particles, glows, sound emitters, lighting and render targets belong to
 * the game object and are shared with it; the scene can be released and loaded again while the
 * previews live on.
 */
#include "frontend/FrontEndBackdrop.h"

#include "app/Geometry.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundEmitterList.h"
#include "app/SoundManager.h"
#include "app/StringUtils.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterTables.h"
#include "characters/Monster.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/KeyLines.h"
#include "data/MonsterTemplateSet.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/BoundingBox.h"
#include "engine/scene/Scene.h"
#include "platform/device/GraphicsDevice.h"
#include "world/client/Client.h"

#include <algorithm>
#include <cmath>

namespace
{
// The shadow map covers a square of this side around the hero's stand, 25 units each way. The
// projection and the limit in ShadowReach both use it and have to agree.
constexpr float kShadowSide = 50.0f;
constexpr float kShadowNear = 0.01f;
constexpr float kShadowFar = 2000.0f;
// The silhouettes are drawn black onto white with alpha 0, so the scene multiplied by the map keeps its
// colour outside them.
constexpr Color kShadowClear = 0x00FFFFFF;
// The shadow is laid on by drawing scene geometry a second time at the same depth; the bias keeps
// the two from fighting.
constexpr uint32_t kShadowDepthBias = 16;
// Beyond a preview's own reach, what its shadow map's filtering spreads: a few texels of the smallest map.
constexpr float kShadowSpread = 1.0f;
constexpr float kLightLevel = 0.5f;

bool Begins(const std::string& upperName, const char* word)
{
    // Searching backwards from position 0 can match only at the very start: "GLOW2" begins with
    // "GLOW", "MYGLOW" does not. The name must already be in upper case.
    return upperName.rfind(word, 0) == 0;
}

void SetDepth(GraphicsDevice* device, uint32_t on)
{
    device->SetRenderState(RenderState::ZWriteEnable, on);
    device->SetRenderState(RenderState::ZEnable, on);
}
} // namespace

FrontEndBackdrop::FrontEndBackdrop(GraphicsDevice* device, RefManager* cache, Settings* settings,
                                   SoundManager* sound, Client* game)
    : cache_(cache), settings_(settings), sound_(sound), game_(game),
      camera_(std::make_unique<Camera>(settings))
{
    // Without a cache the texture id stays 0, which the destructor takes as nothing to release.
    if (cache_)
        blackTexture_ =
            cache_->AddColorKeyedTexture(device, kBlackTexture, true, kDefaultColorKey, false, false);
}

FrontEndBackdrop::~FrontEndBackdrop()
{
    // With the previews gone first, the detaching inside ReleaseBackdropScene finds nothing left
    // to do.
    heroPreview_.reset();
    petPreview_.reset();
    ReleaseBackdropScene();
    if (cache_ && blackTexture_ != 0)
        cache_->ReleaseTexture(blackTexture_);
}

void FrontEndBackdrop::Enter(GraphicsDevice* device)
{
    LoadBackdropScene(device);
    // Null records give the plain default hero, and this call makes the pet as well. Both have to
    // exist before LoadBackdropContent, which puts them on their markers and attaches their
    // effects.
    CreateHeroPreview(nullptr, nullptr, 0, 0, 0);
    LoadBackdropContent();
    // Raised last, because it lets the effects update and the passes draw. ReleaseBackdropScene
    // doesn't lower it, so the drawing code checks the scene pointer itself.
    loaded_ = true;
}

void FrontEndBackdrop::LoadBackdropScene(GraphicsDevice* device)
{
    // A scene already held is kept, so repeated calls take one reference, matching the single
    // release.
    if (sceneId_ == 0 && cache_)
        sceneId_ = cache_->AddScene(device, kScenePath, "", false, false, 1, false);
}

void FrontEndBackdrop::ReleaseBackdropScene()
{
    // The previews outlive the scene, so their effects are detached here and attached again by
    // LoadBackdropContent. The old path index may stay: Update doesn't use it without a scene.
    DetachPreviewEffects();
    if (cache_ && sceneId_ != 0)
        cache_->ReleaseScene(sceneId_);
    sceneId_ = 0;
}

void FrontEndBackdrop::LoadBackdropContent()
{
    // Without a scene nothing below happens: the music isn't restarted and the game's effects
    // aren't cleared.
    const Scene* scene = FromId<Scene>(sceneId_);
    if (!scene)
        return;
    if (sound_)
    {
        sound_->StopMusic();
        sound_->Update();
        sound_->PlayMusic(kTitleMusic, true);
    }
    // The previews let go of their effects while the managers still hold them; ClearAll below
    // would otherwise remove them behind the previews' backs. AttachPreviewEffects at the end
    // makes them anew.
    DetachPreviewEffects();
    if (game_)
    {
        if (game_->soundEmitters)
            game_->soundEmitters->Clear();
        if (game_->particles)
            game_->particles->ClearAll();
        if (game_->glows)
            game_->glows->ClearAll();
        if (game_->lighting)
        {
            game_->lighting->SetAmbient(kLightLevel, kLightLevel, kLightLevel);
            game_->lighting->SetSpecular(kLightLevel, kLightLevel, kLightLevel);
        }
    }
    // A path index belongs to the scene it was read from; the distance along it carries on.
    cameraPath_ = -1;
    // Names are compared in upper case, and if several paths match, the last one wins. With no
    // match the index stays -1 and the camera rests at its marker.
    for (size_t i = 0; i < scene->paths.size(); ++i)
        if (StringToUpper(scene->paths[i]->Name()) == kCameraPathName)
            cameraPath_ = static_cast<int32_t>(i);
    ReadMarkers();
    AttachPreviewEffects();
}

void FrontEndBackdrop::DetachPreviewEffects()
{
    for (Character* preview :
         {static_cast<Character*>(heroPreview_.get()), static_cast<Character*>(petPreview_.get())})
    {
        if (!preview)
            continue;
        preview->ClearParticlesAndGlows();
        // Carried items have model effects of their own, which clearing the character's doesn't
        // cover. An entry may be without an item.
        for (const auto& entry : preview->inventory->Entries())
            if (entry->item)
                entry->item->DetachModelEffects();
    }
}

void FrontEndBackdrop::AttachPreviewEffects()
{
    for (Character* preview :
         {static_cast<Character*>(heroPreview_.get()), static_cast<Character*>(petPreview_.get())})
    {
        if (!preview)
            continue;
        preview->AttachModelEffects();
        for (const auto& entry : preview->inventory->Entries())
            if (entry->item)
                entry->item->AttachModelEffects();
    }
}

SoundMarkerSettings FrontEndBackdrop::ReadSoundSettings(const std::string& dataText)
{
    DataReadLog log(kScenePath);
    // The whole text is put in upper case, so keys match however they are written, and a sample
    // path in it is changed as well. A space is not among the separators.
    return ReadSoundMarker(StringToUpper(dataText), "\n=\t\r", &log);
}

void FrontEndBackdrop::ReadMarkers()
{
    // Used without a check, because LoadBackdropContent calls this only once it has found the
    // scene.
    const Scene* scene = FromId<Scene>(sceneId_);
    GlowManager* glows = game_ ? game_->glows.get() : nullptr;
    SoundEmitterList* emitters = game_ ? game_->soundEmitters.get() : nullptr;
    for (const auto& marker : scene->markers)
    {
        const std::string name = StringToUpper(marker->name);
        // Glow and sound markers match by their beginning, so a scene can number them; the other
        // names must match whole, and a later marker of the same name replaces the earlier one's
        // place.
        if (Begins(name, "GLOW"))
        {
            // The type is -1 without a glow manager as well as for an unknown name, so the test
            // below also guards the pointer.
            const int32_t type = glows ? glows->FindByName(marker->dataText) : -1;
            if (type >= 0)
                glows->Spawn(type, marker->position, 1.0f);
        }
        else if (name == "CAMERA")
        {
            // Only a starting place when the scene has the camera path, since Update then
            // overwrites the eye. The target stays where its marker put it.
            camera_->eye = marker->position;
        }
        else if (name == "TARGET")
        {
            camera_->target = marker->position;
        }
        else if (name == "PLAYER")
        {
            // The place is remembered as well as applied, because previews made later, when a
            // screen changes the hero, must stand there too.
            heroStand_ = {marker->position, marker->matrix};
            Stand(heroPreview_.get());
        }
        else if (name == "PET")
        {
            petStand_ = {marker->position, marker->matrix};
            Stand(petPreview_.get());
        }
        else if (Begins(name, "SOUND"))
        {
            const SoundMarkerSettings sound = ReadSoundSettings(marker->dataText);
            // Without a sample there is nothing to loop.
            if (emitters && !sound.path.empty())
                emitters->Add(marker->position, sound.path, sound.volume, sound.radius);
        }
    }
}

void FrontEndBackdrop::Stand(Player* hero)
{
    if (!hero)
        return;
    hero->SetPosition(heroStand_.position);
    // The marker's matrix is written after SetPosition so that its orientation has the last word,
    // and UpdateAxes follows to work from the final matrix.
    hero->placement.world = heroStand_.transform;
    hero->UpdateAxes();
}

void FrontEndBackdrop::Stand(Monster* pet)
{
    if (!pet)
        return;
    pet->placement.collisionRadius = kPetHeightOffset;
    pet->SetPosition(petStand_.position);
    pet->placement.world = petStand_.transform;
    pet->UpdateAxes();
}

void FrontEndBackdrop::CreateHeroPreview(const CharacterRecord* heroRecord, const CharacterRecord* petRecord,
                                         int32_t gender, int32_t face, int32_t hair)
{
    heroPreview_.reset();
    if (game_)
    {
        heroPreview_ = std::make_unique<Player>(game_->services, gender, face, hair);
        // A record is applied only when both template sets are there; otherwise the hero keeps the
        // plain look given by gender, face and hair.
        if (heroRecord && game_->monsterTemplates && game_->itemTemplates)
            heroPreview_->ApplyRecord(nullptr, *game_->monsterTemplates, *heroRecord, *game_->itemTemplates);
        Stand(heroPreview_.get());
    }
    // The pet is remade with every hero, keeping the kind last asked for: after a call for a dog,
    // a new hero without a pet record still gets the terrier.
    CreatePetPreview(petRecord, petIsDog_);
}

void FrontEndBackdrop::CreatePetPreview(const CharacterRecord* petRecord, bool dog)
{
    petIsDog_ = dog;
    petPreview_.reset();
    const MonsterTemplateSet* templates = game_ ? game_->monsterTemplates.get() : nullptr;
    if (!templates)
        return;
    // A record is looked up by its own name first and then by its template's name, so a pet called
    // "Rex" with no template "Rex" still finds its kind. The dog flag picks the template only when
    // there is no record. If nothing is found, no pet is shown.
    const MonsterTemplate* source = nullptr;
    if (!petRecord)
        source = templates->FindByName(dog ? "Terrier" : "Cat");
    else if (!(source = templates->FindByName(petRecord->name)))
        source = templates->FindByName(petRecord->templateName);
    if (!source)
        return;
    petPreview_ = std::make_unique<Monster>(game_->services, *source);
    if (petRecord && game_->itemTemplates)
        petPreview_->ApplyRecord(nullptr, *templates, *petRecord, *game_->itemTemplates);
    Stand(petPreview_.get());
}

void FrontEndBackdrop::AnimatePreviews(float step)
{
    if (heroPreview_)
        heroPreview_->Animate(step);
    if (petPreview_)
        petPreview_->Animate(step);
}

void FrontEndBackdrop::Update(float step)
{
    const Scene* scene = FromId<Scene>(sceneId_);
    if (scene && cameraPath_ >= 0 && static_cast<size_t>(cameraPath_) < scene->paths.size())
    {
        const Path& path = *scene->GetPath(static_cast<size_t>(cameraPath_));
        // A path without length is kept out of fmod, which would give NaN, and that would then
        // stay in the distance for good. On a path of length 100, a distance of 100.5 becomes 0.5.
        pathDistance_ += step * kPathSpeed;
        // The path wraps the distance itself; kept within one round it never grows past what a float steps.
        if (path.TotalLength() > 0.0f)
            pathDistance_ = std::fmod(pathDistance_, path.TotalLength());
        path.SmoothPositionAt(camera_->eye, pathDistance_);
    }
    // Has to follow the move of the eye, so that this frame's view and the billboard passed to the
    // emitters fit the new place.
    camera_->Update();
    if (loaded_ && game_)
    {
        if (game_->particles)
            game_->particles->Update(step);
        if (game_->glows)
            game_->glows->Update(step);
        if (game_->soundEmitters)
            game_->soundEmitters->Update(camera_->eye, camera_->billboard);
    }
    blurClock_ += step;
}

bool FrontEndBackdrop::ShadowsOn() const
{
    // True also promises that the game and its shadow target exist, so callers use them without
    // checking. BlurOn does the same for the blur target.
    return settings_ && settings_->GetInt(IntSetting::ProjectedShadows) != 0 &&
           settings_->GetInt(IntSetting::ShadowDetail) >= 1 && game_ && game_->shadowTarget;
}

bool FrontEndBackdrop::BlurOn() const
{
    return settings_ && settings_->GetInt(IntSetting::MotionBlur) != 0 && game_ && game_->blurTarget;
}

// The light looks straight down, so the shadow map is white but under the previews: the ground each of them
// could cover from where it stands, whatever it holds and however it moves (nothing reaches further from
// its middle than its own greatest extent), at every height of the scene. Without it (a preview without a
// body's box, or one reaching past the map's edge, where the clamped border would carry it on) the whole
// scene takes the shadow pass.
bool FrontEndBackdrop::ShadowReach(const Scene& scene, ProjectedReach& reach) const
{
    const Vec3& light = heroStand_.position;
    bool any = false;
    for (const Character* preview : {static_cast<const Character*>(heroPreview_.get()),
                                     static_cast<const Character*>(petPreview_.get())})
    {
        if (!preview)
            continue;
        // One preview without bounds spoils the answer for both, since a box around the other
        // alone would cut off this one's shadow.
        if (!preview->visuals.bounds)
            return false;
        // A box of 1 by 2 by 1 at scale 1 gives an extent of 2 + 1 = 3. Standing 10 units from the
        // light's axis it needs 13, within the 25 the map covers; at 23 units it would need 26 and
        // the whole scene is drawn instead.
        const Vec3 size = preview->visuals.bounds->localMaximum - preview->visuals.bounds->localMinimum;
        const float extent = std::max({std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}) *
                                 std::fabs(preview->visuals.scale) +
                             kShadowSpread;
        const Vec3 at = preview->GetPosition();
        // Written as a negated "fits", so that a position that is not a number also counts as not
        // fitting.
        if (!(std::fabs(at.x - light.x) + extent < kShadowSide * 0.5f &&
              std::fabs(at.z - light.z) + extent < kShadowSide * 0.5f))
            return false;
        const Vec3 low{at.x - extent, scene.boundsMinimum.y, at.z - extent};
        const Vec3 high{at.x + extent, scene.boundsMaximum.y, at.z + extent};
        // The first preview sets both corners, so that the box doesn't start from unset values;
        // later ones only widen it.
        if (!any)
        {
            reach.low = low;
            reach.high = high;
        }
        GrowBox(reach.low, reach.high, low);
        GrowBox(reach.low, reach.high, high);
        any = true;
    }
    // Still false when there is no preview at all, which sends the caller to the whole scene.
    return any;
}

void FrontEndBackdrop::RenderOffscreen(GraphicsDevice* device, bool shown)
{
    if (!shown)
        return;
    const Vec3& at = heroStand_.position;
    // The light hangs over the hero's stand and looks straight down, so the up vector has to be
    // +Z; +Y would lie along the view direction and give no valid matrix. The matrix is kept
    // because RenderBackdrop must project the map with the same view that filled it.
    lightView_ = MatrixLookAtLH(at + Vec3{0.0f, kLightHeight, 0.0f}, at, Vec3{0.0f, 0.0f, 1.0f});
    RenderShadowPass(device, lightView_, shown);
    RenderBlurPass(device, shown);
}

void FrontEndBackdrop::RenderShadowPass(GraphicsDevice* device, const Matrix& lightView, bool shown)
{
    if (!loaded_ || !shown || !ShadowsOn())
        return;
    device->MarkPass("shadow map");
    Material* target = game_->shadowTarget;
    target->BeginRenderTarget();
    device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kShadowClear, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, 0);
    // Only the outline counts in this map, so parts of a preview needn't hide one another and
    // depth is switched off.
    SetDepth(device, 0);
    device->SetTransform(TransformType::Projection,
                         MatrixOrthoLH(kShadowSide, kShadowSide, kShadowNear, kShadowFar));
    device->SetTexture(0, TextureOfMaterial(blackTexture_));
    if (heroPreview_)
        heroPreview_->RenderShadow(device, lightView, nullptr);
    if (petPreview_)
        petPreview_->RenderShadow(device, lightView, nullptr);
    // Puts back plain overwriting and depth, whatever the previews' shadow drawing left set,
    // before the target is closed and other passes follow.
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
    SetDepth(device, 1);
    target->EndRenderTarget();
}

void FrontEndBackdrop::RenderBlurPass(GraphicsDevice* device, bool shown)
{
    // BlurOn comes before the use of blurTarget, which it vouches for. The interval is asked last,
    // so it is taken only when the copy can really be made; on frames in between the target keeps
    // its earlier picture.
    if (!shown || !BlurOn() || !game_->blurTarget->IsAvailable() ||
        !RenderTarget::TakePassInterval(blurClock_))
        return;
    device->MarkPass("blur copy");
    RenderTarget& target = *game_->blurTarget;
    device->SetRenderState(RenderState::Lighting, 0);
    target.Begin(device);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    if (Scene* scene = FromId<Scene>(sceneId_))
        scene->DrawOffscreenPass(device, camera_->view, true);
    // Particles and glows are see-through, so they are drawn after the scene and write no depth
    // that would cut into each other.
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    if (game_->particles)
        game_->particles->RenderBlurred(device, camera_->view, camera_.get());
    if (game_->glows)
        game_->glows->RenderBlurred(device, camera_->view, camera_.get());
    target.End(device);
}

bool FrontEndBackdrop::RenderBackdrop(GraphicsDevice* device, bool shown)
{
    if (!shown || !loaded_)
        return false;
    if (rescanSaves_)
    {
        // Lowered before the call, so that a new request made inside the callback is kept for the
        // next frame.
        rescanSaves_ = false;
        if (saveRescan_)
            saveRescan_();
    }
    const Matrix& view = camera_->view;
    Scene* scene = FromId<Scene>(sceneId_);
    device->SetTransform(TransformType::Projection, camera_->projection);
    device->SetRenderState(RenderState::Lighting, 1);
    // Gathers the parts inside this frame's frustum, so it has to come before the scene is drawn.
    if (scene)
        scene->CollectVisibleParts(camera_->frustum);
    device->SetRenderState(RenderState::Lighting, 0);
    if (scene)
    {
        device->MarkPass("backdrop");
        scene->Draw(device, view, nullptr);
        // The previews' shadow laid on the ground.
        if (ShadowsOn())
        {
            device->MarkPass("projected shadow");
            device->SetRenderState(RenderState::ZBias, kShadowDepthBias);
            device->SetTexture(0, game_->shadowTarget->GetRenderTargetTexture());
            ProjectedReach reach;
            // A null reach means the whole scene is drawn with the shadow map; a box limits that
            // to the ground the previews can darken.
            scene->DrawProjected(device, view, lightView_, nullptr, true,
                                 ShadowReach(*scene, reach) ? &reach : nullptr);
            device->SetRenderState(RenderState::ZBias, 0);
        }
    }

    device->MarkPass("previews");
    device->SetRenderState(RenderState::Lighting, 1);
    SceneLighting* lighting = game_ ? game_->lighting.get() : nullptr;
    if (heroPreview_)
    {
        // Attached effects are moved to the hero's present pose here, ahead of the particle and
        // glow drawing below, which would otherwise show them at their former place.
        heroPreview_->UpdateAttachedEffects();
        heroPreview_->Render(device, lighting, view, &camera_->frustum);
    }
    if (petPreview_)
    {
        // Whatever a screen or its animation set, the pet stands idle in the menus.
        petPreview_->SetState(AiStates::kIdle);
        petPreview_->UpdateAttachedEffects();
        petPreview_->Render(device, lighting, view, &camera_->frustum);
    }

    device->MarkPass("effects");
    // Effects blend over what is already in the picture, so they come after the solid scene and
    // previews.
    device->SetRenderState(RenderState::Lighting, 0);
    if (game_ && game_->particles)
        game_->particles->Render(device, view, camera_.get());
    if (game_ && game_->glows)
        game_->glows->Render(device, view, camera_.get());
    // The overlay is drawn in each frame with blur on, also when RenderBlurPass made no new copy,
    // and then shows the last one.
    if (BlurOn())
    {
        device->MarkPass("blur overlay");
        game_->blurTarget->DrawFullScreen(device);
    }
    return true;
}
