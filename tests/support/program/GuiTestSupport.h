#pragma once

#include "NamedWidgets.h"

#include <QObject>
#include <QString>
#include <QTest>

class QTemporaryDir;

// Points the program's user settings at `dir`, so a tester's own settings never
// change what a suite sees. Call before the first window is built.
void isolateGuiSettings(const QTemporaryDir& dir);
// Writes one user setting of the program (in the isolated folder).
void writeGuiSetting(const QString& key, const QString& value);
