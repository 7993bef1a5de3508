#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// One thing a script makes a renderer or a source do. Which fields an action
// uses depends on its kind; the others keep their defaults.
struct UlvoScriptAction
{
    enum Kind {
        State, // number: the UlvoRenderer::State to report
        Position, // number: seconds; relative: a step from where it is
        Duration, // number: the current item's length in seconds
        Metadata, // name: the key; value
        Error, // number: the code; text: the message
        PolicyOverride, // on
        Property, // name, value
        Buffering, // progress, range, overMs
        Scanning, // progress, range, overMs
        FinishItem, // the current item ends now
        Rename, // text: the new name
        SignedIn, // on
        Withdraw,
        Announce,
        Log, // text
        Answer, // answers the request whose line this is
        AnswerNever,
        Refuse
    };

    Kind kind = Log;
    int number = 0;
    bool relative = false;
    bool on = false;
    QString name;
    QVariant value;
    QString text;
    // Fractions from 0 to 1 in the order reported; with `range` the first and
    // the last of a run that moves evenly between them.
    QVector<float> progress;
    bool range = false;
    // Buffering, Scanning: from the first value to the last; the line's next
    // step starts after the last.
    int overMs = 0;
};
