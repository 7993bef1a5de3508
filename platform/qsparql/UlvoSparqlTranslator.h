#pragma once

#include "UlvoFieldQuery.h"

#include <QString>
#include <QStringList>

// Turns the SELECT forms the system runs into a field query over the media
// index. The forms: SELECT of variables and property functions of the subject
// ("nfo:fileName(?video)"), a WHERE block with one type pattern
// ("?video a nmm:Video") and property patterns, plain or inside OPTIONAL
// blocks, then ORDER BY terms (optionally ASC()/DESC()), LIMIT and OFFSET.
// Classes: nmm:Video, nmm:MusicPiece. Properties: nfo:fileName, nie:url,
// nfo:duration, nfo:fileSize, nie:title, nmm:trackNumber, nie:usageCounter,
// as far as the class has them. Anything else is refused with the reason.
class UlvoSparqlTranslator
{
public:
    struct Result
    {
        UlvoFieldQuery query;
        QStringList headers;
        QString error;

        bool isValid() const
        {
            return error.isEmpty();
        }
    };

    static Result translate(const QString& text);
};
