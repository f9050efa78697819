#pragma once

// The living scene behind the menus: "TOWN//splash.scn" seen by a camera that glides along the scene's
// CAMERAPATH, with the title music, the glows and looping sounds its markers place, and the hero and pet
// previews standing on the PLAYER and PET marks, casting a projected shadow and leaving blur trails when the
// settings ask for them.
//
// Contract:
// - The backdrop owns its camera and the two previews, and holds one cache reference on the scene and one on
//   the black silhouette texture, given back when it goes. Everything else is the running game's (the
//   client's): its particles, glows, looping sounds, lighting, blur and shadow targets, templates and the
//   services bundle the previews are made with. The client outlives the backdrop, and the backdrop goes
//   before the client (the previews hold glows and sounds of the client's managers).
// - The manager says on every call whether its current screen shows the backdrop (`shown`).
// - A scene that is missing or refused by its reader still counts as loaded once Enter ran: the previews,
//   the effects and the screen's own 3D part are drawn over a frame with no scene in it.
// - A pet with no monster template gives no pet preview; every use of either preview looks first.
// - The previews hold glows of the running game's manager, which deletes them all at once when the content
//   is read again and when a game enters a level; the previews give theirs up before either.
// - A SOUND marker's PATH goes through the one path rule of the game's data: a name that is absolute or
//   climbs with ".." plays nothing and is noted on the error stream.

#include "app/CacheList.h"
#include "platform/core/Math.h"
#include "world/level/MarkerSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Camera;
class Client;
class GraphicsDevice;
class Monster;
class Player;
class RefManager;
class Scene;
class Settings;
class SoundManager;
struct CharacterRecord;
struct ProjectedReach;

class FrontEndBackdrop
{
  public:
    static constexpr const char* kScenePath = "TOWN//splash.scn";
    static constexpr const char* kTitleMusic = "MUSIC\\title.ogg";
    static constexpr const char* kBlackTexture = "IMAGES//black.png";
    static constexpr const char* kCameraPathName = "CAMERAPATH";
    // Units of the camera path a second of menu time.
    static constexpr float kPathSpeed = 0.25f;
    // How far the pet preview's position stands above its feet.
    static constexpr float kPetHeightOffset = 1.2f;
    // The shadow projector looks straight down onto the hero from this height.
    static constexpr float kLightHeight = 35.0f;

    // Where a preview stands: a PLAYER or PET mark of the scene.
    struct StandPoint
    {
        Vec3 position;
        Matrix transform = MatrixIdentity();
    };

    FrontEndBackdrop(GraphicsDevice* device, RefManager* cache, Settings* settings, SoundManager* sound,
                     Client* game);
    ~FrontEndBackdrop();
    FrontEndBackdrop(const FrontEndBackdrop&) = delete;
    FrontEndBackdrop& operator=(const FrontEndBackdrop&) = delete;

    // Once, in the initial load: the scene, a male hero of face 0 and hair 0 with the pet of the current
    // kind, and the scene's content. From then on the backdrop counts as loaded.
    void Enter(GraphicsDevice* device);
    // Around a running game: the scene is given back when the game starts and taken again when it ends, and
    // its content read anew (the music restarts, the glows and sounds are made again, the previews go back to
    // their marks). The previews survive the game.
    void LoadBackdropScene(GraphicsDevice* device);
    void LoadBackdropContent();
    void ReleaseBackdropScene();

    // The frame step, in two halves around the screen's own update: the previews animate first, then the
    // camera follows its path and the effects and sounds run. The step is already capped by the manager.
    void AnimatePreviews(float step);
    void Update(float step);

    // Before the frame's scene begins: the previews' silhouettes seen from above, then one pass into the blur
    // target once enough time has gathered.
    void RenderOffscreen(GraphicsDevice* device, bool shown);
    void RenderShadowPass(GraphicsDevice* device, const Matrix& lightView, bool shown);
    void RenderBlurPass(GraphicsDevice* device, bool shown);
    // Inside the frame's scene. False when nothing was drawn (a screen without the backdrop, or before the
    // initial load): the manager then leaves out the screen's own 3D part too.
    bool RenderBackdrop(GraphicsDevice* device, bool shown);

    // The screens' previews. A hero record dresses the hero as the saved one; a pet record names its template
    // (by the pet's name, else by its template name) and is laid onto it. Without a pet record the pet is the
    // terrier or the cat by `dog`, which the backdrop remembers for the next hero.
    void CreateHeroPreview(const CharacterRecord* heroRecord, const CharacterRecord* petRecord,
                           int32_t gender, int32_t face, int32_t hair);
    void CreatePetPreview(const CharacterRecord* petRecord, bool dog);

    // The load screen's list is read again at the next backdrop draw, not at once: after a game the saves
    // have changed. The scan is the load screen's; the backdrop only says when.
    void RequestSaveRescan() { rescanSaves_ = true; }
    void SetSaveRescan(std::function<void()> scan) { saveRescan_ = std::move(scan); }
    bool SaveRescanPending() const { return rescanSaves_; }

    // A SOUND marker's settings: its data text upper-cased and cut at line feeds, "=", tabs and carriage
    // returns.
    static SoundMarkerSettings ReadSoundSettings(const std::string& dataText);

    Player* HeroPreview() const { return heroPreview_.get(); }
    Monster* PetPreview() const { return petPreview_.get(); }
    bool PetIsDog() const { return petIsDog_; }
    Camera& GetCamera() const { return *camera_; }
    bool IsLoaded() const { return loaded_; }
    bool HoldsScene() const { return sceneId_ != 0; }
    int32_t CameraPathIndex() const { return cameraPath_; }
    float PathDistance() const { return pathDistance_; }
    float BlurClock() const { return blurClock_; }
    const StandPoint& HeroStandPoint() const { return heroStand_; }
    const StandPoint& PetStandPoint() const { return petStand_; }
    const Matrix& LightView() const { return lightView_; }

  private:
    // The glow manager deletes every glow when the backdrop's content is read again and when a game enters
    // its first level: the previews (their bodies and their items) let go of theirs first, and take new ones
    // once the content is read.
    void DetachPreviewEffects();
    void AttachPreviewEffects();
    bool ShadowsOn() const;
    bool BlurOn() const;
    bool ShadowReach(const Scene& scene, ProjectedReach& reach) const;
    void Stand(Player* hero);
    void Stand(Monster* pet);
    void ReadMarkers();

    RefManager* cache_;
    Settings* settings_;
    SoundManager* sound_;
    Client* game_;
    std::unique_ptr<Camera> camera_;
    std::unique_ptr<Player> heroPreview_;
    std::unique_ptr<Monster> petPreview_;
    std::function<void()> saveRescan_;
    Matrix lightView_ = MatrixIdentity();
    StandPoint heroStand_;
    StandPoint petStand_;
    ResourceId sceneId_ = 0;
    ResourceId blackTexture_ = 0;
    float blurClock_ = 0.0f;
    float pathDistance_ = 0.0f;
    int32_t cameraPath_ = -1;
    bool petIsDog_ = true;
    bool rescanSaves_ = true;
    bool loaded_ = false;
};
