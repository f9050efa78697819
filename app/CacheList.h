#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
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

// How a key is hashed for the list's index; a key type without one is searched in order.
template <typename Key> struct CacheKeyHash
{
};

template <> struct CacheKeyHash<std::string>
{
    size_t operator()(const std::string& key) const { return std::hash<std::string>{}(key); }
};

template <size_t N> struct CacheKeyHash<std::array<std::string, N>>
{
    size_t operator()(const std::array<std::string, N>& key) const
    {
        size_t hash = 0;
        for (const std::string& part : key)
            hash = hash * 1000003u ^ std::hash<std::string>{}(part);
        return hash;
    }
};

template <typename Key, typename = void> struct CacheKeyIndexed : std::false_type
{
};
template <typename Key>
struct CacheKeyIndexed<Key, std::void_t<decltype(CacheKeyHash<Key>{}(std::declval<const Key&>()))>>
    : std::true_type
{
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
        RefreshIndex();
        if constexpr (kIndexed)
        {
            // The index holds each key's first position, so the answer is the one a walk
            // in list order would give.
            const auto found = keyIndex.find(key);
            return found == keyIndex.end() ? nullptr : &entries[found->second];
        }
        else
        {
            for (Entry& entry : entries)
                if (entry.key == key)
                    return &entry;
            return nullptr;
        }
    }

    Entry* FindId(ResourceId id)
    {
        if (id == 0)
            return nullptr;
        RefreshIndex();
        const auto found = idIndex.find(id);
        return found == idIndex.end() ? nullptr : &entries[found->second];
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
        RefreshIndex();
        IndexEntry(entries.size() - 1);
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
            // Positions moved: the index is made again before anything (the destroyer
            // included, which may release into this list) next looks at it.
            indexStale = true;
            destroy(doomed);
        }
    }

    // Destroys everything, whatever the counts. The list is empty before the first resource goes, so a
    // release that a dying resource makes here finds nothing.
    void Clear()
    {
        std::vector<Entry> doomed;
        doomed.swap(entries);
        keyIndex.clear();
        idIndex.clear();
        indexStale = false;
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
    static constexpr bool kIndexed = CacheKeyIndexed<Key>::value;
    using KeyIndex = std::conditional_t<kIndexed, std::unordered_map<Key, size_t, CacheKeyHash<Key>>,
                                        std::unordered_map<ResourceId, size_t>>;

    void IndexEntry(size_t position)
    {
        const Entry& entry = entries[position];
        if constexpr (kIndexed)
            keyIndex.emplace(entry.key, position); // a key already there keeps its first entry
        idIndex.emplace(entry.id, position);
    }

    void RefreshIndex()
    {
        if (!indexStale)
            return;
        indexStale = false;
        keyIndex.clear();
        idIndex.clear();
        for (size_t i = 0; i < entries.size(); ++i)
            IndexEntry(i);
    }

    std::vector<Entry> entries;
    // Each key's and each id's first position in list order.
    KeyIndex keyIndex;
    std::unordered_map<ResourceId, size_t> idIndex;
    bool indexStale = false;
    Destroyer destroy;
};
