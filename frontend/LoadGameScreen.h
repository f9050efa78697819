#pragma once

#include "frontend/MenuScreen.h"
#include "world/client/SaveFile.h"

#include <memory>
#include <string>
#include <vector>

class ConfirmDialog;
struct CharacterRecord;

// The saved games of the program folder's "SAVE\", one row per hero: the player picks one, continues it
// ("Continue Playing", never for a retired hero) or deletes its file after a confirmation. Of each file only
// the hero's and the pet's records are read here; the game reads the whole file when it starts.
//
// The folder is listed afresh at every visit and after every deletion. A file that cannot be read, or whose
// start is damaged, is left out and the files after it are still listed, so every row, the selection and
// "Continue Playing" stand for a record that was read whole. A deletion removes exactly the file its row
// was read from.
class LoadGameScreen : public MenuScreen
{
  public:
    enum : int
    {
        kContinue = 0,
        kDelete = 1,
        kConfirmDelete = 2,
        kCancelDelete = 3,
        kBack = 4,
        kScrollUp = 5,
        kScrollDown = 6,
        // Plus the row's place in the list.
        kFirstRow = 100,
    };
    static constexpr int kShownRows = 4;
    // A row's text is shrunk to fit this width.
    static constexpr float kRowTextWidth = 290.0f;

    // The row of a hero: name, fame title and generation, level or retirement, time played, difficulty.
    static std::string RowText(const CharacterRecord& hero);

    LoadGameScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd);
    ~LoadGameScreen() override;

    void Create(GraphicsDevice* device) override;
    // Lists the folder again and rebuilds the rows; the selection is kept inside the list.
    void OnEnter() override;
    void Update(Window* window, float seconds) override;
    void Render(GraphicsDevice* device) override;
    void OnKeyMessage(unsigned message, WParam key) override;
    int HandleMouse(Window* window) override;

    // Reads every listed file's hero and pet again.
    void ScanSaves();
    // The saved games' file names, in the folder's listing order.
    static std::vector<std::string> ListSaveFiles();
    void BuildRows(GraphicsDevice* device);
    void DeleteRows();
    void ClearRecords();
    // The backdrop's hero and pet from the selected save, or the plain ones without one.
    void UpdatePreview();

    int SaveCount() const { return static_cast<int>(saves.size()); }
    const std::string& SaveName(int index) const { return saves[static_cast<size_t>(index)].name; }
    const SavedHero& Saved(int index) const { return saves[static_cast<size_t>(index)].saved; }
    int Selected() const { return selected; }
    int FirstShownRow() const { return firstShownRow; }
    const std::vector<std::unique_ptr<UiButton>>& RowButtons() const { return rowButtons; }
    const std::vector<std::unique_ptr<TextLabel>>& RowLabels() const { return rowLabels; }
    // Whether the arrows and "Continue Playing" are shown now.
    bool Shows(int id) const;
    ConfirmDialog& Dialog() const { return *dialog; }

  private:
    struct Save
    {
        std::string name;
        SavedHero saved;
    };
    bool SelectionExists() const { return selected >= 0 && selected < SaveCount(); }
    bool SelectedIsRetired() const;
    void DeleteSelected();

    std::unique_ptr<ConfirmDialog> dialog;
    // Out of the button list while a retired hero is selected; this screen deletes it.
    std::unique_ptr<UiButton> continueButton;
    std::vector<std::unique_ptr<UiButton>> rowButtons;
    std::vector<std::unique_ptr<TextLabel>> rowLabels;
    std::vector<Save> saves;
    int selected = 0;
    int firstShownRow = 0;
    bool previewOutOfDate = false;
    bool deleteRequested = false;
};
