/*
 * Turns lists of fields into one SELECT over songs or videos and hands the prepared statement to a
 * cursor. Each field becomes a fixed SQL fragment, and the limit and offset are bound as
 * parameters, so no caller's text enters the SQL. An unknown field or a failed prepare gives a
 * null cursor and a message in the error string.
 */
#include "UlvoFieldQuery.h"

#include "UlvoDatabase.h"
#include "UlvoStoreCursor.h"

#include <QStringList>

namespace {

// Null means this kind of item lacks the field, which hasField() and open() both test. The
// fragments rely on the table alias t that open() sets.
const char* expression(UlvoFieldQuery::Entity entity, UlvoFieldQuery::Field field)
{
    using Q = UlvoFieldQuery;
    if (entity == Q::Videos) {
        switch (field) {
        case Q::Subject:
            return "'urn:ulvo:video:' || t.id";
        case Q::FileName:
            return "t.file_name";
        case Q::Url:
            return "t.uri";
        case Q::Duration:
            return "t.duration";
        case Q::FileSize:
            return "t.size";
        default:
            return nullptr;
        }
    }
    switch (field) {
    case Q::Subject:
        return "'urn:ulvo:song:' || t.id";
    case Q::Url:
        return "t.uri";
    case Q::Duration:
        return "t.duration";
    case Q::FileSize:
        return "t.file_size";
    case Q::Title:
        return "t.title";
    case Q::Track:
        return "t.track";
    case Q::PlayCount:
        return "t.play_count";
    default:
        return nullptr;
    }
}

} // namespace

bool UlvoFieldQuery::hasField(Entity entity, Field field)
{
    return expression(entity, field) != nullptr;
}

// Must agree with what expression() yields: a new text field left out here would be typed as an
// integer.
UlvoRowBlock::Kind UlvoFieldQuery::kind(Field field)
{
    switch (field) {
    case Subject:
    case FileName:
    case Url:
    case Title:
        return UlvoRowBlock::Text;
    default:
        return UlvoRowBlock::Integer;
    }
}

std::unique_ptr<UlvoStoreCursor> UlvoFieldQuery::open(UlvoDatabase& db, QString* error) const
{
    // For an unknown field this sets the error and returns an empty fragment, so the lists are
    // still built and one check below covers them all.
    auto sqlOf = [this, error](Field field) -> QString {
        const char* sql = expression(entity, field);
        if (!sql)
            *error = QStringLiteral("field %1 is not known for this kind of item").arg(field);
        return QString::fromLatin1(sql);
    };
    QStringList columns;
    QVector<UlvoRowBlock::Kind> kinds;
    for (Field field : select) {
        columns << sqlOf(field);
        kinds << kind(field);
    }
    QStringList conditions;
    for (Field field : required)
        conditions << sqlOf(field) + QStringLiteral(" IS NOT NULL");
    QStringList ordering;
    for (const Order& term : order)
        ordering << sqlOf(term.field) + (term.descending ? QStringLiteral(" DESC") : QString());
    // The string must come in empty, since text left from an earlier call also ends the query
    // here.
    if (!error->isEmpty())
        return nullptr;
    if (columns.isEmpty()) {
        *error = QStringLiteral("nothing selected");
        return nullptr;
    }
    // The unique id breaks ties, so rows with equal keys keep their order from page to page.
    // Videos selecting Url, requiring Duration and ordered by it descending give "SELECT t.uri
    // FROM videos t WHERE t.duration IS NOT NULL ORDER BY t.duration DESC, t.id LIMIT ?1 OFFSET
    // ?2".
    ordering << QStringLiteral("t.id");
    QString sql = QStringLiteral("SELECT %1 FROM %2 t")
                      .arg(columns.join(QStringLiteral(", ")),
                           entity == Videos ? QStringLiteral("videos") : QStringLiteral("songs"));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + ordering.join(QStringLiteral(", "));
    sql += QStringLiteral(" LIMIT ?1 OFFSET ?2");
    const QByteArray text = sql.toUtf8();
    UlvoStatement statement = db.prepare(text.constData());
    if (!statement.isValid()) {
        *error = statement.error();
        return nullptr;
    }
    statement.bind(1, limit).bind(2, offset);
    return std::make_unique<UlvoStoreCursor>(std::move(statement), QStringList(), kinds);
}
