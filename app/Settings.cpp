/*
 * Keeps the game's options in slots indexed by id, with tables that tie each id to its name in the
 * settings file and its default. The constructor fills in defaults and input maps, Load overrides
 * them line by line from a file, and Save writes the same text form back. ApplyCapabilityLimits
 * belongs after Load: it turns off what the hardware cannot do and, if Load found no settings
 * file, first picks a preset for the machine. SetInt notes a changed screen size for
 * TakeVideoModeChanged, while loading writes the slots directly and raises no flag.
 */
#include "app/Settings.h"

#include "app/FileUtils.h"
#include "app/HardwareInfo.h"
#include "app/StringUtils.h"
#include "app/TextFile.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <vector>

namespace
{

// Each row's id must equal its position, since the id is also the slot number; CheckKeyOrder tests
// this at construction. The names are what the settings file contains, so renaming one makes
// existing files lose that setting.
const SettingKey<int> kIntKeys[] = {
    {0, "SCREENWIDTH", 640},
    {1, "SCREENHEIGHT", 480},
    {2, "SHOWFPS", 0},
    {3, "FULLSCREEN", 1},
    {4, "MASTERVOLUME", 60},
    {5, "MUSICVOLUME", 100},
    {6, "SFXVOLUME", 100},
    {7, "ALLOWCDAUDIO", 1},
    {8, "CDMUSIC", 1},
    {9, "FSAA", 0},
    {10, "STENCILSHADOWS", 0},
    {11, "CUBEMAPPING", 1},
    {12, "SPECULARMAPPING", 1},
    {13, "REFLECTIONSPECULARMAPPING", 1},
    {14, "NORMALMAPPING", 1},
    {15, "SCENEREFLECTION", 1},
    {16, "JOYSTICK", 1},
    {17, "FORCEFEEDBACK", 1},
    {18, "ONLINE", 1},
    {19, "ALPHAFADE", 1},
    {20, "POINTSPRITES", 1},
    {21, "SPECULAR", 1},
    {22, "ALPHAWRITE", 1},
    {23, "FOGTABLE", 1},
    {24, "MAXLIGHTS", 8},
    {25, "POINTLIGHTS", 1},
    {26, "MIPFILTER", 2},
    {27, "CLAMPUVS", 3},
    {28, "NORMALMODULATE", 6},
    {29, "NORMALADDITIVE", 11},
    {30, "MOTIONBLUR", 0},
    {31, "GAMESPLAYED", 0},
    {32, "DYNAMICREFLECTIONS", 1},
    {33, "PROJECTEDSHADOWS", 1},
    {34, "SHADOWRESOLUTION", 512},
    {35, "DUNGEONSEED", 0},
    {36, "SHADOWDETAIL", 3},
    {37, "GAMMARAMP", 90},
    {38, "PARTICLEDETAIL", 2},
    {39, "SHOWTIPS", 1},
    {40, "CONFIRMLEVEL", 1},
    {41, "VSYNC", 0},
    {42, "ANIMATEDFOG", 1},
    {43, "640x460", 1},
    {44, "800x600", 1},
    {45, "1024x768", 1},
    {46, "1152x864", 1},
    {47, "1280x1024", 1},
    {48, "1600x1200", 1},
    {49, "1280x768", 1},
    {50, "1920x1200", 1},
    {51, "REDBLOOD", 0},
    {52, "CUSTOMCURSOR", 1},
};
// A setting added to the enumeration without a row here, or the other way round, stops the build.
static_assert(std::size(kIntKeys) == IntSetting::Count);

// Besides giving the starting values, these defaults replace a number from the file that is not
// finite.
const SettingKey<float> kFloatKeys[] = {
    {0, "NEARCLIP", 10.0f},
    {1, "FARCLIP", 256.0f},
    {2, "FOV", 45.0f},
    {3, "VERSION", 0.0f},
};
static_assert(std::size(kFloatKeys) == FloatSetting::Count);

const KeywordRecord& StringKey(int id)
{
    // Built on first use so the strings exist before anyone asks, whatever the start-up order.
    static const KeywordRecord table[] = {
        {0, "GAMENAME", "MYGAME"},
        {1, "GUID", "GUID"},
    };
    static_assert(std::size(table) == StringSetting::Count);
    return table[id];
}

constexpr const char* kSettingsFile = "config.dat";
constexpr const char* kDefaultSettingsFile = "default_config.dat";
// Colon and comma both split, so "FOV:45" and "FOV,45" read alike. The carriage return is included
// because Save ends its lines with one. A space does not split.
constexpr const char* kSeparators = ":,\n\t\r";
constexpr char kComment = '#';
// The default keys belong to actions 0 to 12. The map itself has room for kMapSize actions, and
// those from 13 up start unbound.
constexpr int kDefaultKeyActions = 13;

float ToFloat(const std::string& text)
{
    // strtof saturates out-of-range text instead of narrowing a double past what a float holds.
    return std::strtof(text.c_str(), nullptr);
}

std::string FloatText(float value)
{
    std::ostringstream out;
    // The classic locale always writes a point and no digit grouping. Under a locale with a
    // decimal comma, 0.5 would become "0,5", and the comma would split it into two values on the
    // next Load.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

} // namespace

std::span<const SettingKey<int>> Settings::IntKeys()
{
    return kIntKeys;
}
std::span<const SettingKey<float>> Settings::FloatKeys()
{
    return kFloatKeys;
}
std::span<const KeywordRecord> Settings::StringKeys()
{
    // The rows lie in one static array, so the address of the first one reaches them all. Asking
    // for it also builds the table if nobody has yet.
    return {&StringKey(0), StringSetting::Count};
}

// ResetDefaults and ApplyLine store by a row's id while the rest of the program reads by the
// enumeration, so two swapped rows would silently exchange settings. The first mismatch is
// reported and ends the check.
bool Settings::CheckKeyOrder(std::span<const SettingKey<int>> table)
{
    for (size_t i = 0; i < table.size(); ++i)
    {
        if (table[i].id != static_cast<int>(i))
        {
            ShowMessageBox("Settings enumeration is out of order!", "SETUP ERROR");
            return false;
        }
    }
    return true;
}

// Leaves the object usable without any file: numbers have their defaults and the input maps their
// standard bindings. The folders are later joined directly to file names, so each must end with
// its separator.
Settings::Settings(const HardwareInfo& hardware, std::string settingsFolder,
                   std::string defaultSettingsFolder)
    : hardware(hardware), settingsFolder(std::move(settingsFolder)),
      defaultSettingsFolder(std::move(defaultSettingsFolder))
{
    // With a broken table the slots stay zero rather than taking defaults from the wrong keys.
    if (CheckKeyOrder(kIntKeys))
        ResetDefaults();
    ClearInputMaps();
    SetDefaultKeyMap();
    SetDefaultJoystickMaps();
}

Settings::~Settings() = default;

// Writes the slots directly, so going back to 640 by 480 does not count as a change of video mode.
void Settings::ResetDefaults()
{
    for (const auto& record : kIntKeys)
        ints[record.id] = record.defaultValue;
    for (const auto& record : kFloatKeys)
        floats[record.id] = record.defaultValue;
}

// Ids come from code, but a wrong one reads 0 and writes nothing instead of touching other memory.
int Settings::GetInt(int id) const
{
    // The cast covers both ends with one comparison: -1 becomes a huge unsigned number and fails
    // it just as an id past the end does.
    return static_cast<unsigned>(id) < ints.size() ? ints[id] : 0;
}

void Settings::SetInt(int id, int value)
{
    if (static_cast<unsigned>(id) >= ints.size())
        return;
    // The size is noted before the write and compared after it, so the flag rises only if width or
    // height really differs. Setting 640 over 640 leaves it alone, as does any other id.
    const int width = ints[IntSetting::ScreenWidth];
    const int height = ints[IntSetting::ScreenHeight];
    ints[id] = value;
    if (ints[IntSetting::ScreenWidth] != width || ints[IntSetting::ScreenHeight] != height)
        videoModeChanged = true;
}

float Settings::GetFloat(int id) const
{
    return static_cast<unsigned>(id) < floats.size() ? floats[id] : 0.0f;
}

void Settings::SetFloat(int id, float value)
{
    if (static_cast<unsigned>(id) < floats.size())
        floats[id] = value;
}

const std::string& Settings::GetString(int id) const
{
    // A reference is returned, so a wrong id needs an empty string that outlives the call.
    static const std::string none;
    return static_cast<unsigned>(id) < strings.size() ? strings[id] : none;
}

// Reading the flag lowers it, so one caller sees each change. Width and height set one after the
// other are reported together as a single change.
bool Settings::TakeVideoModeChanged()
{
    const bool changed = videoModeChanged;
    videoModeChanged = false;
    return changed;
}

// Tries the given file, then the settings folder, then the shipped defaults, and reads just the
// first that opens. Settings the file does not mention keep the values they had.
void Settings::Load(const std::string& fileName)
{
    TextFile file;
    // Each name is one place the settings may be; a first start has none, and that is no missing file.
    const auto open = [&file](const std::string& name) { return FileExists(name) && file.Open(name); };
    if (!open(fileName) && !open(settingsFolder + kSettingsFile))
    {
        // Raised even when the default file opens next, because the machine still has no settings
        // of its own. ApplyCapabilityLimits then lays a preset over what was read.
        noSettingsFile = true;
        if (!open(defaultSettingsFolder + kDefaultSettingsFile))
        {
            Sanitize();
            return;
        }
    }

    TokenQueue tokens;
    while (!file.AtEnd())
    {
        file.ReadTokens(tokens, kSeparators, kComment);
        // A blank or comment-only line in a hand-edited file must not hide every setting after it.
        if (!tokens.empty())
        {
            const std::vector<std::string> line(tokens.begin(), tokens.end());
            // The first token is the key and the rest are its values. A key standing alone gives a
            // count of 0, and the pointer just past it is then not read.
            ApplyLine(line[0], line.data() + 1, line.size() - 1);
        }
        ClearTokens(tokens);
    }
    file.Close();
    Sanitize();
}

// The tables are searched before the input maps, and a match ends the search even if the line has
// no value, in which case the old one stays. Unknown keys are ignored. Names are compared exactly,
// including case.
void Settings::ApplyLine(const std::string& key, const std::string* values, size_t count)
{
    for (const auto& record : kIntKeys)
    {
        if (key == record.key)
        {
            // Straight into the slot: a size read from the file is not a mode change.
            if (count >= 1)
                ints[record.id] = StringToInt(values[0]);
            return;
        }
    }
    for (const auto& record : kFloatKeys)
    {
        if (key == record.key)
        {
            if (count >= 1)
            {
                // "nan" and "inf" read as numbers but no clip plane or field of view can use them.
                const float value = ToFloat(values[0]);
                // "FOV:nan" therefore gives 45, the default, and not the value held before.
                floats[record.id] = std::isfinite(value) ? value : record.defaultValue;
            }
            return;
        }
    }
    for (int id = 0; id < StringSetting::Count; ++id)
    {
        if (key == StringKey(id).key)
        {
            if (count >= 1)
                strings[id] = values[0];
            return;
        }
    }

    if (key == "KEYMAP" && count >= 2)
    {
        const int action = StringToInt(values[0]);
        const int keyCode = StringToInt(values[1]);
        // A key drives one default action at most.
        for (int other = 0; other < kDefaultKeyActions; ++other)
        {
            // With the default keys, "KEYMAP:1:37" first clears action 0, which held 37, and then
            // gives the key to action 1 in place of 39.
            if (keyMap[other] == keyCode)
                keyMap[other] = kUnbound;
        }
        if (InMap(action))
            keyMap[action] = keyCode;
    }
    else if (key == "JOYBUTTONMAP" && count >= 2)
    {
        BindJoystickButton(StringToInt(values[0]), StringToInt(values[1]));
    }
    else if (key == "JOYAXISMAP" && count >= 3)
    {
        BindJoystickAxis(StringToInt(values[0]), StringToInt(values[1]), StringToInt(values[2]));
    }
}

// Writes one "KEY:value" line per setting in the form ApplyLine reads. Everything is gathered in
// memory first, so the file is replaced in a single step.
void Settings::Save() const
{
    std::string text;
    for (const auto& record : kIntKeys)
        text += std::string(record.key) + ":" + std::to_string(ints[record.id]) + "\r\n";
    for (const auto& record : kFloatKeys)
        text += std::string(record.key) + ":" + FloatText(floats[record.id]) + "\r\n";
    for (int id = 0; id < StringSetting::Count; ++id)
        text += StringKey(id).key + ":" + strings[id] + "\r\n";
    for (int action = 0; action < kMapSize; ++action)
    {
        const std::string number = std::to_string(action);
        // Unbound actions get no line. The axis line further down carries a third value, the
        // direction, without which ApplyLine would not accept it.
        if (keyMap[action] >= 0)
            text += "KEYMAP:" + number + ":" + std::to_string(keyMap[action]) + "\r\n";
        if (joyButtonMap[action] >= 0)
            text += "JOYBUTTONMAP:" + number + ":" + std::to_string(joyButtonMap[action]) + "\r\n";
        if (joyAxisMap[action] >= 0)
            text += "JOYAXISMAP:" + number + ":" + std::to_string(joyAxisMap[action]) + ":" +
                    std::to_string(joyAxisDirection[action]) + "\r\n";
    }
    // A failed write leaves the old file as it was.
    WriteFileReplacing(settingsFolder + kSettingsFile, text.data(), text.size());
}

// Restores the rules that hold between settings, after whatever wrote them. It runs last in Load,
// ApplyTierPreset and ApplyCapabilityLimits, and only ever lowers values.
void Settings::Sanitize()
{
    if (ints[IntSetting::ProjectedShadows] == 0 && ints[IntSetting::ShadowDetail] > 0)
        ints[IntSetting::ShadowDetail] = 0;
    // Stencil shadows stay off whatever a file or a preset asks for.
    ints[IntSetting::StencilShadows] = 0;
}

// Starts at the top tier and lets each later, stricter test overwrite the result with a lower one,
// so the order of the tests matters. With 700 MHz, 256 MB of memory and 64 MB of video memory,
// speed alone takes it from 4 through 3 and 2 to 1; the limit of 600 for tier 0 is not reached.
int DetailTierFor(int cpuMHz, int physicalMemoryMB, int vramMB, bool intelCard)
{
    // An unreadable or implausible speed is taken for a middling machine.
    const int speed = cpuMHz <= 300 ? 1000 : cpuMHz;
    const int vram = vramMB <= 0 ? 32 : vramMB;

    int tier = 4;
    if (vram < 40 || speed < 1300 || physicalMemoryMB < 192)
        tier = 3;
    if (vram < 28 || speed < 900 || physicalMemoryMB < 150)
        tier = 2;
    if (vram < 17 || speed < 800)
        tier = 1;
    if (speed < 600 || physicalMemoryMB < 110)
        tier = 0;
    if (vram < 15)
        tier = 0;
    // Caps such a card at 2 however much memory or speed was found; lower tiers stay as they are.
    if (tier >= 3 && intelCard)
        tier = 2;
    return tier;
}

int Settings::DetectDetailTier() const
{
    return DetailTierFor(GetCpuMHz(), GetPhysicalMemoryMB(), hardware.GetVram(), hardware.IsIntelCard());
}

void Settings::ApplyDetailPreset()
{
    ApplyTierPreset(DetectDetailTier());
}

// Tiers outside 0 to 4 take the nearest row, so -1 uses the first and 7 the last. SetInt is used
// so that a new resolution raises the video mode flag. The limits follow, since a preset may ask
// for more than the card offers.
void Settings::ApplyTierPreset(int tier)
{
    struct Preset
    {
        int width, height, fsaa, specular, alphaFade, pointLights, stencilShadows;
    };
    static const Preset kPresets[] = {
        {640, 480, 0, 1, 0, 0, 0},  {640, 480, 0, 1, 0, 0, 0},  {800, 600, 0, 1, 1, 0, 0},
        {1024, 768, 0, 1, 1, 1, 1}, {1024, 768, 1, 1, 1, 1, 1},
    };
    const Preset& preset = kPresets[tier < 0 ? 0 : tier > 4 ? 4 : tier];
    SetInt(IntSetting::ScreenWidth, preset.width);
    SetInt(IntSetting::ScreenHeight, preset.height);
    SetInt(IntSetting::Fsaa, preset.fsaa);
    SetInt(IntSetting::Specular, preset.specular);
    SetInt(IntSetting::AlphaFade, preset.alphaFade);
    SetInt(IntSetting::PointLights, preset.pointLights);
    SetInt(IntSetting::StencilShadows, preset.stencilShadows);
    ApplyCapabilityLimits();
    Sanitize();
}

// Most tests only switch features off, so their order does not matter and a feature named in
// several needs to pass them all. The few values set outright near the end replace what the file
// said.
void Settings::ApplyCapabilityLimits()
{
    if (noSettingsFile)
    {
        // First run: pick a preset for this machine, which comes back here with the flag down.
        noSettingsFile = false;
        ApplyDetailPreset();
    }

    const HardwareInfo& hw = hardware;
    const auto off = [this](std::initializer_list<int> ids)
    {
        for (const int id : ids)
            SetInt(id, 0);
    };
    using namespace IntSetting;

    const int windows = GetWindowsVersionCode();
    // A negative code names no version, so it leaves the setting alone.
    if (windows >= 0 && windows <= 2)
        off({AllowCdAudio});
    if (!hw.HasCap(Cap::ModulateAlphaAddColor))
        off({SceneReflection, CubeMapping, SpecularMapping, ReflectionSpecularMapping});
    // Lowers only: with a limit of 256 a setting of 512 becomes 256, while 128 stays.
    if (GetInt(ShadowResolution) > hw.GetCapValue(CapValue::ShadowTextureSize))
        SetInt(ShadowResolution, hw.GetCapValue(CapValue::ShadowTextureSize));
    if (!hw.HasCap(Cap::ProjectedTextures))
        off({SceneReflection});
    if (!hw.HasCap(Cap::RenderTargetTextures))
        off({DynamicReflections, SceneReflection, MotionBlur});
    if (hw.GetCapValue(CapValue::SimultaneousTextures) < 2)
        off({SceneReflection, NormalMapping, CubeMapping});
    if (!hw.HasCap(Cap::ReflectionSpecularPass))
        off({ReflectionSpecularMapping});
    if (!hw.HasCap(Cap::SpecularPass))
        off({SpecularMapping});
    if (hw.GetCapValue(CapValue::TextureBlendStages) < 3)
        off({NormalMapping, ReflectionSpecularMapping});
    if (hw.GetCapValue(CapValue::TextureBlendStages) < 2)
        off({SceneReflection, CubeMapping, SpecularMapping, ReflectionSpecularMapping});
    // With Modulate4x the configured value stays; otherwise the strongest remaining mode is
    // chosen.
    if (!hw.HasCap(Cap::Modulate4x))
        SetInt(NormalModulate, hw.HasCap(Cap::Modulate2x) ? 5 : 4);
    if (!hw.HasCap(Cap::AddSmooth))
        SetInt(NormalAdditive, 7);
    if (!hw.HasCap(Cap::AdditiveBlending) || !hw.HasCap(Cap::DotProduct3))
        off({NormalMapping});
    if (!hw.HasCap(Cap::CubeEnvironmentMaps))
        off({CubeMapping});
    if (!hw.HasCap(Cap::StencilShadows))
        off({StencilShadows});
    if (!hw.HasCap(Cap::BlendFactorAlpha))
        off({AlphaFade});
    if (!hw.HasCap(Cap::AlphaTestGreater))
        off({AlphaWrite});
    if (!hw.HasCap(Cap::TableFog))
        off({FogTable});
    if (!hw.HasCap(Cap::PointSprites))
        off({PointSprites});
    SetInt(MaxLights, hw.GetCapValue(CapValue::Lights));
    SetInt(ClampUvs, hw.GetCapValue(CapValue::ClampAddressMode));
    SetInt(MipFilter, hw.GetCapValue(CapValue::MipFilter));
    // Decided afresh from the hardware each time, whatever the file held: switched on first, then
    // cleared by either of the two tests below. The closing Sanitize then takes the shadow detail
    // down with it.
    SetInt(ProjectedShadows, 1);
    if (!hw.HasCap(Cap::RenderTargetTextures))
        SetInt(ProjectedShadows, 0);
    if (!hw.HasCap(Cap::ProjectedShadows) && !hw.HasCap(Cap::ShadowsWithoutProjection))
        SetInt(ProjectedShadows, 0);
    Sanitize();
}

void Settings::ClearInputMaps()
{
    keyMap.fill(kUnbound);
    joyButtonMap.fill(kUnbound);
    joyAxisMap.fill(kUnbound);
    joyAxisDirection.fill(0);
}

void Settings::SetDefaultKeyMap()
{
    // Left, right, up, down, C, S, R, M, P, A, Z, space, H.
    static const int kKeys[kDefaultKeyActions] = {37, 39, 38, 40, 67, 83, 82, 77, 80, 65, 90, 32, 72};
    // Clears the whole map first, so bindings for actions past the default 13 do not survive a
    // reset.
    keyMap.fill(kUnbound);
    for (int action = 0; action < kDefaultKeyActions; ++action)
        keyMap[action] = kKeys[action];
}

void Settings::SetDefaultJoystickMaps()
{
    joyButtonMap.fill(kUnbound);
    joyAxisMap.fill(kUnbound);
    joyAxisDirection.fill(0);
    // Actions 0 and 1 share axis 1 and differ only in direction, -1 and 1. An axis binding is
    // therefore always identified by both numbers.
    joyAxisMap[0] = 1;
    joyAxisDirection[0] = -1;
    joyAxisMap[1] = 1;
    joyAxisDirection[1] = 1;
    // The two lists are read in pairs: action 6 gets button 2 and action 9 gets button 7. Each
    // button appears once, as BindJoystickButton would also ensure.
    static const int kActions[] = {2, 3, 4, 5, 6, 9, 10, 11};
    static const int kButtons[] = {0, 3, 4, 5, 2, 7, 6, 1};
    for (size_t i = 0; i < std::size(kActions); ++i)
        joyButtonMap[kActions[i]] = kButtons[i];
}

// Keeps two rules: a button drives one action at most, and an action has either a button or an
// axis. With the defaults, binding button 3 to action 0 takes it from action 3 and drops the axis
// of action 0.
void Settings::BindJoystickButton(int action, int button)
{
    for (int& bound : joyButtonMap)
    {
        if (bound == button)
            bound = kUnbound;
    }
    if (InMap(action))
    {
        joyButtonMap[action] = button;
        joyAxisMap[action] = kUnbound;
        joyAxisDirection[action] = 0;
    }
}

// Axis and direction must both match, so freeing axis 1 in direction -1 leaves the action on its
// other direction untouched.
void Settings::UnbindJoystickAxis(int axis, int direction)
{
    for (int action = 0; action < kMapSize; ++action)
    {
        if (joyAxisMap[action] == axis && joyAxisDirection[action] == direction)
        {
            joyAxisMap[action] = kUnbound;
            joyAxisDirection[action] = 0;
        }
    }
}

void Settings::BindJoystickAxis(int action, int axis, int direction)
{
    // Freed first, so that the new binding is not wiped again. With the defaults, giving axis 1 in
    // direction -1 to action 1 unbinds action 0 and overwrites the direction 1 that action 1 had.
    UnbindJoystickAxis(axis, direction);
    if (InMap(action))
    {
        joyButtonMap[action] = kUnbound;
        joyAxisMap[action] = axis;
        joyAxisDirection[action] = direction;
    }
}
