#pragma once

#include "UlvoScriptStep.h"

#include <QString>
#include <QVector>

// One line of a section: what sets it off and the steps it runs.
struct UlvoScriptRule
{
    enum Trigger {
        AtStart, // no trigger: as soon as the script runs
        At, // atMs after the script started
        On // each time the object is asked for `event` (and `subject`)
    };

    Trigger trigger = AtStart;
    int atMs = 0;
    // "play", "set", "request", "sign-in", ...; `subject` names the property
    // of "set" and "request".
    QString event;
    QString subject;
    int line = 0;
    QVector<UlvoScriptStep> steps;

    bool matches(const QString& anEvent, const QString& aSubject) const
    {
        return trigger == On && event == anEvent && subject == aSubject;
    }
};
