/*
 * Options live in three fixed arrays, one each for int, float and string, and the enum values
 * below are the indexes into them. The key tables pair the same ids with a text key and a default.
 * Input bindings sit apart in four parallel arrays indexed by action number, so one action's
 * button, axis and axis direction share an index. Other code polls the values by id, as the sound
 * manager does with its three volumes on each update.
 */
#pragma once

#include <array>
#include <span>
#include <string>

class HardwareInfo;

// Ids of the integer settings; an id is the record's place in its key table.
namespace IntSetting
{
// The enum is unscoped inside its namespace, so IntSetting::SfxVolume converts to the plain int 6
// that GetInt takes. A new entry in the middle shifts every later id, and the key table must then
// shift with it. Count stays last because it sizes the ints array.
enum : int
{
    ScreenWidth,
    ScreenHeight,
    ShowFps,
    Fullscreen,
    MasterVolume,
    MusicVolume,
    SfxVolume,
    AllowCdAudio,
    CdMusic,
    Fsaa,
    StencilShadows,
    CubeMapping,
    SpecularMapping,
    ReflectionSpecularMapping,
    NormalMapping,
    SceneReflection,
    Joystick,
    ForceFeedback,
    Online,
    AlphaFade,
    PointSprites,
    Specular,
    AlphaWrite,
    FogTable,
    MaxLights,
    PointLights,
    MipFilter,
    ClampUvs,
    NormalModulate,
    NormalAdditive,
    MotionBlur,
    GamesPlayed,
    DynamicReflections,
    ProjectedShadows,
    ShadowResolution,
    DungeonSeed,
    ShadowDetail,
    GammaRamp,
    ParticleDetail,
    ShowTips,
    ConfirmLevel,
    Vsync,
    AnimatedFog,
    Mode640x460, // the key really reads "640x460"; it is the 640 x 480 flag
    Mode800x600,
    Mode1024x768,
    Mode1152x864,
    Mode1280x1024,
    Mode1600x1200,
    Mode1280x768,
    Mode1920x1200,
    RedBlood,
    CustomCursor,
    Count
};
}

namespace FloatSetting
{
// Numbering starts again at 0 here, so NearClip and IntSetting::ScreenWidth are the same int. The
// compiler cannot catch an id passed to the accessor of another kind.
enum : int
{
    NearClip,
    FarClip,
    Fov,
    Version,
    Count
};
}

namespace StringSetting
{
enum : int
{
    GameName,
    Guid,
    Count
};
}

template <typename T> struct SettingKey
{
    int id;
    // Not owned: the text must outlive the record, as a string literal does.
    const char* key;
    T defaultValue;
};

struct KeywordRecord
{
    // Takes the strings by value and moves them in, so the record owns its text. Inside the
    // parentheses each name means the parameter, not the member.
    KeywordRecord(int id, std::string key, std::string defaultText)
        : id(id), key(std::move(key)), defaultText(std::move(defaultText))
    {
    }

    int id;
    std::string key;
    std::string defaultText;
};

// Every user and engine option, by numbered slot, plus the key and joystick maps.
class Settings
{
  public:
    static constexpr int kMapSize = 255;
    static constexpr int kUnbound = -1;

    Settings(const HardwareInfo& hardware, std::string settingsFolder, std::string defaultSettingsFolder);
    ~Settings();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    void ResetDefaults();

    int GetInt(int id) const;
    void SetInt(int id, int value);
    float GetFloat(int id) const;
    void SetFloat(int id, float value);
    const std::string& GetString(int id) const;

    // Not const, unlike the plain getters around it.
    bool TakeVideoModeChanged();
    bool NoSettingsFile() const { return noSettingsFile; }

    void Load(const std::string& fileName);
    void Save() const;

    void Sanitize();
    int DetectDetailTier() const;
    void ApplyDetailPreset();
    void ApplyTierPreset(int tier);
    void ApplyCapabilityLimits();

    void ClearInputMaps();
    void SetDefaultKeyMap();
    void SetDefaultJoystickMaps();
    void BindJoystickButton(int action, int button);
    void BindJoystickAxis(int action, int axis, int direction);
    void UnbindJoystickAxis(int axis, int direction);

    // The four getters accept any action number. One outside 0..254 reads as kUnbound here, and as
    // 0 for the axis direction.
    int GetKey(int action) const { return InMap(action) ? keyMap[action] : kUnbound; }
    int GetJoystickButton(int action) const { return InMap(action) ? joyButtonMap[action] : kUnbound; }
    int GetJoystickAxis(int action) const { return InMap(action) ? joyAxisMap[action] : kUnbound; }
    int GetJoystickAxisDirection(int action) const { return InMap(action) ? joyAxisDirection[action] : 0; }

    static std::span<const SettingKey<int>> IntKeys();
    static std::span<const SettingKey<float>> FloatKeys();
    static std::span<const KeywordRecord> StringKeys();

    // True when every record's id equals its place; otherwise shows the set-up error box once.
    static bool CheckKeyOrder(std::span<const SettingKey<int>> table);

  private:
    // The cast folds both bounds into one test: -1 becomes a huge unsigned number and fails just
    // as 255 does.
    static bool InMap(int action) { return static_cast<unsigned>(action) < kMapSize; }
    void ApplyLine(const std::string& key, const std::string* tokens, size_t count);

    // The braces fill the maps with 0, which is not kUnbound. A slot counts as unbound only once
    // -1 has been written to it.
    std::array<int, kMapSize> keyMap{};
    std::array<int, kMapSize> joyButtonMap{};
    std::array<int, kMapSize> joyAxisMap{};
    std::array<int, kMapSize> joyAxisDirection{};
    // Held by reference, so the HardwareInfo must outlive this object.
    const HardwareInfo& hardware;
    bool videoModeChanged = false;
    bool noSettingsFile = false;
    std::string settingsFolder;
    std::string defaultSettingsFolder;
    std::array<int, IntSetting::Count> ints{};
    std::array<float, FloatSetting::Count> floats{};
    std::array<std::string, StringSetting::Count> strings;
};

// The detail tier (0 lowest .. 4) for the given machine; DetectDetailTier feeds it the real figures.
int DetailTierFor(int cpuMHz, int physicalMemoryMB, int vramMB, bool intelCard);
