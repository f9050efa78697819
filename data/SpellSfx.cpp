/*
 * Turns the values of one SFX line into a SpellSfx record, giving null for a line too short to
 * name a model.
 */
#include "data/SpellSfx.h"

#include "app/DataFile.h"
#include "data/KeyLines.h"

std::unique_ptr<SpellSfx> ReadSfxLine(const DataBlock& line, DataReadLog* log, std::size_t valuesRead)
{
    const std::vector<std::string>& v = line.values;
    if (v.size() < kSfxLineMinValues)
    {
        if (log)
            log->ShortLine(line, kSfxLineMinValues);
        return nullptr;
    }
    const int32_t match = MatchKeyword(v[0], kSfxMotionNames);
    const int32_t motion = match < 0 ? static_cast<int32_t>(SfxMotion::StationaryTarget) : match;
    // Both the caller's limit and the line's length must reach a position: with valuesRead 7, an
    // eighth value on the line is ignored.
    const bool exclusive = valuesRead >= 7 && v.size() >= 7 && ReadFlag(v[6]);
    const bool extendsDuration = valuesRead >= 8 && v.size() >= 8 && ReadFlag(v[7]);
    return std::make_unique<SpellSfx>(motion, v[5], ReadFloat(v[1]), ReadFlag(v[2]), ReadFloat(v[3]),
                                      ReadFloat(v[4]), exclusive, extendsDuration);
}
