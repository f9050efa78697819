#pragma once

// A program folder holding what the windows load (a font picture 512 texels wide whose glyphs are all 12
// wide, plain menu pictures of the sample art's sizes, the pointer, a click sound), a recording device, a
// cache on that folder whose font carries the interface's own values (spacing -4, extra width 4, line height
// 24) and a fake sound library. The screen is 1024 x 768, so a cursor position is its own virtual point.

#include "app/AppStateQueue.h"
#include "app/BitmapFont.h"
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "support/DeviceLog.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"
#include "support/TextureFixtures.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/RecordingDevice.h"
#include "tools/formats/AnimationList.h"
#include "ui/GameWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The interface font as the interface owner sets it up; the caller gives the reference back.
inline ResourceId LoadInterfaceFont(RefManager& cache)
{
    const ResourceId font = cache.AddFont("FONT/font.ini");
    BitmapFont* metrics = FromId<BitmapFont>(font);
    metrics->spacing = -4.0f;
    metrics->extraWidth = 4;
    metrics->lineHeight = 24.0f;
    return font;
}

struct WindowFixture
{
    WindowFixture()
    {
        folder.Write("FONT/font.png", PngBytes(512, 512, 0xFFFFFFFFu));
        folder.Write("FONT/fonta.png", PngBytes(512, 512, 0xFFFFFFFFu));
        folder.Write("FONT/font.ini", formats::WriteFontMetrics(std::vector<unsigned>(256, 12)));
        const std::vector<uint8_t> click = MakeWavBytes(MakeTone(22050, 1, 40), 22050, 1);
        for (const char* sample : {"SOUNDS/UI/click.wav", "SOUNDS/UI/error.wav", "SOUNDS/UI/lowmana.wav",
                                   "SOUNDS/UI/levelup.wav", "SOUNDS/ITEMS/gold.wav"})
            folder.Write(sample, std::string(click.begin(), click.end()));
        const struct
        {
            const char* name;
            uint32_t width, height;
        } art[] = {{"MENUS/popup.png", 512, 256},           {"MENUS/popup2.png", 256, 512},
                   {"MENUS/popup3.png", 512, 512},          {"MENUS/buttons.png", 256, 256},
                   {"MENUS/buttonsa.png", 256, 256},        {"MENUS/pointer.png", 48, 48},
                   {"MENUS/pointeralpha.png", 48, 48},      {"MENUS/pointerselect.png", 48, 48},
                   {"MENUS/pointerselectalpha.png", 48, 48}};
        for (const auto& picture : art)
            folder.Write(picture.name, PngBytes(picture.width, picture.height, 0xFF806040u));
        settings.SetInt(IntSetting::ScreenWidth, 1024);
        settings.SetInt(IntSetting::ScreenHeight, 768);
        sound.Init(44100, 16, 0);
        font = LoadInterfaceFont(*cache);
    }
    ~WindowFixture()
    {
        cache->ReleaseFont(font);
        cache.reset();
        device->Release();
    }

    static void PointAt(GameWindow& window, int x, int y)
    {
        window.mouse.cursorX = x;
        window.mouse.cursorY = y;
    }

    // How many references the cache holds on the entry.
    int References(ResourceId material)
    {
        const auto* entry = cache->Materials().FindId(material);
        return entry ? entry->count : 0;
    }

    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    FakeSoundLibrary sound;
    ScopedSoundLibrary scopedSound{sound};
    RecordingDevice* device = RecordingDevice::CreateStandalone();
    std::unique_ptr<RefManager> cache = std::make_unique<RefManager>(&settings, nullptr, folder.Path());
    AppStateQueue stateQueue;
    ResourceId font = 0;
};
