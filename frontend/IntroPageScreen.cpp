/*
 * Scrolls the intro story up the page while a recorded voice plays over lowered effects. OnEnter
 * resets the text, lowers the effects and starts the voice; MoveText carries the label upwards,
 * and Finish opens the second page. The effects level belongs to the shared sound library, so
 * OnLeave has to undo the change on each way out, and entry, finish and destructor all go through
 * it.
 */
#include "frontend/IntroPageScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/Settings.h"
#include "app/SoundManager.h"
#include "platform/media/SoundLibrary.h"

#include <algorithm>

namespace
{
constexpr float kTextScale = 0.9f;
constexpr const char* kNarration = "SOUNDS/VOICES/NARRATOR/intro.ogg";

// Byte 8 marks the words the narrator leans on.
constexpr const char* kStory =
    "Since oldest living memory, the \bvalley\b beneath the old hill has known only \bpeace\b. Farmers "
    "worked its \bfields\b, traders came along its \broads\b, and the bells of the \btown\b rang out each "
    "evening over quiet roofs.\n\n"
    "But beneath the hill lie the \bruins\b of a far older people, and something has \bwoken\b in the dark "
    "below them. Strange \bbeasts\b creep from the \bcaves\b at night, the wells run foul, and travellers on "
    "the roads vanish without a trace.\n\n"
    "The elders have sent for \bBremen\b, the last warden of the deep ways, who alone remembers the "
    "\bbrood\b "
    "his order drove down into the earth long ago. Now the old seals are \bbroken\b, the other wardens are "
    "\bgone\b, and the few who went down to look have never \breturned\b.\n\n"
    "And so the town turns to \byou\b. With little more than a \bblade\b and a faithful \bcompanion\b at "
    "your side, you must take up the \bquest\b, descend into the \bdepths\b, and end what stirs there before "
    "the \bdarkness\b rises to swallow the valley for good.";
} // namespace

IntroPageScreen::IntroPageScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                 FrontEnd* frontEnd)
    : StoryPageScreen(resources, settings, stateQueue, frontEnd,
                      Pictures{"MENUS/intro.png", "MENUS/intro4.png", 256.0f})
{
}

IntroPageScreen::~IntroPageScreen()
{
    // A page destroyed while reading would otherwise leave the library's effects lowered. This may
    // still read the settings, so they must outlive the page.
    OnLeave();
}

const char* IntroPageScreen::StoryText()
{
    return kStory;
}

void IntroPageScreen::Create(GraphicsDevice* device)
{
    CreatePage(device, kStory, kTextX, kTextStart, kTextScale);
    narration = LoadSample(kNarration);
}

void IntroPageScreen::OnEnter()
{
    textOffset = kTextStart;
    StartPage();
    // A page entered again without leaving (a device reset) starts its voice afresh.
    OnLeave();
    const int effects = settings->GetInt(IntSetting::SfxVolume);
    SoundLibrary& library = GetSoundLibrary();
    // Clamped at zero: an effects setting of 50 gives 0, not -25, and 200 gives 125.
    library.SetEffectsMasterVolume(std::max(effects - kVoiceLift, 0));
    effectsLowered = true;
    if (narration != 0)
        narrationChannel = library.PlaySample(FromId<SoundSample>(narration));
    // The channel exists only once the sample plays, so its level comes after. With no sample
    // loaded it is still kNoChannel from OnLeave, and no level is set.
    if (narrationChannel != kNoChannel)
        library.SetChannelVolumeAbsolute(narrationChannel, std::min(effects + kVoiceLift, kMaxSoundVolume));
    StoryPageScreen::OnEnter();
}

void IntroPageScreen::OnLeave()
{
    SoundLibrary& library = GetSoundLibrary();
    if (narrationChannel != kNoChannel)
        library.StopChannel(narrationChannel);
    narrationChannel = kNoChannel;
    // The level is worked out from the current settings, not from a stored old value, so a volume
    // changed in the meantime counts. The flag keeps a call without a matching entry from touching
    // the library.
    if (effectsLowered)
        library.SetEffectsMasterVolume(EffectsMasterVolume(settings->GetInt(IntSetting::SfxVolume),
                                                           settings->GetInt(IntSetting::MasterVolume)));
    effectsLowered = false;
}

void IntroPageScreen::MoveText(float seconds)
{
    // At 10 units a second the way from 700 to 50 takes 65 seconds; after that the text rests at
    // kTextEnd.
    textOffset = std::max(textOffset - kTextSpeed * seconds, kTextEnd);
    if (text)
        text->SetPosition(kTextX, textOffset, kVirtualScreenWidth, kVirtualScreenHeight);
}

void IntroPageScreen::Finish()
{
    OnLeave();
    stateQueue->RequestMenu(front_end_screen::kIntroPage2, 0.0f);
}
