#pragma once

#include "UlvoScriptRule.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// A renderer or a source as a script describes it: its name, its uuid, how it
// is announced, its starting values and its lines.
struct UlvoScriptSection
{
    enum Kind { Renderer, Source };

    Kind kind = Renderer;
    QString name;
    QString uuid;
    int line = 0;
    bool announceTwice = false;
    bool announceLater = false;
    // Starting values, in script order.
    QVector<QPair<QString, QVariant>> properties;
    // A source's sign-in: whom it signs in as, with what (never shown), and
    // whether it answers anything but its sign-in state while signed out.
    QString account;
    QString password;
    bool signInRequired = false;
    // -1 when the script does not say.
    int signedIn = -1;
    QVector<UlvoScriptRule> rules;
};
