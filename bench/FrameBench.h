#pragma once

// What the frame benchmarks share: the whole sample content written once per program, the processor time
// of every thread (the software renderer's own included, steadier than the wall time on a shared machine)
// and the plain clear-and-swap frame the figures stand beside.

#include "platform/device/GraphicsDevice.h"
#include "tests/support/TempFolder.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"

#include <sys/resource.h>

struct SampleContent
{
    SampleContent()
    {
        content::ContentTree tree(folder.Path());
        content::BuildAllContent(tree);
        ok = tree.Ok();
    }
    static SampleContent& Get()
    {
        static SampleContent content;
        return content;
    }
    TempFolder folder;
    bool ok = false;
};

inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t)
    { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline void ClearAndSwap(GraphicsDevice* device)
{
    device->BeginScene();
    device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    device->EndScene();
    device->Present();
}
