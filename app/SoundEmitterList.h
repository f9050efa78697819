#pragma once

#include "app/CacheList.h"
#include "app/PointerList.h"
#include "platform/core/Math.h"

#include <memory>
#include <string>

class RefManager;

// Where a sound stands for the listener: whether it is heard at all, and if so how loud
// and to which side. Sounds fall off linearly to silence at their radius.
struct SoundPlacement
{
    bool inRange = false;
    int volume = 0; // 0..255
    int pan = 128;  // 0 left, 128 in front, 256 right
};

// listenerInverse is the inverse of the listener matrix: it turns a world direction into
// the listener's own, whose x points to the listener's right.
SoundPlacement PlaceSound(const Vec3& listenerPosition, const Matrix& listenerInverse, const Vec3& position,
                          int volume, float radius);

// A one-shot sample of the cache on the first free channel, not placed in the world; nothing for a sample
// that failed to load (id 0).
void PlayOnFreeChannel(ResourceId sample);

// A looping sound fixed at a place in the world. It holds one reference on its sample
// and gives it back when it is deleted, stopping its channel first.
struct SoundEmitter
{
    SoundEmitter(RefManager* cache, ResourceId sample, float radius, int volume, const Vec3& position);
    ~SoundEmitter();
    SoundEmitter(const SoundEmitter&) = delete;
    SoundEmitter& operator=(const SoundEmitter&) = delete;

    RefManager* cache;
    ResourceId sample; // the cache's id, which is the library's sample handle; 0 when it failed to load
    float radius;
    int volume;
    int channel = -1;
    Vec3 position;
};

// The world's sounds as plain stereo: every emitter starts when the listener comes within
// its radius and stops when the listener leaves it, and one-shot sounds play at a place
// with the same falloff and pan.
class SoundEmitterList
{
  public:
    explicit SoundEmitterList(RefManager* cache);
    ~SoundEmitterList();
    SoundEmitterList(const SoundEmitterList&) = delete;
    SoundEmitterList& operator=(const SoundEmitterList&) = delete;

    // Loads the sample as a looping one; the emitter is silent until the next Update.
    // The returned emitter is the handle for Remove.
    SoundEmitter* Add(const Vec3& position, const std::string& sampleFile, int volume, float radius);
    // A handle that is not in the list changes nothing.
    void Remove(SoundEmitter* emitter);
    void Clear();
    void Update(const Vec3& listenerPosition, const Matrix& listenerMatrix);
    // Plays a sample from the cache once at a place, heard from where the last Update put
    // the listener. Returns the channel, or -1 when out of range or no channel was free.
    int PlaySoundAt(ResourceId sample, const Vec3& position, int volume, float radius);

  private:
    void UpdateEmitter(SoundEmitter& emitter);

    std::unique_ptr<PointerList<SoundEmitter>> emitters;
    RefManager* cache;
    // Until the first Update the listener stands at the origin looking down the z axis,
    // so sounds added before it are placed sensibly.
    Vec3 listenerPosition;
    Matrix listenerMatrix = MatrixIdentity();
    Matrix listenerInverse = MatrixIdentity();
};
