/*
 * Runs Settings against real files in a temporary folder and against a fake graphics card, then
 * checks what Load, Save, the setters, the tier presets and the capability limits leave behind.
 * The fixture owns the folder and the card, and hooks the message box so that a test can assert on
 * what was shown. Settings takes the card and two folder strings: config.dat lives in the first,
 * default_config.dat is looked up in the second. The tables that drive Settings build a new object
 * for each row, so a row starts from the defaults and not from its predecessor's values. Both
 * tests of the full saved text share one expected string, held with bare line feeds and converted
 * to CR LF before comparing.
 */
#include "app/Settings.h"
#include "app/HardwareInfo.h"
#include "platform/core/MessageBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A card whose every answer the test chooses; starts as a capable, detected card.
class FakeHardware : public HardwareInfo
{
  public:
    // The braced list is positional, so its order has to follow the CapValue indices. With these
    // figures the capability limits arrive at 8 lights, mip filter 2 and clamp mode 4, and leave
    // the 512 shadow resolution alone. The caps flags are not set here: the rows that switch one
    // off rely on the base class starting it on.
    FakeHardware()
    {
        detected = true;
        adapterName = "TEST CARD";
        vramMB = 128;
        capValues = {2, 4, 8, 4, 8, 1024};
    }
    // The index goes straight into the array, so pass a Cap constant, and a CapValue constant to
    // the setter below.
    void SetCap(int index, bool value) { caps[index] = value; }
    void SetCapValue(int index, int value) { capValues[index] = value; }
};

// Shared ground for the tests that need files: text goes in through Write, Settings works on the
// same folder, and Read returns the raw bytes it left.
class SettingsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A private folder per run, so parallel runs of the suite never share files.
        temp = std::make_unique<TempFolder>();
        // The same path is kept in two forms. The tests append names to the string directly, as in
        // folder + "config.dat", so it has to end in a separator; the fs::path form does not
        // depend on that.
        dir = fs::path(temp->Path());
        folder = temp->Path();
        SetMessageBoxHook(&CaptureMessageBox);
        // The list is static and so outlives each test object; without this, boxes from an earlier
        // test would fail a later emptiness check.
        boxes.clear();
    }
    void TearDown() override
    {
        // Unhooked first, so that no box raised after the test is recorded into the shared list.
        SetMessageBoxHook(nullptr);
        temp.reset();
    }

    void Write(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps line ends exactly as the test spelled them; text mode on Windows would
        // turn each line feed into CR LF. The unnamed stream closes at the end of the statement,
        // so the text is on disk before a following Load.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream text;
        // A file that is missing or empty adds nothing here, so Read returns an empty string for
        // both.
        text << in.rdbuf();
        return text.str();
    }

    static void CaptureMessageBox(const std::string& text, const std::string& title)
    {
        // The title comes first, so an expected entry reads "title: text".
        boxes.push_back(title + ": " + text);
    }

    // Static because the hook is a plain function pointer and has no fixture object to reach.
    static inline std::vector<std::string> boxes;
    std::unique_ptr<TempFolder> temp;
    fs::path dir;
    std::string folder;
    FakeHardware hardware;
};

// Expects text with bare line feeds: "A\nB\n" becomes "A\r\nB\r\n", while an existing CR LF would
// gain a second carriage return.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Takes its argument by value and drops every carriage return, not just those before a line feed.
std::string WithoutCr(std::string text)
{
    std::erase(text, '\r');
    return text;
}

// Compared byte for byte, so order counts: integers, floats, strings, then the maps by action with
// the key line ahead of the joystick line. An unbound action has no line, which is why action 7
// has only a key. JOYAXISMAP:0:1:-1 reads as action 0, axis 1, direction -1. VERSION is the one
// value here that is not a default; it starts at 0.
const char* const kDefaultFile = R"(SCREENWIDTH:640
SCREENHEIGHT:480
SHOWFPS:0
FULLSCREEN:1
MASTERVOLUME:60
MUSICVOLUME:100
SFXVOLUME:100
ALLOWCDAUDIO:1
CDMUSIC:1
FSAA:0
STENCILSHADOWS:0
CUBEMAPPING:1
SPECULARMAPPING:1
REFLECTIONSPECULARMAPPING:1
NORMALMAPPING:1
SCENEREFLECTION:1
JOYSTICK:1
FORCEFEEDBACK:1
ONLINE:1
ALPHAFADE:1
POINTSPRITES:1
SPECULAR:1
ALPHAWRITE:1
FOGTABLE:1
MAXLIGHTS:8
POINTLIGHTS:1
MIPFILTER:2
CLAMPUVS:3
NORMALMODULATE:6
NORMALADDITIVE:11
MOTIONBLUR:0
GAMESPLAYED:0
DYNAMICREFLECTIONS:1
PROJECTEDSHADOWS:1
SHADOWRESOLUTION:512
DUNGEONSEED:0
SHADOWDETAIL:3
GAMMARAMP:90
PARTICLEDETAIL:2
SHOWTIPS:1
CONFIRMLEVEL:1
VSYNC:0
ANIMATEDFOG:1
640x460:1
800x600:1
1024x768:1
1152x864:1
1280x1024:1
1600x1200:1
1280x768:1
1920x1200:1
REDBLOOD:0
CUSTOMCURSOR:1
NEARCLIP:10
FARCLIP:256
FOV:45
VERSION:1.21
GAMENAME:
GUID:
KEYMAP:0:37
JOYAXISMAP:0:1:-1
KEYMAP:1:39
JOYAXISMAP:1:1:1
KEYMAP:2:38
JOYBUTTONMAP:2:0
KEYMAP:3:40
JOYBUTTONMAP:3:3
KEYMAP:4:67
JOYBUTTONMAP:4:4
KEYMAP:5:83
JOYBUTTONMAP:5:5
KEYMAP:6:82
JOYBUTTONMAP:6:2
KEYMAP:7:77
KEYMAP:8:80
KEYMAP:9:65
JOYBUTTONMAP:9:7
KEYMAP:10:90
JOYBUTTONMAP:10:6
KEYMAP:11:32
JOYBUTTONMAP:11:1
KEYMAP:12:72
)";

TEST_F(SettingsTest, SaveOfDefaultsWritesEverySettingThenTheMapsByAction)
{
    Settings settings(hardware, folder, folder);
    // The version defaults to 0, so it is set to match the expected text.
    settings.SetFloat(FloatSetting::Version, 1.21f);
    settings.Save();
    EXPECT_EQ(Read("config.dat"), WithCrLf(kDefaultFile));
    // Save must not leave its temporary file beside the finished one.
    EXPECT_FALSE(fs::exists(dir / "config.dat.tmp"));
}

// Values that survive the load's own clean-up, each away from its default.
void ChangeEverything(Settings& settings)
{
    // Gives each id its own value (1000, 1007, 1014 and so on), so two settings swapped in the
    // file would be noticed.
    for (int id = 0; id < IntSetting::Count; ++id)
        settings.SetInt(id, 1000 + id * 7);
    // Must stay 0: Load refuses to switch stencil shadows on, so the loop's value would not
    // survive the round trip.
    settings.SetInt(IntSetting::StencilShadows, 0);
    settings.SetInt(IntSetting::DungeonSeed, -123456);
    settings.SetFloat(FloatSetting::NearClip, 0.5f);
    settings.SetFloat(FloatSetting::FarClip, 1234.5f);
    settings.SetFloat(FloatSetting::Fov, 60.25f);
    settings.SetFloat(FloatSetting::Version, 1.21f);
    // Button 3 belongs to action 3 by default, so this also leaves action 3 without a button. The
    // two axis bindings below share axis 3 in opposite directions and must both survive.
    settings.BindJoystickButton(2, 3);
    settings.BindJoystickButton(200, 9);
    settings.BindJoystickAxis(254, 3, -1);
    settings.BindJoystickAxis(7, 3, 1);
}

// Compares numbers and bindings only. Strings are left to the caller, since the copy that was
// saved never held them.
void ExpectSameSettings(const Settings& expected, const Settings& actual)
{
    for (int id = 0; id < IntSetting::Count; ++id)
        EXPECT_EQ(actual.GetInt(id), expected.GetInt(id)) << Settings::IntKeys()[id].key;
    for (int id = 0; id < FloatSetting::Count; ++id)
        EXPECT_FLOAT_EQ(actual.GetFloat(id), expected.GetFloat(id)) << Settings::FloatKeys()[id].key;
    // Walks the whole map, not just the default actions, so a stray or lost binding on a high
    // action is caught too.
    for (int action = 0; action < Settings::kMapSize; ++action)
    {
        EXPECT_EQ(actual.GetKey(action), expected.GetKey(action)) << action;
        EXPECT_EQ(actual.GetJoystickButton(action), expected.GetJoystickButton(action)) << action;
        EXPECT_EQ(actual.GetJoystickAxis(action), expected.GetJoystickAxis(action)) << action;
        EXPECT_EQ(actual.GetJoystickAxisDirection(action), expected.GetJoystickAxisDirection(action))
            << action;
    }
}

TEST_F(SettingsTest, LoadGivesBackWhatSaveWroteWithEitherLineEnd)
{
    // Keys are only ever rebound by a file, and a rebinding frees the key's old action.
    Write("config.dat", "KEYMAP:3:37\nKEYMAP:100:200\nKEYMAP:12:0\n");
    // The file is loaded before the other changes are made. KEYMAP:3:37 takes key 37 from action
    // 0, which then has no line of its own when saved; reloading frees it again only because
    // action 3's line takes the key from the default. Action 12 gets code 0, which must stay
    // distinct from the unbound -1.
    Settings saved(hardware, folder, folder);
    saved.Load(folder + "config.dat");
    ChangeEverything(saved);
    saved.Save();
    const std::string written = Read("config.dat");
    // Strings come only from a file, so they ride along in the text itself.
    const std::string withStrings = written + "GAMENAME:HERO\r\nGUID:AB-12\r\n";

    // The same content is loaded twice, once with CR LF and once with bare line feeds. A carriage
    // return left on a value would break the string checks, giving "HERO\r" instead of "HERO".
    for (const std::string& text : {withStrings, WithoutCr(withStrings)})
    {
        Write("config.dat", text);
        Settings loaded(hardware, folder, folder);
        loaded.Load(folder + "config.dat");
        ExpectSameSettings(saved, loaded);
        EXPECT_EQ(loaded.GetString(StringSetting::GameName), "HERO");
        EXPECT_EQ(loaded.GetString(StringSetting::Guid), "AB-12");
        EXPECT_FALSE(loaded.NoSettingsFile());
        // The loaded width is at least 1000 rather than the default 640, yet reading it must not
        // count as a mode change.
        EXPECT_FALSE(loaded.TakeVideoModeChanged());
    }
}

// One row of the load table. An empty optional means the file does not exist, which differs from a
// file that exists with no text.
struct LoadCase
{
    const char* name;
    std::optional<std::string> config;
    std::optional<std::string> defaults;
    std::function<void(Settings&)> check;
};

TEST_F(SettingsTest, LoadEdgeCases)
{
    using namespace IntSetting;
    const std::vector<LoadCase> cases = {
        {"blank and comment-only lines are passed over",
         "SCREENWIDTH:800\n\nSCREENHEIGHT:600\n\t# hand-written note\nFSAA:1\n", std::nullopt,
         [](Settings& s)
         {
             EXPECT_EQ(s.GetInt(ScreenWidth), 800);
             EXPECT_EQ(s.GetInt(ScreenHeight), 600);
             EXPECT_EQ(s.GetInt(Fsaa), 1);
         }},
        {"a last line without a line feed is read", "SCREENWIDTH:800\nSCREENHEIGHT:600", std::nullopt,
         [](Settings& s)
         {
             EXPECT_EQ(s.GetInt(ScreenWidth), 800);
             EXPECT_EQ(s.GetInt(ScreenHeight), 600);
         }},
        {"lower-case key matches nothing", "screenwidth:800\nFov:90\n", std::nullopt,
         [](Settings& s)
         {
             // 640 and 45 are the defaults, so both lines were passed over.
             EXPECT_EQ(s.GetInt(ScreenWidth), 640);
             EXPECT_FLOAT_EQ(s.GetFloat(FloatSetting::Fov), 45.0f);
         }},
        {"key without value changes nothing", "SCREENWIDTH\nFOV:\nGAMENAME\n", std::nullopt,
         [](Settings& s)
         {
             // Covers a key with no colon and a key with nothing after it. Converting the missing
             // text would have given 0, so these checks show the old value is kept instead.
             EXPECT_EQ(s.GetInt(ScreenWidth), 640);
             EXPECT_FLOAT_EQ(s.GetFloat(FloatSetting::Fov), 45.0f);
             EXPECT_EQ(s.GetString(StringSetting::GameName), "");
         }},
        {"tokens after the value are ignored", "FOV:60:70\nGUID:X,Y\n", std::nullopt,
         [](Settings& s)
         {
             // Both a colon and a comma end a value: 60:70 gives 60 and "X,Y" gives "X".
             EXPECT_FLOAT_EQ(s.GetFloat(FloatSetting::Fov), 60.0f);
             EXPECT_EQ(s.GetString(StringSetting::Guid), "X");
         }},
        {"numbers read the way atoi reads them",
         "SCREENWIDTH:abc\nSCREENHEIGHT:12px\nGAMMARAMP:99999999999\n", std::nullopt,
         [](Settings& s)
         {
             // Text without digits gives 0, not the default 640, and 12px stops at 12. The last
             // number is too large for an int and is held at the largest one; the standard leaves
             // that case of atoi undefined, so the loader has to guarantee it.
             EXPECT_EQ(s.GetInt(ScreenWidth), 0);
             EXPECT_EQ(s.GetInt(ScreenHeight), 12);
             EXPECT_EQ(s.GetInt(GammaRamp), 2147483647);
         }},
        {"KEYMAP takes the key from the default action holding it", "KEYMAP:3:37\n", std::nullopt,
         [](Settings& s)
         {
             // Key 37 starts on action 0. A key serves one action at a time, so action 0 drops to
             // -1, the unbound value.
             EXPECT_EQ(s.GetKey(0), -1);
             EXPECT_EQ(s.GetKey(3), 37);
         }},
        {"KEYMAP past the last action only unbinds", "KEYMAP:300:65\nKEYMAP:-1:32\n", std::nullopt,
         [](Settings& s)
         {
             // Keys 65 and 32 belong to actions 9 and 11. They are freed although 300 and -1 are
             // not valid actions, so nothing receives them; reading action 300 also gives -1.
             EXPECT_EQ(s.GetKey(9), -1);
             EXPECT_EQ(s.GetKey(11), -1);
             EXPECT_EQ(s.GetKey(300), -1);
         }},
        {"KEYMAP without its key code is ignored", "KEYMAP:3\n", std::nullopt,
         [](Settings& s) { EXPECT_EQ(s.GetKey(3), 40); }},
        {"JOYBUTTONMAP moves the button and drops the axis", "JOYBUTTONMAP:4:2\nJOYBUTTONMAP:0:9\n",
         std::nullopt,
         [](Settings& s)
         {
             // Button 2 moves from action 6 to action 4, replacing button 4 there. Action 0 starts
             // on axis 1 in direction -1 and loses it on getting button 9, because an action holds
             // either a button or an axis. A cleared axis is -1 with direction 0.
             EXPECT_EQ(s.GetJoystickButton(6), -1);
             EXPECT_EQ(s.GetJoystickButton(4), 2);
             EXPECT_EQ(s.GetJoystickAxis(4), -1);
             EXPECT_EQ(s.GetJoystickButton(0), 9);
             EXPECT_EQ(s.GetJoystickAxis(0), -1);
             EXPECT_EQ(s.GetJoystickAxisDirection(0), 0);
         }},
        {"JOYAXISMAP needs all three numbers", "JOYAXISMAP:5:1\nJOYAXISMAP:6:1:-1\n", std::nullopt,
         [](Settings& s)
         {
             // The first line has no direction and is ignored, so action 5 keeps button 5. The
             // second is complete: it takes axis 1 backwards from action 0 and displaces button 2
             // from action 6.
             EXPECT_EQ(s.GetJoystickButton(5), 5);
             EXPECT_EQ(s.GetJoystickAxis(0), -1);
             EXPECT_EQ(s.GetJoystickAxis(6), 1);
             EXPECT_EQ(s.GetJoystickAxisDirection(6), -1);
             EXPECT_EQ(s.GetJoystickButton(6), -1);
         }},
        {"a size from the file is no mode change", "SCREENWIDTH:1024\n", std::nullopt,
         [](Settings& s)
         {
             EXPECT_EQ(s.GetInt(ScreenWidth), 1024);
             EXPECT_FALSE(s.TakeVideoModeChanged());
         }},
        {"the file cannot switch stencil shadows on", "STENCILSHADOWS:1\nPROJECTEDSHADOWS:0\n", std::nullopt,
         [](Settings& s)
         {
             // With projected shadows off as well, shadow detail ends at 0 instead of its default
             // 3.
             EXPECT_EQ(s.GetInt(StencilShadows), 0);
             EXPECT_EQ(s.GetInt(ShadowDetail), 0);
         }},
        {"missing config.dat falls back to default_config.dat", std::nullopt, "SCREENWIDTH:1280\n",
         [](Settings& s)
         {
             EXPECT_EQ(s.GetInt(ScreenWidth), 1280);
             // Values from the default file still count as having no settings file, so the
             // first-run preset remains due.
             EXPECT_TRUE(s.NoSettingsFile());
         }},
        {"config.dat wins over default_config.dat", "SCREENWIDTH:800\n", "SCREENWIDTH:1280\n",
         [](Settings& s)
         {
             EXPECT_EQ(s.GetInt(ScreenWidth), 800);
             EXPECT_FALSE(s.NoSettingsFile());
         }},
        {"neither file keeps the defaults", std::nullopt, std::nullopt,
         [](Settings& s)
         {
             EXPECT_EQ(s.GetInt(ScreenWidth), 640);
             EXPECT_EQ(s.GetKey(0), 37);
             EXPECT_TRUE(s.NoSettingsFile());
         }},
    };

    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All rows share one folder, so the previous row's files have to go first. Removing a file
        // that does not exist is not an error.
        fs::remove(dir / "config.dat");
        fs::remove(dir / "default_config.dat");
        if (c.config)
            Write("config.dat", *c.config);
        if (c.defaults)
            Write("default_config.dat", *c.defaults);
        Settings settings(hardware, folder, folder);
        settings.Load(folder + "config.dat");
        c.check(settings);
    }
    // Covers every row above: neither bad lines nor missing files may raise a message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsTest, FloatsThatAreNotFiniteReadAsTheirDefaults)
{
    Write("config.dat", "NEARCLIP:nan\nFARCLIP:inf\nFOV:-INFINITY\nVERSION:1.5\n");
    Settings settings(hardware, folder, folder);
    settings.Load(folder + "config.dat");
    // Exact comparison works because 10, 256, 45 and 1.5 are all exactly representable as floats.
    // The good VERSION line shows that rejecting its neighbours does not stop the load.
    EXPECT_EQ(settings.GetFloat(FloatSetting::NearClip), 10.0f);
    EXPECT_EQ(settings.GetFloat(FloatSetting::FarClip), 256.0f);
    EXPECT_EQ(settings.GetFloat(FloatSetting::Fov), 45.0f);
    EXPECT_EQ(settings.GetFloat(FloatSetting::Version), 1.5f);
}

TEST_F(SettingsTest, LoadTriesTheSettingsFolderWhenTheGivenNameIsMissing)
{
    fs::create_directories(dir / "defaults");
    Write("config.dat", "SCREENWIDTH:800\n");
    Write("defaults/default_config.dat", "SCREENWIDTH:1280\n");
    Settings settings(hardware, folder, folder + "defaults/");
    // The name given does not exist, so config.dat in the settings folder is used, ahead of the
    // default file, which holds 1280.
    settings.Load(folder + "missing.dat");
    EXPECT_EQ(settings.GetInt(IntSetting::ScreenWidth), 800);

    // With config.dat gone too, the search reaches its last step, default_config.dat in the second
    // folder.
    fs::remove(dir / "config.dat");
    Settings fallback(hardware, folder, folder + "defaults/");
    fallback.Load(folder + "missing.dat");
    EXPECT_EQ(fallback.GetInt(IntSetting::ScreenWidth), 1280);
    EXPECT_TRUE(fallback.NoSettingsFile());
}

TEST_F(SettingsTest, SaveReplacesTheOldFileAndFailsQuietlyWithoutAFolder)
{
    Write("config.dat", "SCREENWIDTH:800\nA much longer old file that must not leave a tail behind\n");
    Settings settings(hardware, folder, folder);
    settings.Save();
    std::string expected = WithCrLf(kDefaultFile);
    // Nothing sets the version here, so it is saved as 0. The 12 is the length of "VERSION:1.21".
    expected.replace(expected.find("VERSION:1.21"), 12, "VERSION:0");
    EXPECT_EQ(Read("config.dat"), expected);
    EXPECT_FALSE(fs::exists(dir / "config.dat.tmp"));

    // Save neither creates the missing folder nor reports the failure.
    Settings nowhere(hardware, folder + "no-such-folder/", folder);
    nowhere.Save();
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsTest, SaveReplacesAFileNamedInAnotherCase)
{
    Write("CONFIG.DAT", "SCREENWIDTH:800\n");
    Settings settings(hardware, folder, folder);
    settings.Load(folder + "config.dat");
    // Stops the test at once if the upper-case file was not found, since the rest would then prove
    // nothing about replacing it.
    ASSERT_EQ(settings.GetInt(IntSetting::ScreenWidth), 800);
    settings.SetInt(IntSetting::ScreenWidth, 1024);
    settings.Save();

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Exactly one entry under the old spelling: a second config.dat on a case-sensitive file
    // system, or a leftover temporary file, would fail this.
    EXPECT_EQ(names, std::vector<std::string>{"CONFIG.DAT"});
    Settings reloaded(hardware, folder, folder);
    reloaded.Load(folder + "config.dat");
    EXPECT_EQ(reloaded.GetInt(IntSetting::ScreenWidth), 1024);
}

TEST_F(SettingsTest, SetIntRaisesTheModeFlagOnlyForASizeChange)
{
    Settings settings(hardware, folder, folder);
    // Neither call should raise the flag: the first is not a size, and the second writes the 640
    // already there. The height below goes from 480 to 600 and does.
    settings.SetInt(IntSetting::Fsaa, 1);
    settings.SetInt(IntSetting::ScreenWidth, 640);
    EXPECT_FALSE(settings.TakeVideoModeChanged());
    settings.SetInt(IntSetting::ScreenHeight, 600);
    EXPECT_TRUE(settings.TakeVideoModeChanged());
    // Taking the flag also clears it, so one change is reported once.
    EXPECT_FALSE(settings.TakeVideoModeChanged());
}

TEST_F(SettingsTest, AnIdOutsideTheTablesReadsZeroAndWritesNothing)
{
    Settings settings(hardware, folder, folder);
    // Count is one past the last valid id, the nearest value that must be refused.
    settings.SetInt(IntSetting::Count, 5);
    settings.SetInt(-1, 5);
    settings.SetFloat(FloatSetting::Count, 5.0f);
    EXPECT_EQ(settings.GetInt(IntSetting::Count), 0);
    EXPECT_EQ(settings.GetInt(-1), 0);
    EXPECT_EQ(settings.GetFloat(FloatSetting::Count), 0.0f);
    EXPECT_EQ(settings.GetString(StringSetting::Count), "");
}

TEST_F(SettingsTest, JoystickAxisBindingFreesTheSameAxisAndDirectionOnly)
{
    Settings settings(hardware, folder, folder);
    settings.BindJoystickAxis(2, 1, -1); // axis 1 backwards belonged to action 0
    EXPECT_EQ(settings.GetJoystickAxis(0), -1);
    EXPECT_EQ(settings.GetJoystickAxisDirection(0), 0);
    EXPECT_EQ(settings.GetJoystickAxis(1), 1); // the forward direction stays with action 1
    EXPECT_EQ(settings.GetJoystickAxis(2), 1);
    EXPECT_EQ(settings.GetJoystickAxisDirection(2), -1);
    // Action 2 held button 0; gaining an axis takes the button away.
    EXPECT_EQ(settings.GetJoystickButton(2), -1);

    settings.BindJoystickAxis(300, 1, 1); // out of range: only frees the axis
    EXPECT_EQ(settings.GetJoystickAxis(1), -1);
    // Button 3 was on action 3. As with the axis, the old holder loses it even though action 300
    // cannot receive it.
    settings.BindJoystickButton(300, 3);
    EXPECT_EQ(settings.GetJoystickButton(3), -1);
}

TEST_F(SettingsTest, KeyTableOutOfOrderShowsTheSetupError)
{
    EXPECT_TRUE(Settings::CheckKeyOrder(Settings::IntKeys()));
    EXPECT_TRUE(boxes.empty());

    // The first field is the id and has to equal the row's position; here rows 1 and 2 carry ids 2
    // and 1.
    const SettingKey<int> swapped[] = {{0, "A", 1}, {2, "C", 3}, {1, "B", 2}, {4, "E", 5}};
    EXPECT_FALSE(Settings::CheckKeyOrder(swapped));
    // Two rows are misplaced but exactly one box is expected, so the check reports once per table.
    EXPECT_EQ(boxes, std::vector<std::string>{"SETUP ERROR: Settings enumeration is out of order!"});
}

TEST(DetailTier, FromMachineFigures)
{
    struct Case
    {
        int mhz, memory, vram;
        bool intel;
        int tier;
    };
    // Most rows spoil one figure of a machine that would otherwise reach tier 4, placing it just
    // under a limit: 1299 MHz gives 3, 899 gives 2, 799 gives 1 and 599 gives 0. One weak figure
    // is enough, as 191 MB of memory alone lowers the result to 3. A speed of 250 lands on the
    // same tier as the unreadable -1, while 301 is taken at face value and gives 0.
    const Case cases[] = {
        {3000, 1024, 128, false, 4}, {3000, 1024, 128, true, 2}, // these cards never get the two top tiers
        {700, 128, 32, false, 1},    {-1, 1024, 128, false, 3},  // unreadable speed counts as 1000 MHz
        {250, 1024, 128, false, 3},  {301, 1024, 128, false, 0},
        {3000, 1024, 0, false, 3}, // unknown video memory counts as 32 MB
        {3000, 1024, 14, false, 0},  {3000, 1024, 15, false, 1},
        {3000, 1024, 20, false, 2},  {3000, 1024, 39, false, 3},
        {1299, 1024, 128, false, 3}, {899, 1024, 128, false, 2},
        {799, 1024, 128, false, 1},  {599, 1024, 128, false, 0},
        {3000, 191, 128, false, 3},  {3000, 149, 128, false, 2},
        {3000, 109, 128, false, 0},  {700, 1024, 128, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetailTierFor(c.mhz, c.memory, c.vram, c.intel), c.tier)
            << c.mhz << " MHz, " << c.memory << " MB, " << c.vram << " MB video, intel " << c.intel;
}

TEST_F(SettingsTest, TierPresetsSetSizeAndFeatures)
{
    struct Case
    {
        int tier, width, height, fsaa, alphaFade, pointLights;
    };
    const Case cases[] = {
        {0, 640, 480, 0, 0, 0},  {1, 640, 480, 0, 0, 0},  {2, 800, 600, 0, 1, 0},
        {3, 1024, 768, 0, 1, 1}, {4, 1024, 768, 1, 1, 1},
    };
    using namespace IntSetting;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tier);
        Settings settings(hardware, folder, folder);
        // Switched off first, so the check below proves that the preset turns it on at each tier.
        settings.SetInt(Specular, 0);
        settings.ApplyTierPreset(c.tier);
        EXPECT_EQ(settings.GetInt(ScreenWidth), c.width);
        EXPECT_EQ(settings.GetInt(ScreenHeight), c.height);
        EXPECT_EQ(settings.GetInt(Fsaa), c.fsaa);
        EXPECT_EQ(settings.GetInt(Specular), 1);
        EXPECT_EQ(settings.GetInt(AlphaFade), c.alphaFade);
        EXPECT_EQ(settings.GetInt(PointLights), c.pointLights);
        EXPECT_EQ(settings.GetInt(StencilShadows), 0);
        // The defaults are already 640 by 480, so tiers 0 and 1 change no size and must leave the
        // flag down.
        EXPECT_EQ(settings.TakeVideoModeChanged(), c.width != 640);
    }
}

TEST_F(SettingsTest, ApplyCapabilityLimitsTurnsOffWhatTheCardLacks)
{
    using namespace IntSetting;
    // A row alters a capable card, then lists only the settings that should differ from the
    // baseline. An empty list means the missing feature makes no difference.
    struct Case
    {
        const char* name;
        std::function<void(FakeHardware&)> card;
        std::vector<std::pair<int, int>> changed;
    };
    const std::vector<Case> cases = {
        {"no modulate-alpha-add-colour",
         [](FakeHardware& h) { h.SetCap(Cap::ModulateAlphaAddColor, false); },
         {{SceneReflection, 0}, {CubeMapping, 0}, {SpecularMapping, 0}, {ReflectionSpecularMapping, 0}}},
        {"small shadow textures",
         [](FakeHardware& h) { h.SetCapValue(CapValue::ShadowTextureSize, 256); },
         {{ShadowResolution, 256}}},
        {"no projected textures",
         [](FakeHardware& h) { h.SetCap(Cap::ProjectedTextures, false); },
         {{SceneReflection, 0}}},
        {"no render-target textures",
         [](FakeHardware& h) { h.SetCap(Cap::RenderTargetTextures, false); },
         {{DynamicReflections, 0},
          {SceneReflection, 0},
          {MotionBlur, 0},
          {ProjectedShadows, 0},
          {ShadowDetail, 0}}},
        {"one texture at a time",
         [](FakeHardware& h) { h.SetCapValue(CapValue::SimultaneousTextures, 1); },
         {{SceneReflection, 0}, {NormalMapping, 0}, {CubeMapping, 0}}},
        {"reflection-specular pass fails",
         [](FakeHardware& h) { h.SetCap(Cap::ReflectionSpecularPass, false); },
         {{ReflectionSpecularMapping, 0}}},
        {"specular pass fails",
         [](FakeHardware& h) { h.SetCap(Cap::SpecularPass, false); },
         {{SpecularMapping, 0}}},
        {"two blend stages",
         [](FakeHardware& h) { h.SetCapValue(CapValue::TextureBlendStages, 2); },
         {{NormalMapping, 0}, {ReflectionSpecularMapping, 0}}},
        {"one blend stage",
         [](FakeHardware& h) { h.SetCapValue(CapValue::TextureBlendStages, 1); },
         {{NormalMapping, 0},
          {ReflectionSpecularMapping, 0},
          {SceneReflection, 0},
          {CubeMapping, 0},
          {SpecularMapping, 0}}},
        {"no modulate 4x", [](FakeHardware& h) { h.SetCap(Cap::Modulate4x, false); }, {{NormalModulate, 5}}},
        {"no modulate 4x or 2x",
         [](FakeHardware& h)
         {
             // NormalModulate steps down with the card: 6 on a capable one, 5 without the 4x mode,
             // and 4 when 2x is missing as well.
             h.SetCap(Cap::Modulate4x, false);
             h.SetCap(Cap::Modulate2x, false);
         },
         {{NormalModulate, 4}}},
        {"no add smooth", [](FakeHardware& h) { h.SetCap(Cap::AddSmooth, false); }, {{NormalAdditive, 7}}},
        {"no additive blending",
         [](FakeHardware& h) { h.SetCap(Cap::AdditiveBlending, false); },
         {{NormalMapping, 0}}},
        {"no dot product 3",
         [](FakeHardware& h) { h.SetCap(Cap::DotProduct3, false); },
         {{NormalMapping, 0}}},
        {"no cube maps",
         [](FakeHardware& h) { h.SetCap(Cap::CubeEnvironmentMaps, false); },
         {{CubeMapping, 0}}},
        {"no blend-factor alpha",
         [](FakeHardware& h) { h.SetCap(Cap::BlendFactorAlpha, false); },
         {{AlphaFade, 0}}},
        {"no alpha test greater",
         [](FakeHardware& h) { h.SetCap(Cap::AlphaTestGreater, false); },
         {{AlphaWrite, 0}}},
        {"no table fog", [](FakeHardware& h) { h.SetCap(Cap::TableFog, false); }, {{FogTable, 0}}},
        {"no point sprites",
         [](FakeHardware& h) { h.SetCap(Cap::PointSprites, false); },
         {{PointSprites, 0}}},
        {"three lights", [](FakeHardware& h) { h.SetCapValue(CapValue::Lights, 3); }, {{MaxLights, 3}}},
        {"clamp addressing",
         [](FakeHardware& h) { h.SetCapValue(CapValue::ClampAddressMode, 3); },
         {{ClampUvs, 3}}},
        {"point mip filter",
         [](FakeHardware& h) { h.SetCapValue(CapValue::MipFilter, 1); },
         {{MipFilter, 1}}},
        {"shadows without projection are enough",
         [](FakeHardware& h) { h.SetCap(Cap::ProjectedShadows, false); },
         {}},
        {"no shadow path at all",
         [](FakeHardware& h)
         {
             // Either path alone keeps projected shadows, as the previous row shows, so both have
             // to be off for them to go.
             h.SetCap(Cap::ProjectedShadows, false);
             h.SetCap(Cap::ShadowsWithoutProjection, false);
         },
         {{ProjectedShadows, 0}, {ShadowDetail, 0}}},
    };

    // Everything on that a capable card keeps, so each row shows only its own limit.
    const auto start = [&](const HardwareInfo& card)
    {
        auto settings = std::make_unique<Settings>(card, folder, folder);
        // Motion blur is off by default; unless it is turned on here, the render-target row could
        // not show it being switched off.
        settings->SetInt(MotionBlur, 1);
        settings->SetInt(ProjectedShadows, 0); // the card decides, not the file
        // Deliberately below what the card offers: the limits are expected to raise it to 8, and
        // the mip filter from 0 to 2, so these follow the card and are not just capped.
        settings->SetInt(MaxLights, 1);
        settings->SetInt(MipFilter, 0);
        return settings;
    };
    const FakeHardware capable;
    auto baseline = start(capable);
    baseline->ApplyCapabilityLimits();
    EXPECT_EQ(baseline->GetInt(ProjectedShadows), 1);
    EXPECT_EQ(baseline->GetInt(MaxLights), 8);
    EXPECT_EQ(baseline->GetInt(ClampUvs), 4);
    EXPECT_EQ(baseline->GetInt(MipFilter), 2);
    // Stays at its default, although a card offering only 256 brings it down to 256.
    EXPECT_EQ(baseline->GetInt(ShadowResolution), 512);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeHardware card;
        // The card is altered before Settings is built on it, and declared first so that it
        // outlives the settings.
        c.card(card);
        auto settings = start(card);
        settings->ApplyCapabilityLimits();
        // Checks each integer setting, not just the listed ones, so a limit that touches something
        // unrelated also fails.
        for (int id = 0; id < Count; ++id)
        {
            int expected = baseline->GetInt(id);
            for (const auto& [changedId, value] : c.changed)
            {
                if (changedId == id)
                    expected = value;
            }
            EXPECT_EQ(settings->GetInt(id), expected) << Settings::IntKeys()[id].key;
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsTest, FirstRunAppliesThePresetForThisMachineOnce)
{
    Settings settings(hardware, folder, folder);
    settings.Load(folder + "config.dat");
    ASSERT_TRUE(settings.NoSettingsFile());
    // A width no preset uses. Left at 640, a machine of tier 0 or 1 would show no change and the
    // flag check below would fail.
    settings.SetInt(IntSetting::ScreenWidth, 1);
    // Clears the flag raised by the line above, so that a later true can come only from the
    // preset.
    settings.TakeVideoModeChanged();

    settings.ApplyCapabilityLimits();
    // The first call uses up the first-run state, which is what keeps the preset from being
    // applied again.
    EXPECT_FALSE(settings.NoSettingsFile());
    const int tier = settings.DetectDetailTier();
    // The tier depends on the machine running the test, so the expected width is worked out from
    // it: 640 for tiers 0 and 1, 800 for 2, and 1024 above.
    EXPECT_EQ(settings.GetInt(IntSetting::ScreenWidth), tier <= 1 ? 640 : tier == 2 ? 800 : 1024);
    EXPECT_TRUE(settings.TakeVideoModeChanged());

    // Later calls leave the chosen size alone.
    settings.SetInt(IntSetting::ScreenWidth, 1);
    settings.ApplyCapabilityLimits();
    EXPECT_EQ(settings.GetInt(IntSetting::ScreenWidth), 1);
}

} // namespace
