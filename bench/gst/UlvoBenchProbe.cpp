/*
 * Stores the renderer's latest reports for waiting loops to poll.
 */
#include "UlvoBenchProbe.h"

UlvoBenchProbe::UlvoBenchProbe(UlvoRenderer* renderer, QObject* parent)
    : QObject(parent)
{
    // Passing `this` as context disconnects the lambda when the probe dies.
    connect(renderer, &UlvoRenderer::stateChanged, this,
            [this](UlvoRenderer::State reported) { state = reported; });
}

void UlvoBenchProbe::positionAnswered(uint seconds)
{
    lastPosition = int(seconds);
    ++answers;
}
