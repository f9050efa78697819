#include "app/AppStateQueue.h"

#include "app/DownloadQueue.h"

void AppStateQueue::Push(int state, float countdown)
{
    PushWithValues(state, kDefaultParameter, countdown);
}

void AppStateQueue::PushWithValues(int state, int parameter, float countdown)
{
    countdowns.push_back(countdown);
    states.push_back(state);
    parameters.push_back(parameter);
}

void AppStateQueue::RequestMenu(int screen, float countdown)
{
    const int via = currentState == kStateGame ? kStateLeaveGame : kStateEnterMenus;
    PushWithValues(via, screen, countdown);
}

void AppStateQueue::Update(float seconds)
{
    if (downloads)
        downloads->Tick(seconds);
    if (countdowns.empty())
        return;
    // Only the head counts down, so the next transition starts its wait on the
    // frame after this one lands: every state is current for at least a frame.
    countdowns.front() -= seconds;
    if (countdowns.front() <= 0.0f)
    {
        currentState = states.front();
        currentParameter = parameters.front();
        countdowns.pop_front();
        states.pop_front();
        parameters.pop_front();
    }
}
