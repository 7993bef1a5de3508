/*
 * Reads a store and turns its rows into lines of text. published() and observed() share
 * openStore() and publishedIn(), which formats through lines(); they differ in how the connection
 * is let go. imported() and integrity() run their own SQL on the store's database.
 */
#include "StoreSnapshot.h"

#include "UlvoMediaStore.h"

#include <algorithm>

namespace {

bool openStore(UlvoMediaStore& store, const QString& path, QString* error)
{
    if (store.open(path))
        return true;
    if (error)
        *error = store.lastError();
    return false;
}

QStringList publishedIn(UlvoMediaStore& store, QString* error)
{
    bool ok = false;
    const QVector<UlvoStoredPlaylist> playlists = store.publishedPlaylists(&ok);
    if (!ok) {
        // An empty list is also what a store without playlists gives, so the error text is what
        // tells the two apart.
        if (error)
            *error = store.lastError();
        return {};
    }
    return StoreSnapshot::lines(playlists);
}

} // namespace

QStringList StoreSnapshot::published(const QString& path, QString* error)
{
    UlvoMediaStore store;
    if (!openStore(store, path, error))
        return {};
    return publishedIn(store, error);
}

QStringList StoreSnapshot::observed(const QString& path, QString* error)
{
    UlvoMediaStore store;
    if (!openStore(store, path, error))
        return {};
    const QStringList lines = publishedIn(store, error);
    // Comes after the read, as the lines are plain strings by then and need no connection.
    store.database().abandon();
    return lines;
}

QString StoreSnapshot::integrity(const QString& path)
{
    UlvoMediaStore store;
    QString error;
    if (!openStore(store, path, &error))
        return error;
    UlvoStatement check = store.database().prepare("PRAGMA integrity_check");
    QStringList lines;
    UlvoStatement::StepResult step;
    while ((step = check.step()) == UlvoStatement::Row)
        lines << check.text(0);
    // The loop also ends when a step fails; adding the error keeps a check cut short from passing
    // as "ok".
    if (step != UlvoStatement::Done)
        lines << check.error();
    return lines.join(QLatin1Char('\n'));
}

QStringList StoreSnapshot::lines(const QVector<UlvoStoredPlaylist>& playlists)
{
    QStringList lines;
    for (const UlvoStoredPlaylist& playlist : playlists) {
        QStringList fields = { playlist.publishedId, playlist.name };
        for (const UlvoStoredPlaylist::Item& item : playlist.items)
            fields << item.title + QLatin1Char(' ') + item.uri;
        lines << fields.join(QLatin1Char('|'));
    }
    // Items keep their order inside a line; only the lines are sorted. The kill probe sorts its
    // expected lines the same way, so both lists can be compared with ==.
    std::sort(lines.begin(), lines.end());
    return lines;
}

QStringList StoreSnapshot::imported(const QString& path, QString* error)
{
    UlvoMediaStore store;
    if (!openStore(store, path, error))
        return {};
    // The count is a subquery, so a playlist file without entries still gives a line, ending in
    // "|0".
    UlvoStatement rows = store.database().prepare(
        "SELECT p.uri, p.name, (SELECT COUNT(*) FROM playlist_items i"
        " WHERE i.playlist_id = p.id) FROM playlists p WHERE p.uri IS NOT NULL ORDER BY p.uri");
    QStringList lines;
    UlvoStatement::StepResult step;
    while ((step = rows.step()) == UlvoStatement::Row)
        lines << QStringLiteral("%1|%2|%3").arg(rows.text(0), rows.text(1)).arg(rows.int64(2));
    // Rows read before a failure are dropped, so a caller never takes part of the list for the
    // whole.
    if (step != UlvoStatement::Done) {
        if (error)
            *error = rows.error();
        return {};
    }
    return lines;
}
