// Text labels: 1,000 word-wrapped labels of 50 characters laid out for the first time (buffers made), laid
// out again with other texts of the same length (buffers kept), and set again to the texts they already
// show, which must cost only the comparison.

#include "app/BitmapFont.h"
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/widgets/TextLabel.h"
#include "support/TempFolder.h"
#include "support/TextureFixtures.h"
#include "tests/support/NullDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Must stay above zero: the benchmarks read labels.back() after each pass, which needs at least
// one label.
constexpr int kLabels = 1000;
constexpr size_t kLength = 50;
constexpr float kWrapWidth = 200.0f;

// Sentences of whole words cut to 50 characters; `seed` picks where each starts.
std::vector<std::string> Texts(int seed)
{
    // Sixteen different words, matching the modulo below. As 7 and 16 share no factor, sixteen
    // labels in a row start on sixteen different words, and label 16 repeats label 0.
    const char* const words[] = {"the",   "hero", "finds", "a",     "sword", "of",       "ancient", "make",
                                 "under", "cold", "stone", "while", "his",   "faithful", "dog",     "waits"};
    std::vector<std::string> texts;
    for (int i = 0; i < kLabels; ++i)
    {
        std::string text;
        // Runs until the text holds at least kLength characters, so the resize below only cuts and
        // never pads. With seed 0, label 0 ends on "cold " at exactly 50; with seed 3 it starts at
        // "a", reaches 51 with "his " and loses the last space.
        for (int w = i * 7 + seed; text.size() < kLength; ++w)
            text += std::string(words[w % 16]) + " ";
        text.resize(kLength);
        texts.push_back(text);
    }
    return texts;
}

struct LabelBench
{
    LabelBench()
    {
        // Written before AddTexture asks for it by name; the cache was given this same folder.
        folder.Write("font.png", PngBytes(512, 512, 0xFFFFFFFFu));
        fontTexture = FromId<Material>(cache->AddTexture(device, "font.png", "", false, false));
        font.glyphWidths.fill(11);
        font.spacing = -4.0f;
        font.extraWidth = 4;
        font.lineHeight = 24.0f;
    }
    ~LabelBench()
    {
        // Labels go first, then the cache, and the device last. Left to the member destructors,
        // labels and cache would be destroyed only after this body had released the device.
        labels.clear();
        cache.reset();
        device->Release();
    }

    void Make(const std::vector<std::string>& texts)
    {
        labels.clear();
        for (const std::string& text : texts)
        {
            auto label = std::make_unique<TextLabel>(device, fontTexture, &font, "", 0.0f, 0.0f, 1.0f, false,
                                                     TextLabel::kAlignCentre, 1024, 768);
            // The label is built with an empty text and gets its wrap width before the real text,
            // so the 50 characters arrive with the width already set.
            label->SetWrapWidth(device, kWrapWidth);
            label->SetText(device, text);
            labels.push_back(std::move(label));
        }
    }

    void Set(const std::vector<std::string>& texts)
    {
        // Needs at least as many texts as there are labels; Texts gives kLabels for both.
        for (size_t i = 0; i < labels.size(); ++i)
            labels[i]->SetText(device, texts[i]);
    }

    TempFolder folder;
    HardwareInfo hardware;
    // Members initialise in declaration order: settings reads hardware and folder, and cache takes
    // the address of settings, so these must stay above their users.
    Settings settings{hardware, folder.Path(), folder.Path()};
    NullDevice* device = NullDevice::CreateStandalone();
    std::unique_ptr<RefManager> cache = std::make_unique<RefManager>(&settings, nullptr, folder.Path());
    const Material* fontTexture = nullptr;
    BitmapFont font;
    std::vector<std::unique_ptr<TextLabel>> labels;
};

void BM_WrappedLabelsFirstLayout(benchmark::State& state)
{
    LabelBench bench;
    const std::vector<std::string> texts = Texts(0);
    for (auto _ : state)
    {
        // From the second pass on, the time also includes destroying the previous pass's labels,
        // as Make clears them first.
        bench.Make(texts);
        benchmark::DoNotOptimize(bench.labels.back()->GetGlyphCount());
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_WrappedLabelsFirstLayout)->Unit(benchmark::kMicrosecond);

void BM_WrappedLabelsNewTexts(benchmark::State& state)
{
    LabelBench bench;
    const std::vector<std::string> first = Texts(0), second = Texts(3);
    bench.Make(first);
    bool flip = false;
    for (auto _ : state)
    {
        // Make left the labels on the first texts, so the first pass sets the second ones. The
        // seeds shift each start by three words, so every label changes on every pass.
        flip = !flip;
        bench.Set(flip ? second : first);
        benchmark::DoNotOptimize(bench.labels.back()->GetGlyphCount());
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_WrappedLabelsNewTexts)->Unit(benchmark::kMicrosecond);

void BM_WrappedLabelsSameTexts(benchmark::State& state)
{
    LabelBench bench;
    const std::vector<std::string> texts = Texts(0);
    // Done before the timed loop, so that even the first pass finds every label already showing
    // its text.
    bench.Make(texts);
    for (auto _ : state)
    {
        bench.Set(texts);
        benchmark::DoNotOptimize(bench.labels.back()->GetGlyphCount());
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_WrappedLabelsSameTexts)->Unit(benchmark::kMicrosecond);
} // namespace
