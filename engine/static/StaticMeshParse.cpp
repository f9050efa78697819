/*
 * Turns the bytes of a mesh file into the flat tables of a ParsedFile, refusing the file at the
 * first count, index or read that does not fit. ParseFile reads the header, the texture names and
 * the materials, then hands each object to ReadObject and the rest to ReadRecords. That order
 * matters: material records need the texture table, and faces need the slots the materials filled.
 * One ByteReader runs through everything, so values nobody keeps must still be read or skipped.
 * Objects append to shared tables, and their local indices are shifted to match.
 */
#include "engine/static/StaticMeshParse.h"

#include "app/BinaryReader.h"
#include "app/Geometry.h"

namespace StaticMeshParse
{
namespace
{
// The fewest bytes each record can take, so a count is refused before anything is made
// for it.
constexpr size_t kMinTextureName = 1 + 4;
// An object with no corners, positions or faces: origin 12, two counts 8, two flags 4, colour
// count 4, an unused int 4 and group count 4, 36 bytes in all.
constexpr size_t kMinObject = 12 + 4 + 4 + 2 + 2 + 4 + 4 + 4;
constexpr size_t kMinFaceGroup = 2 + 4;
// In reading order: the name's terminator, kind, position, 24 skipped bytes, direction, colour,
// range and data flag, 69 bytes with an empty name. Change it together with ReadRecords.
constexpr size_t kMinLight = 1 + 2 + 12 + 24 + 12 + 12 + 4 + 2;
constexpr size_t kMinMarker = 1 + 12 + 36 + 2;
constexpr size_t kMinPath = 1 + 12 + 2 + 2;
constexpr size_t kMinSubPath = 2 + 1;

Vec3 ReadVec3(ByteReader& in)
{
    Vec3 v;
    v.x = in.ReadFloat();
    v.y = in.ReadFloat();
    v.z = in.ReadFloat();
    return v;
}

Vec3 Scaled(const Vec3& v, float scale)
{
    return Vec3{v.x * scale, v.y * scale, v.z * scale};
}

// A short of zero means no text follows. The empty optional keeps that case apart from a text that
// is present but empty.
std::optional<std::string> ReadDataText(ByteReader& in)
{
    if (in.ReadShort() == 0)
        return std::nullopt;
    return in.ReadCString();
}

bool ReadMaterialRecord(ByteReader& in, const ParsedFile& file, MeshMaterialRecord& m)
{
    ReadMeshMaterialRecord(in, static_cast<int32_t>(file.textureNames.size()), m);
    // A flipbook of no columns or rows would divide by zero when it steps.
    for (const MeshMaterialRecord::Stage& stage : m.stages)
        if (stage.flipbook && (stage.columns <= 0 || stage.rows <= 0))
            return false;
    // ParseFile indexes the slot table with this number without another check, so slotCount must
    // be set before any record is read.
    return in.Ok() && m.slot >= 0 && static_cast<uint32_t>(m.slot) < file.slotCount;
}

bool ReadObject(ByteReader& in, ParsedFile& file, bool ignoreObjectOrigins, bool firstObject)
{
    // Table sizes before this object adds anything. The file numbers each object's entries from 0,
    // so these are added to its indices: with 8 positions already stored, local index 2 becomes
    // 10.
    const auto P = static_cast<uint32_t>(file.positions.size());
    const auto T = static_cast<uint32_t>(file.texCoords.size() / 2);
    const auto N = static_cast<uint32_t>(file.normals.size());
    const auto C = static_cast<uint32_t>(file.cornerPositions.size());

    // Read even when it is to be ignored, since the 12 bytes are in the stream either way.
    Vec3 origin = Scaled(ReadVec3(in), file.scale);
    if (ignoreObjectOrigins)
        origin = Vec3{};

    // The object's corner count. Each per-corner table grows by exactly n below, which keeps them
    // parallel across objects.
    const int32_t n = in.ReadCount(4);
    std::vector<int32_t> positionIndices(static_cast<size_t>(n));
    for (int32_t& i : positionIndices)
        i = in.ReadInt();
    const int32_t p = in.ReadCount(12);
    if (!in.Ok())
        return false;
    // An object without positions keeps this point as its box, and it still widens the file's box
    // below.
    Vec3 objectMin{-1.0f, -1.0f, -1.0f}, objectMax{-1.0f, -1.0f, -1.0f};
    for (int32_t k = 0; k < p; ++k)
    {
        const Vec3 raw = Scaled(ReadVec3(in), file.scale);
        const Vec3 position{raw.x + origin.x, raw.y + origin.y, raw.z + origin.z};
        file.positions.push_back(position);
        if (k == 0)
            objectMin = objectMax = position;
        else
            GrowBox(objectMin, objectMax, position);
    }
    // The indices come before the positions in the file, so their range can only be checked once p
    // is known.
    for (const int32_t i : positionIndices)
    {
        if (i < 0 || i >= p)
            return false;
        file.cornerPositions.push_back(static_cast<uint32_t>(i) + P);
    }

    if (in.ReadShort() == 1)
    {
        // The count was checked for the position indices; this second list of n ints needs its own
        // check against the bytes left now.
        if (!in.CheckCount(n, 4))
            return false;
        std::vector<int32_t> indices(static_cast<size_t>(n));
        for (int32_t& i : indices)
            i = in.ReadInt();
        const int32_t t = in.ReadCount(8);
        for (int32_t k = 0; k < t; ++k)
        {
            const float u = in.ReadFloat();
            const float v = in.ReadFloat();
            file.texCoords.push_back(u);
            file.texCoords.push_back(-v);
        }
        for (const int32_t i : indices)
        {
            if (i < 0 || i >= t)
                return false;
            file.cornerTexCoords.push_back(static_cast<uint32_t>(i) + T);
        }
    }
    else
    {
        // One shared pair serves all n corners, so the corner table stays full without a
        // coordinate per corner.
        file.texCoords.push_back(0.0f);
        file.texCoords.push_back(0.0f);
        file.cornerTexCoords.insert(file.cornerTexCoords.end(), static_cast<size_t>(n), T);
    }

    if (in.ReadShort() > 0)
    {
        if (!in.CheckCount(n, 4))
            return false;
        std::vector<int32_t> indices(static_cast<size_t>(n));
        for (int32_t& i : indices)
            i = in.ReadInt();
        const int32_t m = in.ReadCount(2);
        for (int32_t k = 0; k < m; ++k)
        {
            const int a = in.ReadByte();
            const int b = in.ReadByte();
            // The last argument runs 0, 2, 1, so the decoded components 1 and 2 trade places
            // between y and z.
            file.normals.push_back(
                Vec3{DecodeAngleNormal(a, b, 0), DecodeAngleNormal(a, b, 2), DecodeAngleNormal(a, b, 1)});
        }
        for (const int32_t i : indices)
        {
            if (i < 0 || i >= m)
                return false;
            file.cornerNormals.push_back(static_cast<uint32_t>(i) + N);
        }
    }
    else
    {
        // Corners without normals share the last one in the table. The upward normal goes in only
        // when the table is empty, which also keeps size() - 1 from wrapping.
        if (file.normals.empty())
            file.normals.push_back(Vec3{0.0f, 1.0f, 0.0f});
        file.cornerNormals.insert(file.cornerNormals.end(), static_cast<size_t>(n),
                                  static_cast<uint32_t>(file.normals.size() - 1));
    }

    // Colours for more corners than the object has would be left in the stream and read as
    // what follows.
    const int32_t colours = in.ReadInt();
    if (colours < 0 || colours > n || !in.CheckCount(colours, 6))
        return false;
    // Runs over all n corners, not just the coloured ones: with n = 6 and colours = 4, the last
    // two stay white.
    for (int32_t k = 0; k < n; ++k)
    {
        Vec3 colour{1.0f, 1.0f, 1.0f};
        if (k < colours)
        {
            colour.x = static_cast<float>(in.ReadShort()) / 255.0f;
            colour.y = static_cast<float>(in.ReadShort()) / 255.0f;
            colour.z = static_cast<float>(in.ReadShort()) / 255.0f;
        }
        file.cornerColours.push_back(colour);
    }
    // The value is dropped, but its four bytes stand before the group count.
    in.ReadInt();

    // The first object seeds the box; otherwise the default corners of boxMin and boxMax would be
    // counted as part of the mesh.
    if (firstObject)
    {
        file.boxMin = objectMin;
        file.boxMax = objectMax;
    }
    GrowBox(file.boxMin, file.boxMax, objectMin);
    GrowBox(file.boxMin, file.boxMax, objectMax);

    const int32_t groups = in.ReadCount(kMinFaceGroup);
    for (int32_t g = 0; g < groups && in.Ok(); ++g)
    {
        // The casts turn a negative slot into a huge unsigned number, so one test catches both
        // ends: with three slots, -1 and 7 both land in slot 2. slotCount is at least 1, so the
        // subtraction cannot wrap.
        auto slot = static_cast<uint32_t>(static_cast<int32_t>(in.ReadShort()));
        if (slot >= file.slotCount)
            slot = file.slotCount - 1;
        const int32_t count = in.ReadCount(12);
        SlotInfo& info = file.slots[slot];
        info.used = true;
        ++file.faceGroupCount;
        file.triangleCount += static_cast<uint32_t>(count);
        for (int32_t t = 0; t < count; ++t)
        {
            // A braced list is evaluated left to right, so the three reads keep file order.
            const int32_t corners[3] = {in.ReadInt(), in.ReadInt(), in.ReadInt()};
            for (const int32_t corner : corners)
                if (corner < 0 || corner >= n)
                    return false;
            StaticTriangle triangle{static_cast<uint32_t>(corners[0]) + C,
                                    static_cast<uint32_t>(corners[1]) + C,
                                    static_cast<uint32_t>(corners[2]) + C, slot};
            file.triangles.push_back(triangle);
            // Collision works on positions, so corners are looked up first: corners at positions
            // 5, 6, 7 are stored as 7, 6, 5.
            if (info.collide != 0)
                file.collisionTriangles.push_back({file.cornerPositions[triangle.c],
                                                   file.cornerPositions[triangle.b],
                                                   file.cornerPositions[triangle.a]});
        }
    }
    return in.Ok();
}

bool ReadRecords(ByteReader& in, ParsedFile& file, int32_t lightCount, int32_t markerCount, int32_t pathCount)
{
    // The counts come from the header, but each is checked only when its section starts, against
    // the bytes still left.
    if (!in.CheckCount(lightCount, kMinLight))
        return false;
    for (int32_t i = 0; i < lightCount && in.Ok(); ++i)
    {
        LightRecord light;
        light.name = in.ReadCString();
        light.kind = in.ReadShort();
        light.position = Scaled(ReadVec3(in), file.scale);
        in.Skip(6 * 4);
        // Only the position is scaled; direction, colour and range are kept as read.
        light.direction = ReadVec3(in);
        light.colour = ReadVec3(in);
        light.range = in.ReadFloat();
        light.data = ReadDataText(in);
        file.lights.push_back(std::move(light));
    }
    if (!in.CheckCount(markerCount, kMinMarker))
        return false;
    for (int32_t i = 0; i < markerCount && in.Ok(); ++i)
    {
        MarkerRecord marker;
        marker.name = in.ReadCString();
        marker.position = Scaled(ReadVec3(in), file.scale);
        // Only the upper 3x3 is read, so the identity supplies the fourth row and column. The
        // position stays in its own field.
        marker.transform = MatrixIdentity();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                marker.transform.m[row][column] = in.ReadFloat();
        marker.data = ReadDataText(in);
        file.markers.push_back(std::move(marker));
    }
    if (!in.CheckCount(pathCount, kMinPath))
        return false;
    for (int32_t i = 0; i < pathCount && in.Ok(); ++i)
    {
        PathRecord path;
        path.name = in.ReadCString();
        path.origin = Scaled(ReadVec3(in), file.scale);
        const int32_t subPaths = in.ReadShortCount(kMinSubPath);
        // Only the first sub-path is kept. Later ones are still read in full, because the data
        // text comes after them.
        for (int32_t s = 0; s < subPaths && in.Ok(); ++s)
        {
            const int32_t points = in.ReadShortCount(12);
            const bool closed = in.ReadSignedByte() != 0;
            for (int32_t k = 0; k < points; ++k)
            {
                const Vec3 point = Scaled(ReadVec3(in), file.scale);
                if (s == 0)
                    path.points.push_back(point);
            }
            if (s == 0)
            {
                // Set even for a first sub-path of no points, which differs from a path that has
                // none.
                path.hasSubPath = true;
                path.closed = closed;
            }
        }
        path.data = ReadDataText(in);
        file.paths.push_back(std::move(path));
    }
    return in.Ok();
}

} // namespace

// Expects a fresh ParsedFile, because the object and record tables are appended to, not cleared.
bool ParseFile(const std::vector<uint8_t>& bytes, bool ignoreObjectOrigins, ParsedFile& file)
{
    ByteReader in(bytes);
    file.scale = in.ReadFloat();
    const int32_t objectCount = in.ReadInt();
    const int32_t lightCount = in.ReadInt();
    const int32_t markerCount = in.ReadInt();
    const int32_t pathCount = in.ReadInt();
    const int32_t materialCount = in.ReadInt();
    const int32_t textureCount = in.ReadInt();
    if (!in.Ok() || !in.CheckCount(textureCount, kMinTextureName))
        return false;

    file.textureNames.resize(static_cast<size_t>(textureCount));
    for (int32_t i = 0; i < textureCount; ++i)
    {
        std::string name = MeshTextureTableName(in.ReadCString());
        const int32_t position = in.ReadInt();
        if (!in.Ok() || position < 0 || position >= textureCount)
            return false;
        // Each name states its own place in the table. If two claim the same place the later one
        // stays, and a place none claims remains empty.
        file.textureNames[static_cast<size_t>(position)] = std::move(name);
    }

    if (!in.CheckCount(materialCount, kMeshMaterialRecordMin))
        return false;
    // Even without materials there is one slot, so every face group has somewhere to go.
    file.slotCount = materialCount == 0 ? 1u : static_cast<uint32_t>(materialCount);
    file.slots.resize(file.slotCount);
    file.materials.resize(static_cast<size_t>(materialCount));
    for (int32_t k = 0; k < materialCount; ++k)
    {
        MeshMaterialRecord& m = file.materials[static_cast<size_t>(k)];
        if (!ReadMaterialRecord(in, file, m))
            return false;
        // Records naming the same slot overwrite each other here, so the last one decides these
        // values.
        SlotInfo& slot = file.slots[static_cast<size_t>(m.slot)];
        slot.kind = MeshMaterialKindFromTextures(m);
        slot.colourKeyed = m.colourKeyFlag > 0;
        slot.keyColour = slot.colourKeyed ? m.keyColour : 0;
        slot.doubleSided = m.doubleSided != 0;
        slot.collide = m.collide;
        slot.visible = m.visible;
        slot.record = k;
    }
    if (materialCount == 0)
    {
        // No record exists to set these, and their default of 0 would leave the mesh hidden and
        // without collision.
        file.slots[0].collide = 1;
        file.slots[0].visible = 1;
    }

    if (!in.CheckCount(objectCount, kMinObject))
        return false;
    for (int32_t i = 0; i < objectCount; ++i)
        if (!ReadObject(in, file, ignoreObjectOrigins, i == 0))
            return false;
    return ReadRecords(in, file, lightCount, markerCount, pathCount);
}
} // namespace StaticMeshParse
