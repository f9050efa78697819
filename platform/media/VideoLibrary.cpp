/*
 * Opens the four media libraries at run time and fills one table of function pointers from them.
 * The table is all or nothing: a library that does not open or a name that is not found gives
 * null, so a caller with a table can use every pointer in it.
 */
#include "platform/media/VideoLibrary.h"

#include <dlfcn.h>

#include <array>
#include <memory>
#include <string>

namespace
{
// The libraries of the major versions the program was built against, the ones others need
// first.
std::array<std::string, 4> LibraryNames()
{
    return {"libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
            "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR),
            "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
            "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR)};
}

std::unique_ptr<VideoLibrary> Load()
{
    std::array<void*, 4> handles{};
    const std::array<std::string, 4> names = LibraryNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (!(handles[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL)))
            return nullptr;
    // The table does not say which library holds a function, so each name is tried in all four
    // handles.
    const auto find = [&handles](const char* name) -> void*
    {
        for (void* handle : handles)
            if (void* found = dlsym(handle, name))
                return found;
        return nullptr;
    };
    auto library = std::make_unique<VideoLibrary>();
    bool complete = true;
#define VIDEO_LIBRARY_LOOKUP(name)                                                                           \
    library->name = reinterpret_cast<decltype(library->name)>(find(#name));                                  \
    complete = complete && library->name;
    VIDEO_LIBRARY_FUNCTIONS(VIDEO_LIBRARY_LOOKUP)
#undef VIDEO_LIBRARY_LOOKUP
    return complete ? std::move(library) : nullptr;
}
} // namespace

const VideoLibrary* LoadVideoLibrary()
{
    // Load runs on the first call only, and a failure is kept too: later calls get the same null
    // without another try.
    static const std::unique_ptr<VideoLibrary> library = Load();
    return library.get();
}
