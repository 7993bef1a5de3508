#pragma once

#include "UlvoRenderer.h"

#include <QObject>

// Receives a renderer's reports for the benchmark: its state and the answers
// to position requests, each with the moment it arrived.
class UlvoBenchProbe : public QObject
{
    Q_OBJECT
public:
    explicit UlvoBenchProbe(UlvoRenderer* renderer, QObject* parent = nullptr);

    UlvoRenderer::State state = UlvoRenderer::Stopped;
    int lastPosition = -1;
    int answers = 0;

public slots:
    void positionAnswered(uint seconds);
};
