/*
 * Replaces asset loading with recorders, so that item tests run without model files. A factory
 * hands out models and collision meshes built from specs, and these note the draw, animation and
 * ray calls made of them in public vectors that a test inspects afterwards. The factory's maps
 * must be filled before an item asks for its model, because specs, markers and tags are copied
 * into the model when it is created. Free helpers build templates, items and passive effects in
 * code, and items made without services share one static empty bundle.
 */
#pragma once

#include "app/Material.h"
#include "data/GameServices.h"
#include "data/Item.h"
#include "data/ItemModel.h"
#include "data/ItemTemplate.h"
#include "engine/scene/Marker.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Stand-ins for the model handle of items, keeping every call made of them.

struct ModelSpec
{
    // The position in this list is the index GetAnimationName takes; left empty, the model has no
    // animations and HasAnimation is false for every name.
    std::vector<std::string> animations;
    Vec3 boundsMin{-1.0f, 0.0f, -1.0f};
    Vec3 boundsMax{1.0f, 1.0f, 1.0f};
    bool staticMesh = true;
};

// A named point of a recorded model, as a test gives it: name, data text, position and frame.
struct MarkerSpec
{
    std::string name;
    std::string data;
    Vec3 position;
    // Reaches the model only through SetMarkers; GetTagTransform builds its matrix from the
    // position alone, so a frame given for a tag has no effect.
    Matrix frame = MatrixIdentity();
};

class RecordingItemModel final : public ModelHandle
{
  public:
    struct Played
    {
        std::string name;
        bool loop;
        float speed;
    };

    RecordingItemModel(std::string path, ModelSpec spec) : path(std::move(path)), spec(std::move(spec)) {}

    bool HasAnimation(const std::string& name) const override
    {
        for (const std::string& a : spec.animations)
            if (a == name)
                return true;
        return false;
    }
    int GetAnimationCount() const override { return static_cast<int>(spec.animations.size()); }
    std::string GetAnimationName(int index) const override { return spec.animations[index]; }
    bool IsPlaying() const override { return playing; }
    // Answers from the two fields a test sets by hand; playing must be true as well, so a leftover
    // name does not count.
    bool IsAnimationPlaying(const std::string& name) const override { return playing && playingName == name; }
    int GetChannelCount() const override { return channels; }
    void PlayAnimationByName(const std::string& name, bool loop, float speed) override
    {
        // Only the request is kept. Neither playing nor playingName changes, so the test decides
        // when an animation counts as running.
        played.push_back({name, loop, speed});
    }
    void QueueAnimationByName(const std::string& name, bool loop, float crossFade, float speed) override
    {
        // The cross fade goes to a vector of its own, so entry i of queued belongs to entry i of
        // crossFades as long as both grow together.
        queued.push_back({name, loop, speed});
        crossFades.push_back(crossFade);
    }
    void Update(float seconds) override { advanced += seconds; }
    Vec3 GetBoundsMin() const override { return spec.boundsMin; }
    Vec3 GetBoundsMax() const override { return spec.boundsMax; }
    bool HoldsStaticMesh() const override { return spec.staticMesh; }
    int GetMaterialCount() const override { return 1; }
    // A const method hands out a writable pointer here, which is why the material is mutable;
    // slots other than 0 give null.
    Material* GetMaterialTexture(int slot) const override { return slot == 0 ? &material : nullptr; }
    void Render(GraphicsDevice*, const Matrix& modelView, const Vec3& light, bool) override
    {
        renders.push_back(modelView);
        lights.push_back(light);
    }
    void RenderSimple(GraphicsDevice*, const Matrix& modelView, bool) override
    {
        simpleRenders.push_back(modelView);
    }
    int GetMarkerCount() const override { return static_cast<int>(markers.size()); }
    const Marker* GetMarker(int i) const override
    {
        // The lower bound is tested before the cast, since -1 would turn into a huge unsigned
        // index. The pointer aims into the vector and dangles once SetMarkers rebuilds it.
        return i >= 0 && i < GetMarkerCount() ? &markers[static_cast<std::size_t>(i)] : nullptr;
    }
    int GetTagCount() const override { return static_cast<int>(tags.size()); }
    std::string GetTagName(int i) const override { return tags[i].name; }
    std::string GetTagData(int i) const override { return tags[i].data; }
    Matrix& GetTagTransform(Matrix& out, int i) override
    {
        const Vec3& p = tags[i].position;
        return out = MatrixTranslation(p.x, p.y, p.z);
    }

    void SetMarkers(const std::vector<MarkerSpec>& specs)
    {
        // Replaces earlier markers rather than adding to them. The data text is set after
        // construction because the constructor call takes only name, position and frame.
        markers.clear();
        for (const MarkerSpec& m : specs)
        {
            markers.emplace_back(m.name, m.position, m.frame);
            markers.back().dataText = m.data;
        }
    }

    std::string path;
    ModelSpec spec;
    std::vector<Played> played;
    bool playing = false;
    std::string playingName;
    int channels = 1;
    std::vector<Played> queued;
    std::vector<float> crossFades;
    float advanced = 0.0f;
    // The one material the item tints before each draw.
    mutable Material material{nullptr, false};
    std::vector<Matrix> renders;
    std::vector<Vec3> lights;
    std::vector<Matrix> simpleRenders;
    std::vector<Marker> markers;
    // Tags by name and data, at the position of their transform.
    std::vector<MarkerSpec> tags;
};

class RecordingCollisionMesh final : public ItemCollisionMesh
{
  public:
    RecordingCollisionMesh(Vec3 lo, Vec3 hi) : lo(lo), hi(hi) {}
    Vec3 GetBoundsMin() const override { return lo; }
    Vec3 GetBoundsMax() const override { return hi; }
    // Hits halfway along, facing +x, and keeps what it was asked in its own space.
    bool Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal) const override
    {
        // Mutable storage lets a const query record its segment. From (0,0,0) to (4,0,0) the
        // reported hit is (2,0,0).
        asked.push_back({start, end});
        point = (start + end) * 0.5f;
        normal = {1.0f, 0.0f, 0.0f};
        return true;
    }
    bool SweepSphere(const Vec3& start, const Vec3& end, float radius, Vec3& contact, Vec3& centre,
                     Vec3& normal) const override
    {
        // The radius is not recorded, but it shows in the contact: the same segment with radius
        // 0.5 gives centre (2,0,0) and contact (2.5,0,0).
        asked.push_back({start, end});
        centre = (start + end) * 0.5f;
        contact = centre + Vec3{radius, 0.0f, 0.0f};
        normal = {1.0f, 0.0f, 0.0f};
        return true;
    }
    Vec3 lo, hi;
    mutable std::vector<std::pair<Vec3, Vec3>> asked;
};

// Models by path; a path without a spec gets the default one, a path in `missing` does not load.
class RecordingModelFactory final : public ItemModelFactory
{
  public:
    std::unique_ptr<ModelHandle> CreateModel(GraphicsDevice*, RefManager*, Settings*,
                                             const std::string& path) override
    {
        // Noted before the check for missing paths, so failed loads are counted too.
        created.push_back(path);
        // Only the presence of the key matters; the mapped bool is not read.
        if (missing.count(path))
            return nullptr;
        const auto found = specs.find(path);
        auto model =
            std::make_unique<RecordingItemModel>(path, found == specs.end() ? ModelSpec{} : found->second);
        if (const auto m = markers.find(path); m != markers.end())
            model->SetMarkers(m->second);
        if (const auto t = tags.find(path); t != tags.end())
            model->tags = t->second;
        return model;
    }
    std::unique_ptr<ItemCollisionMesh> LoadCollisionMesh(GraphicsDevice*, RefManager*,
                                                         const std::string& path) override
    {
        collisionLoaded.push_back(path);
        const auto found = specs.find(path);
        // Unlike CreateModel there is no default spec here: a path without one has no collision
        // mesh.
        if (found == specs.end())
            return nullptr;
        return std::make_unique<RecordingCollisionMesh>(found->second.boundsMin, found->second.boundsMax);
    }

    std::map<std::string, ModelSpec> specs;
    std::map<std::string, std::vector<MarkerSpec>> markers;
    std::map<std::string, std::vector<MarkerSpec>> tags;
    std::map<std::string, bool> missing;
    std::vector<std::string> created;
    std::vector<std::string> collisionLoaded;
};

inline RecordingItemModel* ModelOf(const std::unique_ptr<ModelHandle>& model)
{
    // The cast is unchecked, so the handle must hold a RecordingItemModel; null stays null.
    // Ownership remains with the caller's pointer.
    return static_cast<RecordingItemModel*>(model.get());
}

// A template built in code, so the item tests depend on no file.
inline std::unique_ptr<ItemTemplate> MakeTemplate(const std::string& name, ItemType type, int32_t value)
{
    return std::make_unique<ItemTemplate>("ITEMS/" + name + ".mdl", "", name, static_cast<int32_t>(type),
                                          value, true, true, false, true, true, 0.0f);
}

// A bundle of no services at all: its items get no models or sounds, and icons and labels that draw nothing.
inline const GameServices& NoServices()
{
    // A static local, so the reference stays valid for items that outlive the call.
    static const GameServices none;
    return none;
}

inline std::unique_ptr<Item> MakeItem(const GameServices& services, const ItemTemplate& source)
{
    return Item::CreateFromTemplate(services, source);
}
inline std::unique_ptr<Item> MakeItem(const ItemTemplate& source)
{
    return MakeItem(NoServices(), source);
}

inline std::unique_ptr<ItemEffect> Passive(int32_t type, float value, float weight = 0.0f)
{
    return std::make_unique<ItemEffect>(type, true, Activations::kPassive, kDurationAlways, value, weight);
}
