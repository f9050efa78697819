#include "engine/mesh/VertexCacheScore.h"

#include <gtest/gtest.h>

// The face order is pinned by the scores: a table entry a single bit away from the formula
// could turn a tie and reorder a mesh.
TEST(VertexCacheScore, TablesGiveExactlyTheFormulaScores)
{
    for (int position = -1; position < kOrderCacheSize; ++position)
        for (std::uint32_t faces = 0; faces <= kScoreTableFaces + 8; ++faces)
        {
            SCOPED_TRACE(testing::Message() << "position " << position << " faces " << faces);
            EXPECT_EQ(VertexScore(position, faces), VertexScoreFormula(position, faces));
        }
}

TEST(VertexCacheScore, VerticesWithNoFacesLeftAreNeverWanted)
{
    for (int position = -1; position < kOrderCacheSize; ++position)
        EXPECT_EQ(VertexScore(position, 0), -1.0f);
}
