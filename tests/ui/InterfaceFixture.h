#pragma once

// The interface owner on the recording device with a hero and his pet bound, the running game as the
// interface sees it, and the input a player gives it: presses of keys and clicks held for one frame.

#include "WindowFixture.h"
#include "characters/Character.h"
#include "data/Item.h"
#include "data/SpellTemplate.h"
#include "platform/core/WindowMessages.h"
#include "support/TestLevel.h"
#include "tests/data/ItemDoubles.h"
#include "tests/support/RecordingRunningGame.h"
#include "ui/GameUI.h"
#include "ui/QuestionPopup.h"
#include "world/level/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class InterfaceTest : public ::testing::Test
{
  public:
    void SetUp() override
    {
        ui = std::make_unique<GameUI>(f.device, f.cache.get(), &f.settings, nullptr, nullptr, &f.stateQueue);
        hero.identity.headIndex = 0;
        hero.party.minions.push_back(&pet);
        ui->SetPlayer(&hero);
    }

    void Frame(float dt = 0.016f) { ui->Update(f.device, game, game.level, nullptr, 3, dt); }

    Level& MakeLevel()
    {
        services.device = f.device;
        services.cache = f.cache.get();
        services.settings = &f.settings;
        level = test_level::Dungeon(services, f.folder.Path(), {"#####", "#...#", "#...#", "#####"});
        game.level = level.get();
        return *level;
    }

    // An item placed in the popup's slot, as the drag and drop puts one there.
    Item* PlaceInPopup()
    {
        auto source = MakeTemplate("sword", ItemType::Sword, 10);
        QuestionPopup& popup = ui->Get<WindowSlot::QuestionPopup>();
        popup.pendingItem = Item::CreateFromTemplate(services, *source);
        popup.pendingItemOwner = &hero;
        return popup.pendingItem.get();
    }

    static int CountItems(const Level& level)
    {
        int count = 0;
        for (auto* node = level.contents.items.Head(); node; node = node->next)
            ++count;
        return count;
    }

    // The left button goes down over the point for one frame, then up.
    void PressAt(int x, int y)
    {
        ui->mouse.cursorX = x;
        ui->mouse.cursorY = y;
        ui->OnMouseMessage(msg::kLButtonDown, 0);
        Frame();
        ui->OnMouseMessage(msg::kLButtonUp, 0);
    }

    // The key goes down for one frame with the modifiers held, then everything goes up.
    void Press(int key, std::initializer_list<int> held = {})
    {
        for (const int modifier : held)
            ui->OnKeyMessage(msg::kKeyDown, static_cast<WParam>(modifier));
        ui->OnKeyMessage(msg::kKeyDown, static_cast<WParam>(key));
        Frame();
        ui->OnKeyMessage(msg::kKeyUp, static_cast<WParam>(key));
        for (const int modifier : held)
            ui->OnKeyMessage(msg::kKeyUp, static_cast<WParam>(modifier));
    }

    std::vector<WindowSlot> OpenSlots() const
    {
        std::vector<WindowSlot> open;
        for (const WindowSlot slot : WindowOrder::kConstruction)
            if (slot != WindowSlot::HudBar && ui->IsOpen(slot))
                open.push_back(slot);
        return open;
    }

    // Whether the hero's narrator took the event up: it is playing or waiting its turn.
    bool Said(int32_t event) const
    {
        const std::deque<int32_t>& queue = hero.narrator.narratorQueue;
        return hero.narrator.lastNarratorEvent == event ||
               std::find(queue.begin(), queue.end(), event) != queue.end();
    }

    void Hush()
    {
        hero.narrator.narratorQueue.clear();
        hero.narrator.narratorTimer = 0.0f;
        hero.narrator.lastNarratorEvent = kNoNarratorEvent;
    }

    std::unique_ptr<SpellTemplate> Spell(const std::string& name)
    {
        return std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, name, 0, 0, 0, 3, 10.0f, 1, 1.0f);
    }

    WindowFixture f;
    GameServices services;
    Character hero{services};
    Character pet{services};
    RecordingRunningGame game;
    std::unique_ptr<Level> level;
    std::unique_ptr<GameUI> ui;
};
