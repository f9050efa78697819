#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A cached resource is known by the address of the object itself (a sound sample by its library handle), so
// requesters can turn the id straight back into the object. 0 means no resource.
using ResourceId = std::uintptr_t;

template <typename Resource> ResourceId IdOf(const Resource* resource)
{
    return reinterpret_cast<ResourceId>(resource);
}

template <typename Resource> Resource* FromId(ResourceId id)
{
    return reinterpret_cast<Resource*>(id);
}

// No key: every request makes its own entry (per-instance models).
struct NoCacheKey
{
    bool operator==(const NoCacheKey&) const = default;
};

// One kind of cached resource: the entries in request order, each owning its resource, with a reference
// count. Releasing never destroys anything; only Purge (count exactly 0) and Clear do, so a resource given
// back between two screens is found again by the next request for it.
template <typename Resource, typename Key = std::string> class CacheList
{
  public:
    struct Entry
    {
        ResourceId id = 0;
        int32_t count = 0;
        Key key{};
        bool autoAdvance = false;
        Resource* resource = nullptr;
    };

    using Destroyer = std::function<void(Resource*)>;

    explicit CacheList(Destroyer destroy = [](Resource* r) { delete r; }) : destroy(std::move(destroy)) {}
    ~CacheList() { Clear(); }
    CacheList(const CacheList&) = delete;
    CacheList& operator=(const CacheList&) = delete;

    // The first entry, in list order, whose key equals `key`; null when there is none.
    Entry* FindKey(const Key& key)
    {
        for (Entry& entry : entries)
            if (entry.key == key)
                return &entry;
        return nullptr;
    }

    Entry* FindId(ResourceId id)
    {
        if (id == 0)
            return nullptr;
        for (Entry& entry : entries)
            if (entry.id == id)
                return &entry;
        return nullptr;
    }

    // Takes ownership of `resource` in a new entry at the end with count 1. A null resource is not entered.
    ResourceId Add(Resource* resource, Key key, bool autoAdvance = false)
    {
        if (!resource)
            return 0;
        Entry entry;
        entry.id = IdOf(resource);
        entry.count = 1;
        entry.key = std::move(key);
        entry.autoAdvance = autoAdvance;
        entry.resource = resource;
        entries.push_back(std::move(entry));
        return entries.back().id;
    }

    // Shares the first entry with this key (count + 1) and returns its id, or 0 when there is none.
    ResourceId Share(const Key& key)
    {
        Entry* entry = FindKey(key);
        if (!entry)
            return 0;
        ++entry->count;
        return entry->id;
    }

    // Gives one reference back. The count may go below 0; such an entry is then never purged.
    void Release(ResourceId id)
    {
        if (Entry* entry = FindId(id))
            --entry->count;
    }

    // Destroys every resource whose count is exactly 0. The last entry moves into a freed position, so the
    // survivors' order may change. A resource destroyed here may give back references it holds in other
    // lists.
    void Purge()
    {
        size_t i = 0;
        while (i < entries.size())
        {
            if (entries[i].count != 0)
            {
                ++i;
                continue;
            }
            Resource* doomed = entries[i].resource;
            if (i + 1 != entries.size())
                entries[i] = std::move(entries.back());
            entries.pop_back();
            destroy(doomed);
        }
    }

    // Destroys everything, whatever the counts. The list is empty before the first resource goes, so a
    // release that a dying resource makes here finds nothing.
    void Clear()
    {
        std::vector<Entry> doomed;
        doomed.swap(entries);
        for (Entry& entry : doomed)
            destroy(entry.resource);
    }

    size_t Size() const { return entries.size(); }
    Entry& At(size_t index) { return entries[index]; }
    const Entry& At(size_t index) const { return entries[index]; }

    // Calls fn(entry) for each entry in list order. Entries added while walking are not visited.
    template <typename Fn> void ForEach(Fn&& fn)
    {
        const size_t n = entries.size();
        for (size_t i = 0; i < n && i < entries.size(); ++i)
            fn(entries[i]);
    }

  private:
    std::vector<Entry> entries;
    Destroyer destroy;
};
