/*
 * Counts references from one at construction, and the Release that reaches zero deletes the
 * object.
 */
#include "platform/device/GraphicsDevice.h"

uint32_t GraphicsDevice::AddRef()
{
    return ++refCount;
}

uint32_t GraphicsDevice::Release()
{
    if (refCount == 0)
        return 0;
    const uint32_t left = --refCount;
    if (left == 0)
        delete this;
    return left;
}
