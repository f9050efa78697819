#pragma once

// An owning handle for one reference to a device object (texture, buffer, the device
// itself): move-only, and it gives the reference back in its destructor. Engine code that
// holds device resources keeps them in handles, so the release pairs with the creation
// without a hand-written Release; on an invalidate the holder calls Drop and makes the
// object again on restore.
//
//     DeviceHandle<VertexBuffer> buffer;
//     device->CreateVertexBuffer(size, usage, fvf, MemoryPool::Default, buffer.Receive());

#include <utility>

template <class T> class DeviceHandle
{
  public:
    DeviceHandle() = default;
    // Takes over a reference the caller already holds.
    explicit DeviceHandle(T* object) : object(object) {}
    ~DeviceHandle() { Drop(); }

    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
    DeviceHandle(DeviceHandle&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    DeviceHandle& operator=(DeviceHandle&& other) noexcept
    {
        if (this != &other)
        {
            Drop();
            object = std::exchange(other.object, nullptr);
        }
        return *this;
    }

    // Gives the reference back now (an invalidate); the handle is empty afterwards.
    void Drop()
    {
        if (object != nullptr)
            std::exchange(object, nullptr)->Release();
    }

    // Empties the handle and hands out its slot for a creation call's out parameter.
    T** Receive()
    {
        Drop();
        return &object;
    }

    // Hands the reference to the caller, who must give it back.
    [[nodiscard]] T* Detach() { return std::exchange(object, nullptr); }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

  private:
    T* object = nullptr;
};
