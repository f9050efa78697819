/*
 * Shows the saved games as rows, at most four at a time, and lets the player continue or delete
 * the selected one. ScanSaves reads the files into the list that rows, selection and preview index
 * by position. Input is handled in Update, which has no device, so changes to the picture are left
 * as flags; the next Render opens the dialog, rebuilds the rows and refreshes the preview. Create
 * must come before Update and Render, since both use the dialog unchecked.
 */
#include "frontend/LoadGameScreen.h"

#include "app/AppStateQueue.h"
#include "app/FileUtils.h"
#include "app/FrontEndScreens.h"
#include "app/Material.h"
#include "app/StringUtils.h"
#include "app/TimeText.h"
#include "characters/CharacterRecord.h"
#include "characters/ProgressTables.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndBackdrop.h"
#include "platform/core/Log.h"
#include "ui/ConfirmDialog.h"
#include "world/client/Client.h"
#include "world/level/Difficulty.h"

#include <algorithm>

namespace
{
constexpr float kContinueX = 700.0f;
constexpr float kContinueY = 640.0f;
constexpr float kDeleteX = 45.0f;
constexpr float kDeleteY = 460.0f;
constexpr float kBackX = 45.0f;
constexpr float kBackY = 520.0f;
constexpr float kRowX = 350.0f;
constexpr float kRowTop = 330.0f;
// A step of 90 with rows 80 high leaves a gap of 10; four rows reach from 330 to 330 + 3 * 90 + 80
// = 680.
constexpr float kRowStep = 90.0f;
constexpr float kRowWidth = 300.0f;
constexpr float kRowHeight = 80.0f;
// The text starts 5 inside the row, and with its widest allowed 290 ends at 645, 5 short of the
// row's right edge at 650.
constexpr float kRowTextX = 355.0f;
constexpr float kRowTextScale = 0.75f;
constexpr float kArrowX = 478.0f;
constexpr float kUpArrowY = 280.0f;
constexpr float kDownArrowY = 720.0f;
constexpr float kArrowSize = 52.0f;
// Beyond this the numerals run to thousands of letters; the generation is then told in digits.
constexpr int32_t kLongestNumeral = 3999;

// Placed both before and after each piece of text that is to stand out, so it must be added in
// pairs.
const char* const kHighlight = "\b";

std::string GenerationText(int32_t generation)
{
    // 3999 is still written as a numeral, 4000 becomes "4000".
    return generation <= kLongestNumeral ? ToRomanNumeral(generation) : std::to_string(generation);
}
} // namespace

std::string LoadGameScreen::RowText(const CharacterRecord& hero)
{
    // The rank comes from a file and indexes a table, so it is forced into 0 to kMaxFameRank
    // first.
    const auto rank = static_cast<size_t>(std::clamp(hero.fameRank, 0, kMaxFameRank));
    std::string text = hero.name + " the " + std::string(kFameRanks[rank].name);
    // A generation of 0 or less adds nothing after the title.
    if (hero.generation > 0)
        text += std::string(" ") + kHighlight + "(" + GenerationText(hero.generation) + ")" + kHighlight;
    text += "\n";
    if (hero.generation == kRetiredGeneration)
        text += std::string(kHighlight) + "RETIRED" + kHighlight + "\n";
    else
        text += "Level " + std::to_string(hero.level) + "\n";
    text += PlayTimeText(hero.age);
    text += std::string("\nDifficulty : ") + kHighlight +
            std::string(kDifficultyNames[static_cast<size_t>(DifficultyIndex(hero.difficulty))]) + kHighlight;
    return text;
}

LoadGameScreen::LoadGameScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                               FrontEnd* frontEnd)
    : MenuScreen(resources, settings, stateQueue, frontEnd)
{
}

LoadGameScreen::~LoadGameScreen()
{
    // The callback set in Create captures this screen, so it must be gone before the screen is.
    if (frontEnd)
        frontEnd->Backdrop().SetSaveRescan(nullptr);
    // The button and the rows belong to this class, so they leave the base's lists before their
    // owners delete them.
    RemoveButton(continueButton.get());
    DeleteRows();
}

void LoadGameScreen::Create(GraphicsDevice* device)
{
    LoadMenuArt(device);
    AddLogo(device);
    continueButton.reset(AddMenuButton(device, kContinueX, kContinueY, kContinue, "Continue Playing"));
    AddMenuButton(device, kDeleteX, kDeleteY, kDelete, "Delete Game");
    AddMenuButton(device, kBackX, kBackY, kBack, "Back");
    dialog = std::make_unique<ConfirmDialog>(device, resources, settings, stateQueue);
    // Coming back from a game, the list and the preview show the saves as the game left them.
    if (frontEnd)
        frontEnd->Backdrop().SetSaveRescan(
            [this]
            {
                ScanSaves();
                UpdatePreview();
            });
}

void LoadGameScreen::OnEnter()
{
    MenuScreen::OnEnter();
    previewOutOfDate = true;
    DeleteRows();
    ScanSaves();
    rebuild = true;
}

std::vector<std::string> LoadGameScreen::ListSaveFiles()
{
    std::vector<std::string> names;
    for (DirectoryEntry& entry : ListSavedGames())
        names.push_back(std::move(entry.name));
    return names;
}

void LoadGameScreen::ClearRecords()
{
    saves.clear();
}

void LoadGameScreen::ScanSaves()
{
    // The list is refilled from nothing, so references and indices taken from it earlier must not
    // be used across this call.
    ClearRecords();
    for (std::string& name : ListSaveFiles())
    {
        Save save{std::move(name), {}};
        // The path is built from the program's own folder, so the result does not depend on the
        // current directory.
        if (!ReadSavedHeroFile(GetExeDirectory() + SavedGamePath(save.name), save.saved))
        {
            LogLine("The saved game " + save.name + " cannot be read and is not listed.");
            continue;
        }
        saves.push_back(std::move(save));
    }
    // Deleting the last of three saves leaves selected at 2 with a count of 2, so it moves to 1.
    // With an empty list it keeps its value, and SelectionExists is what reports that nothing is
    // selected.
    if (selected >= SaveCount() && SaveCount() > 0)
        selected = SaveCount() - 1;
}

void LoadGameScreen::DeleteRows()
{
    // The base's lists hold plain pointers to these widgets, so they are taken out before clear()
    // destroys them.
    for (const auto& button : rowButtons)
        RemoveButton(button.get());
    for (const auto& label : rowLabels)
        RemoveText(label.get());
    rowButtons.clear();
    rowLabels.clear();
}

void LoadGameScreen::BuildRows(GraphicsDevice* device)
{
    // The old rows go first, so a rebuild never shows two sets.
    DeleteRows();
    Material* sheet = FromId<Material>(buttonTexture);
    const TextureRect lit = TexelRect(sheet, 31, 102, 49, 121);
    const TextureRect plain = TexelRect(sheet, 6, 102, 23, 121);
    const auto addButton = [&](float x, float y, float width, float height, const TextureRect& normal,
                               const TextureRect& hover, int anchor, int id)
    {
        rowButtons.push_back(std::make_unique<UiButton>(device, sheet, 0, clickSample, x, y, width, height,
                                                        normal, hover, anchor, id, kVirtualScreenWidth,
                                                        kVirtualScreenHeight));
        AddButton(rowButtons.back().get());
    };

    // With 6 saves and firstShownRow 3, last is min(7, 6) = 6 and three rows are built.
    const int last = std::min(firstShownRow + kShownRows, SaveCount());
    for (int entry = firstShownRow; entry < last; ++entry)
    {
        // The position counts from the first shown row but the id from the start of the list: with
        // firstShownRow 3, entry 5 stands at 330 + 90 * 2 = 510 and has id 105.
        const float y = kRowTop + kRowStep * static_cast<float>(entry - firstShownRow);
        addButton(kRowX, y, kRowWidth, kRowHeight, entry == selected ? lit : plain, lit, kAnchorTopLeft,
                  kFirstRow + entry);
        auto label = std::make_unique<TextLabel>(device, FontTexture(), Font(), RowText(Saved(entry).hero),
                                                 kRowTextX, y, kRowTextScale, false, TextLabel::kAlignLeft,
                                                 kVirtualScreenWidth, kVirtualScreenHeight);
        // The text is shrunk in proportion to its excess: a width of 580 gives 0.75 * 290 / 580 =
        // 0.375. Narrower text keeps the normal scale.
        if (const float width = label->GetTextWidth(); width > kRowTextWidth)
            label->SetScale(device, kRowTextScale * kRowTextWidth / width);
        rowLabels.push_back(std::move(label));
        AddText(rowLabels.back().get());
    }
    if (firstShownRow > 0)
        addButton(kArrowX, kUpArrowY, kArrowSize, kArrowSize, TexelRect(sheet, 1, 151, 53, 202),
                  TexelRect(sheet, 1, 203, 53, 254), kAnchorCentre, kScrollUp);
    // With 6 saves the arrow shows at firstShownRow 1, as 5 > 4, and is gone at 2, where the last
    // four rows are in view.
    if (SaveCount() - firstShownRow > kShownRows)
        addButton(kArrowX, kDownArrowY, kArrowSize, kArrowSize, TexelRect(sheet, 55, 151, 106, 202),
                  TexelRect(sheet, 55, 203, 106, 254), kAnchorCentre, kScrollDown);
}

bool LoadGameScreen::SelectedIsRetired() const
{
    // The existence test must come first, because Saved indexes the list without a bounds check.
    return SelectionExists() && Saved(selected).hero.generation == kRetiredGeneration;
}

bool LoadGameScreen::Shows(int id) const
{
    // Only buttons in the live list count, so a continue button that was taken out is reported as
    // not shown even though it still exists.
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element && node->element->id == id)
            return true;
    return false;
}

void LoadGameScreen::UpdatePreview()
{
    previewOutOfDate = false;
    if (!frontEnd)
        return;
    if (SelectionExists())
        frontEnd->CreateHeroPreview(&Saved(selected).hero, Saved(selected).pet.get(), 0, 0, 0);
    else
        frontEnd->CreateHeroPreview(nullptr, nullptr, 0, 0, 0);
}

void LoadGameScreen::Update(Window* window, float seconds)
{
    HandleMouse(window);
    dialog->Update(window, seconds);
    // While the dialog is open the buttons behind it keep their look.
    if (!dialog->open)
        UpdateHover();
    // Presses are dropped only after they were handled, so each one counts for a single update.
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

void LoadGameScreen::Render(GraphicsDevice* device)
{
    // Opening the dialog needs the device, so the click on delete only left a request. The
    // selection is tested again because it may have changed since.
    if (deleteRequested)
    {
        deleteRequested = false;
        if (SelectionExists())
            dialog->Show(device,
                         std::string("Really delete ") + kHighlight + Saved(selected).hero.name + kHighlight +
                             " forever?",
                         "Delete", kConfirmDelete, "Cancel", kCancelDelete, 1.0f);
    }
    if (rebuild)
    {
        rebuild = false;
        BuildRows(device);
    }
    if (previewOutOfDate)
    {
        // Removing before adding keeps the button from being listed twice when one playable hero
        // is selected after another.
        RemoveButton(continueButton.get());
        if (!SelectedIsRetired())
            AddButton(continueButton.get());
        UpdatePreview();
    }
    MenuScreen::Render(device);
    // Drawn last, so that the dialog lies over the screen.
    dialog->Render(device);
}

void LoadGameScreen::OnKeyMessage(unsigned message, WParam key)
{
    MenuScreen::OnKeyMessage(message, key);
    dialog->KeyEvent(message, key);
}

void LoadGameScreen::DeleteSelected()
{
    dialog->SetOpen(false);
    previewOutOfDate = true;
    // The name is looked up before OnEnter refills the list, while selected still stands for the
    // row that was confirmed.
    if (SelectionExists() && !DeleteSavedGame(SaveName(selected)))
        LogLine("The saved game " + SaveName(selected) + " could not be deleted.");
    // The folder is read again whether or not the deletion worked, so a file that could not be
    // deleted stays listed.
    OnEnter();
    if (SaveCount() == 0)
        stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
}

int LoadGameScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    int id = -1;
    // An open dialog takes the click for itself; the buttons behind it are not tested at all.
    if (dialog->open)
    {
        // The dialog reads the same cursor.
        dialog->mouse.cursorX = mouse.cursorX;
        dialog->mouse.cursorY = mouse.cursorY;
        id = dialog->ClickedButton(mouse.WasPressed(0) || mouse.WasDoubleClicked(0));
    }
    else
        id = HandleClick(mouse.WasPressed(0), true);

    switch (id)
    {
    case kContinue:
        // The retired test is repeated here because the button leaves the list only in the next
        // Render, after the selection has already changed.
        if (SelectionExists() && !SelectedIsRetired() && frontEnd && frontEnd->client)
        {
            // The save path must be set before the start state is queued. Unlike the path used for
            // reading, it is passed without the program's folder.
            frontEnd->client->SetSavePath(SavedGamePath(SaveName(selected)));
            stateQueue->Push(AppStateQueue::kStateStartGame, 0.0f);
        }
        break;
    case kDelete:
        if (SelectionExists())
            deleteRequested = true;
        break;
    case kConfirmDelete:
        DeleteSelected();
        break;
    case kCancelDelete:
        dialog->SetOpen(false);
        break;
    case kBack:
        stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
        break;
    case kScrollUp:
        firstShownRow = std::max(firstShownRow - 1, 0);
        rebuild = true;
        break;
    case kScrollDown:
        // The inner limit stops at the last full page: with 6 saves, 2 stays 2. With 3 saves it
        // gives -1, which the outer limit turns into 0.
        firstShownRow = std::max(std::min(firstShownRow + 1, SaveCount() - kShownRows), 0);
        rebuild = true;
        break;
    default:
        // Ids from 100 on stand for list entries, so 102 selects entry 2; -1 for no hit falls
        // through here without effect.
        if (id >= kFirstRow && id - kFirstRow < SaveCount())
        {
            selected = id - kFirstRow;
            previewOutOfDate = true;
            rebuild = true;
        }
        break;
    }
    return id;
}
