#pragma once

#include <QObject>
#include <QString>
#include <QTest>

class QTemporaryDir;

// Points the program's user settings at `dir`, so a tester's own settings never
// change what a suite sees. Call before the first window is built.
void isolateGuiSettings(const QTemporaryDir& dir);
// Writes one user setting of the program (in the isolated folder).
void writeGuiSetting(const QString& key, const QString& value);

// The form's widgets are private members of the window; tests reach them by
// object name, as a tester finds them by their place on screen.
template <class T>
T* formChild(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qWarning("formChild: no %s named %s", T::staticMetaObject.className(), name);
    return child;
}
