#pragma once

// The light, marker and path records (and the points and triangle lists) that scene and
// collision files share byte for byte. Records are read in two steps: Read* parses a
// record out of the file (failing the reader on anything that does not fit), Build* turns
// the parsed records into the objects their owner keeps. Parsing first lets a loader
// reject a file whole before it has made anything.

#include "engine/render/SceneLight.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Path.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteReader;

struct LightRecordData
{
    std::string name;
    std::int32_t kind = 0;
    Vec3 position; // scaled
    Vec3 direction;
    Vec3 colour;
    float range = 0.0f;
    bool hasData = false;
    std::string data;
};

struct MarkerRecordData
{
    std::string name;
    Vec3 position; // scaled
    Matrix matrix;
    bool hasData = false;
    std::string data;
};

struct PathRecordData
{
    std::string name;
    Vec3 origin; // scaled
    // Only the first spline becomes the path; the others are read and dropped.
    bool hasSpline = false;
    bool closed = false;
    std::vector<Vec3> points; // scaled, relative to the origin
    bool hasData = false;
    std::string data;
};

struct PlacedRecordData
{
    std::vector<LightRecordData> lights;
    std::vector<MarkerRecordData> markers;
    std::vector<PathRecordData> paths;
};

// Reads the three counts' worth of records in file order; false (reader failed) on a
// negative count, a count the bytes left cannot hold, or a negative spline or point count.
bool ReadPlacedRecords(ByteReader& reader, float scale, std::int32_t lightCount, std::int32_t markerCount,
                       std::int32_t pathCount, PlacedRecordData& out);

// A path record without a spline makes no path, and its data text goes nowhere.
void BuildPlacedRecords(const PlacedRecordData& data, std::vector<std::unique_ptr<SceneLight>>& lights,
                        std::vector<std::unique_ptr<Marker>>& markers,
                        std::vector<std::unique_ptr<Path>>& paths);

// Three floats, as every point, direction and colour in these files is stored.
Vec3 ReadVec3(ByteReader& reader);

// A triangle list as scene meshes and collision groups store it: the count (checked against
// the bytes left), then three corner indices a triangle; the reader fails on a corner not
// below cornerCount.
void ReadTriangleList(ByteReader& reader, std::int32_t cornerCount,
                      std::vector<std::array<std::uint32_t, 3>>& triangles);

// ((trunc(r x 255) and 255) << 16) | ((trunc(g x 255) and 255) << 8) | (trunc(b x 255) and 255).
std::uint32_t PackHeaderColour(const Vec3& colour);
