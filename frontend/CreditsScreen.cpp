/*
 * Builds a single page of text from a fixed table and waits for its one button. Create turns each
 * block of the table into one centred label, with heading and lines joined by BlockText.
 * HandleMouse then asks the state queue for the main menu once the button's id comes back from the
 * click.
 */
#include "frontend/CreditsScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"

#include <string>
#include <vector>

namespace
{
constexpr float kDoneX = 512.0f;
constexpr float kDoneY = 730.0f;
constexpr float kDoneCaptionX = 0.0f;
constexpr float kDoneCaptionY = -15.0f;

// One block of the page: its heading, drawn lit, over its lines, centred on x.
struct CreditBlock
{
    float x;
    float y;
    // Bare pointers, which works because the table holds string literals that live as long as the
    // program.
    const char* heading;
    std::vector<const char*> lines;
};

// Everything in this game was made by its own people and its own code, and the page says so: the content
// builder's modules drew the pictures and made the sounds.
const std::vector<CreditBlock>& Blocks()
{
    // Built on the first call and kept, so the returned reference stays valid for later calls.
    static const std::vector<CreditBlock> blocks = {
        {712, 50, "-Producers-", {"The Dorn Project Lead", "The Coordination Desk"}},
        {712, 140, "-Design/Programming-", {"The Dorn Engineering Team"}},
        {712, 210, "-Art Direction-", {"The Content Builder"}},
        {512,
         280,
         "-Artists-",
         {"Town Builder, Level Styles, Figure Art", "Item Art, Spell Effects, Particle Pictures",
          "Menu Art, Font Glyphs, Ring Art"}},
        {512, 400, "-Test Lead-", {"The Continuous Test Run"}},
        {512,
         470,
         "-Testers-",
         {"Unit Tests, Headless Sessions, Duel Runs", "End-to-End Tours, Sanitizer Builds, Layer Checks",
          "Format Goldens, Maze Goldens, Frame Benchmarks"}},
        {512,
         590,
         "-Audio-",
         {"The Sound Module, The Tone Generator", "Additional music made by code for this game alone",
          "Voice Talents of The Narrator Module"}},
    };
    return blocks;
}

// The heading stands between two \b marks, and a line break precedes each line instead of
// following it, so the text has no empty last line: two lines give two breaks.
std::string BlockText(const CreditBlock& block)
{
    std::string text = std::string("\b") + block.heading + "\b";
    for (const char* line : block.lines)
        text += std::string("\n") + line;
    return text;
}
} // namespace

CreditsScreen::CreditsScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                             FrontEnd* frontEnd)
    : MenuScreen(resources, settings, stateQueue, frontEnd)
{
}

void CreditsScreen::Create(GraphicsDevice* device)
{
    LoadMenuArt(device);
    AddLogo(device);
    AddMenuButton(device, kDoneX, kDoneY, kAnchorCentre, kDoneCaptionX, kDoneCaptionY, kDone, "Done");
    for (const CreditBlock& block : Blocks())
        AddText(new TextLabel(device, FontTexture(), Font(), BlockText(block), block.x, block.y, 1.0f, false,
                              TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight));
}

int CreditsScreen::HandleMouse(Window* window)
{
    // The cursor is read first, so that the click is tested against its present place.
    ReadCursor(window);
    const int id = HandleClick(mouse.WasPressed(0), true);
    if (id == kDone)
        stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
    return id;
}
