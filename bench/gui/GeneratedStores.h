#pragma once

#include <QString>
#include <QVector>

// Media indexes of generated songs (ten songs an album, five albums an
// artist), written with straight SQL on the store writer's connection, in
// one transaction each.
// They are made in a child process of the bench program, so that what the
// writer allocated is no part of the bench's own memory.
namespace GeneratedStores {

struct Store
{
    QString path;
    int songs = 0;
    // The schema version to make it at: 0 the current one; an earlier one
    // makes the store as that version of the program would have left it.
    int schemaVersion = 0;
};

// Call first in main(): true when this process is the child that makes the
// stores, with the child's exit code in `exitCode`.
bool runChild(int argc, char** argv, int* exitCode);
// Makes every store; false, with the reason, when one could not be made.
bool make(const QVector<Store>& stores, QString* error);

} // namespace GeneratedStores
