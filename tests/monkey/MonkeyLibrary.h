#pragma once

#include <QString>
#include <QTemporaryDir>

// The tester's world for a monkey run (TesterLibrary), all inside one
// temporary folder: a few songs and a video of a second or two.
class MonkeyLibrary
{
public:
    MonkeyLibrary();

    // False with `error` set when anything failed.
    bool prepare(QString* error);
    QString folder() const;

private:
    QTemporaryDir m_dir;
};
