#pragma once

#include "UlvoRowBlock.h"

#include <QString>
#include <QVector>

#include <memory>

class UlvoDatabase;
class UlvoStoreCursor;

// A query over one kind of item (videos or songs) by named fields, for
// clients that describe what they want rather than write SQL (the SPARQL
// stand-in). The SQL is built from fixed column names only; numbers go in as
// bound parameters. Rows with a missing required field are left out; an
// optional one reads as a missing value.
struct UlvoFieldQuery
{
    enum Entity { Videos, Songs };
    enum Field { Subject, FileName, Url, Duration, FileSize, Title, Track, PlayCount };

    struct Order
    {
        Field field;
        bool descending;
    };

    Entity entity = Videos;
    QVector<Field> select;
    QVector<Field> required;
    QVector<Order> order;
    qint64 limit = -1;
    qint64 offset = 0;

    static bool hasField(Entity entity, Field field);
    static UlvoRowBlock::Kind kind(Field field);

    // Null with `error` set when a field is not known for the entity.
    std::unique_ptr<UlvoStoreCursor> open(UlvoDatabase& db, QString* error) const;
};
