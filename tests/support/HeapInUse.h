#pragma once

// Bytes the program holds on the heap now: the sanitizer's count in a sanitized build (its allocator is not
// the C library's), the C library's otherwise. The software renderer's copies of textures and buffers are on
// this heap too.

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime answers this; its header is not installed beside every compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

inline size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
