/*
 * Moves a black level over time and draws it as the opacity of a quad. The owner calls Create()
 * once, sets a direction with Restart() or FadeOut(), then calls Advance() and Draw() as frames
 * pass.
 */
#include "frontend/ScreenFade.h"

#include "app/widgets/OverlayPass.h"
#include "app/widgets/QuadVertexBuffer.h"

ScreenFade::ScreenFade(float levelsPerSecond) : speed(levelsPerSecond) {}
ScreenFade::~ScreenFade() = default;

void ScreenFade::Create(GraphicsDevice* device, const Settings& settings)
{
    quad = std::make_unique<QuadVertexBuffer>(device, settings);
}

void ScreenFade::Restart()
{
    level = kBlack;
    direction = -1.0f;
}

ScreenFade::Step ScreenFade::Advance(float seconds)
{
    // A fade at rest keeps answering Moving, so InDone and OutDone are reported once per fade.
    if (direction == 0.0f)
        return Step::Moving;
    level += seconds * direction * speed;
    if (level > kBlack)
    {
        level = kBlack;
        direction = 0.0f;
        return Step::OutDone;
    }
    // From level 20, a 0.5 second step at speed 100 gives -30, which is held at 0. Landing exactly
    // on 0 ends the fade one step later.
    if (level < 0.0f)
    {
        level = 0.0f;
        direction = 0.0f;
        return Step::InDone;
    }
    return Step::Moving;
}

void ScreenFade::Draw(GraphicsDevice* device)
{
    if (!quad)
        return;
    quad->SetColor(0.0f, 0.0f, 0.0f, level / kBlack);
    quad->Draw(device);
    SetOverlayStates(device);
}

void ScreenFade::Refill(GraphicsDevice* device, const Settings& settings)
{
    if (quad)
        quad->Fill(device, settings);
}
