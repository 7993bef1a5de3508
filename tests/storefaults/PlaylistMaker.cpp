/*
 * Builds playlists and the text a test expects of them from the same titles. make() creates the
 * playlist with its model and passes the titles to append(), which also serves later edits;
 * append() and line() both take the uri from uriOf(), so rows and expected lines agree.
 */
#include "PlaylistMaker.h"

#include "UlvoGeneralSourcePlaylist.h"

#include <QStandardItemModel>

UlvoGeneralSourcePlaylist* PlaylistMaker::make(const QString& id, const QString& name,
                                               const QStringList& titles)
{
    auto* playlist = new UlvoGeneralSourcePlaylist(id, name, QStringLiteral("UlvoTrackerSource"));
    playlist->setUnderlyingModel(new QStandardItemModel(playlist));
    append(playlist, titles);
    return playlist;
}

void PlaylistMaker::append(UlvoGeneralSourcePlaylist* playlist, const QStringList& titles)
{
    // Expects a playlist over a QStandardItemModel, as make() sets up.
    auto* model = qobject_cast<QStandardItemModel*>(playlist->underlyingModel());
    for (const QString& title : titles) {
        model->appendRow({ new QStandardItem(QStringLiteral("0")), new QStandardItem(title),
                           new QStandardItem(uriOf(title)), new QStandardItem("60") });
    }
}

QString PlaylistMaker::uriOf(const QString& title)
{
    return QStringLiteral("file:///music/%1.ogg").arg(title);
}

QString PlaylistMaker::line(const QString& id, const QString& name, const QStringList& titles)
{
    QStringList fields = { id, name };
    for (const QString& title : titles)
        fields << title + QLatin1Char(' ') + uriOf(title);
    return fields.join(QLatin1Char('|'));
}
