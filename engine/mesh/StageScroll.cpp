/*
 * Turns a material stage's scroll offsets into a device texture transform and tests whether a
 * second layer should be drawn.
 */
#include "engine/mesh/StageScroll.h"

Matrix StageScrollMatrix(const StageAnimation& animation)
{
    Matrix m = MatrixIdentity();
    // Two-component coordinates enter the transform as (u, v, 1), so row 2 is the one that gets
    // added.
    m.m[2][0] = animation.offsetU;
    m.m[2][1] = animation.offsetV;
    return m;
}

void ScrollStage(GraphicsDevice* device, std::uint32_t stage, TransformType transform,
                 const StageAnimation& animation)
{
    device->SetTextureStageState(stage, TextureStageState::TextureTransformFlags, TextureTransform::kCount2);
    device->SetTransform(transform, StageScrollMatrix(animation));
}

bool DrawsSecondLayer(const Material* material, std::int32_t kind)
{
    return material && material->hasMainTexture && material->hasSecondLayer &&
           material->secondLayerKind == kind;
}
