/*
 * Parses lights, markers and paths into plain records, then builds the scene objects from them.
 * ReadPlacedRecords compares each count with the smallest size its records can have before it
 * sizes a list, so a corrupt count cannot ask for a huge allocation. Positions and path points are
 * scaled during the read, and BuildPlacedRecords uses them as they are. The groups must be read in
 * the order light, marker, path, since each starts where the previous one ends.
 */
#include "engine/scene/PlacedRecords.h"

#include "app/BinaryReader.h"

#include <cmath>

namespace
{
// Smallest bytes a record can take: an empty name (its zero byte) and no data text.
constexpr std::size_t kLightRecordBytes = 1 + 2 + 12 + 24 + 12 + 12 + 4 + 2;
// Name, position, nine matrix floats and the data flag: 51 bytes, so 102 bytes left can hold at
// most 2 markers.
constexpr std::size_t kMarkerRecordBytes = 1 + 12 + 36 + 2;
constexpr std::size_t kPathRecordBytes = 1 + 12 + 2 + 2;
// The point count and the closed flag; the points are checked separately once their count is
// known.
constexpr std::size_t kSplineBytes = 2 + 1;
constexpr std::size_t kPointBytes = 12;
constexpr std::size_t kTriangleBytes = 12;

// A zero flag means no text follows, so nothing more is read and data keeps its value.
void ReadData(ByteReader& reader, bool& hasData, std::string& data)
{
    hasData = reader.ReadShort() != 0;
    if (hasData)
        data = reader.ReadCString();
}

// Byte of trunc(value x 255); values no int can hold give 0 rather than undefined behaviour.
std::uint32_t TruncatedByte(float value)
{
    const double scaled = std::trunc(static_cast<double>(value) * 255.0);
    // Written as a negated range test so that NaN, which fails both comparisons, also ends in 0.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0))
        return 0;
    // Goes through a signed int because converting a negative double straight to unsigned is
    // undefined. The mask wraps instead of clamping: 1.5 gives 382, stored as 126, and -0.5 gives
    // -127, stored as 129.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 255u;
}
} // namespace

Vec3 ReadVec3(ByteReader& reader)
{
    // Separate statements fix the order x, y, z; as function arguments the reads could run in any
    // order.
    Vec3 v;
    v.x = reader.ReadFloat();
    v.y = reader.ReadFloat();
    v.z = reader.ReadFloat();
    return v;
}

void ReadTriangleList(ByteReader& reader, std::int32_t cornerCount,
                      std::vector<std::array<std::uint32_t, 3>>& triangles)
{
    const std::int32_t count = reader.ReadCount(kTriangleBytes);
    triangles.resize(static_cast<std::size_t>(count));
    for (auto& triangle : triangles)
        for (std::uint32_t& corner : triangle)
        {
            const std::int32_t value = reader.ReadInt();
            // With 8 corners, 0 to 7 pass. A bad corner fails the reader but is still stored and
            // the loop goes on, so the caller must check the reader before using the triangles.
            if (value < 0 || value >= cornerCount)
                reader.Fail();
            corner = static_cast<std::uint32_t>(value);
        }
}

std::uint32_t PackHeaderColour(const Vec3& colour)
{
    // Red is the highest of the three bytes: (1, 0.5, 0) gives 255, 127 and 0, packed as 0xFF7F00.
    return (TruncatedByte(colour.x) << 16) | (TruncatedByte(colour.y) << 8) | TruncatedByte(colour.z);
}

bool ReadPlacedRecords(ByteReader& reader, float scale, std::int32_t lightCount, std::int32_t markerCount,
                       std::int32_t pathCount, PlacedRecordData& out)
{
    if (!reader.CheckCount(lightCount, kLightRecordBytes))
        return false;
    out.lights.resize(static_cast<std::size_t>(lightCount));
    for (LightRecordData& light : out.lights)
    {
        light.name = reader.ReadCString();
        light.kind = reader.ReadShort();
        light.position = ReadVec3(reader) * scale;
        // Six floats are read and dropped so that the direction is read from the right place.
        for (int i = 0; i < 6; ++i)
            reader.ReadFloat();
        light.direction = ReadVec3(reader);
        light.colour = ReadVec3(reader);
        light.range = reader.ReadFloat();
        ReadData(reader, light.hasData, light.data);
    }
    if (!reader.CheckCount(markerCount, kMarkerRecordBytes))
        return false;
    out.markers.resize(static_cast<std::size_t>(markerCount));
    for (MarkerRecordData& marker : out.markers)
    {
        marker.name = reader.ReadCString();
        marker.position = ReadVec3(reader) * scale;
        // The file holds only the 3x3 part, row by row; the identity supplies the fourth row and
        // column. The position stays out of the matrix.
        marker.matrix = MatrixIdentity();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                marker.matrix.m[row][column] = reader.ReadFloat();
        ReadData(reader, marker.hasData, marker.data);
    }
    if (!reader.CheckCount(pathCount, kPathRecordBytes))
        return false;
    out.paths.resize(static_cast<std::size_t>(pathCount));
    for (PathRecordData& path : out.paths)
    {
        path.name = reader.ReadCString();
        path.origin = ReadVec3(reader) * scale;
        const std::int32_t splines = reader.ReadShort();
        if (!reader.CheckCount(splines, kSplineBytes))
            return false;
        for (std::int32_t s = 0; s < splines; ++s)
        {
            const std::int32_t points = reader.ReadShort();
            const bool closed = reader.ReadSignedByte() != 0;
            // Also keeps a negative count away from the casts to size_t below, where it would
            // become enormous.
            if (!reader.CheckCount(points, kPointBytes))
                return false;
            if (s == 0)
            {
                // Set even when the spline has 0 points, so such a record still makes a path, an
                // empty one.
                path.hasSpline = true;
                path.closed = closed;
                path.points.resize(static_cast<std::size_t>(points));
                for (Vec3& point : path.points)
                    point = ReadVec3(reader) * scale;
            }
            else if (!reader.Skip(static_cast<std::size_t>(points) * kPointBytes))
                return false;
        }
        ReadData(reader, path.hasData, path.data);
    }
    // The single reads above are not checked one by one; a file that ends inside a record is
    // caught here.
    return reader.Ok();
}

void BuildPlacedRecords(const PlacedRecordData& data, std::vector<std::unique_ptr<SceneLight>>& lights,
                        std::vector<std::unique_ptr<Marker>>& markers,
                        std::vector<std::unique_ptr<Path>>& paths)
{
    for (const LightRecordData& record : data.lights)
    {
        auto light = std::make_unique<SceneLight>(record.name, record.kind, record.range, record.position,
                                                  record.direction, record.colour);
        light->deviceLight.range = record.range;
        if (record.hasData)
            light->dataText = record.data;
        lights.push_back(std::move(light));
    }
    for (const MarkerRecordData& record : data.markers)
    {
        auto marker = std::make_unique<Marker>(record.name, record.position, record.matrix);
        if (record.hasData)
            marker->dataText = record.data;
        markers.push_back(std::move(marker));
    }
    for (const PathRecordData& record : data.paths)
    {
        if (!record.hasSpline)
            continue;
        auto path = std::make_unique<Path>(record.name, record.closed, record.origin);
        // The record carries no per-point values, so every point gets the same fixed pair.
        for (const Vec3& point : record.points)
            path->AddPoint(point, -60.0f, 60.0f);
        // Close measures from the last point back to the first, so it has to follow the loop. A
        // unit square of 4 points has length 3 before it and 4 after.
        if (record.closed)
            path->Close();
        if (record.hasData)
            path->SetDataText(record.data);
        paths.push_back(std::move(path));
    }
}
