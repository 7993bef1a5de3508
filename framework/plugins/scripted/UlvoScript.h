#pragma once

#include "UlvoScriptSection.h"

#include <QString>
#include <QVector>

// What a script file says, as the parser read it: the sections it could make
// sense of and, for the lines it could not, what is wrong with each.
struct UlvoScript
{
    struct Mistake
    {
        int line;
        QString message;
    };

    QVector<UlvoScriptSection> sections;
    QVector<Mistake> mistakes;
    // Mistakes beyond the ones kept in `mistakes`.
    int moreMistakes = 0;
};
