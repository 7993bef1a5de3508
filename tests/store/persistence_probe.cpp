// A process of its own for the persistence tests, so that "after a restart"
// means a new process over the same store. Modes:
//   publish          publishes "Road" and "Other" (1 item), edits "Road" in
//                    turns of their own (an item appended, one inserted
//                    first, one removed, a sort A-Z; then shuffled, repeating
//                    one: Three, Two, Zero), then exits
//   list N           waits for N playlists to come back, prints them
//   unpublish ID     waits for ID to come back, unpublishes it, exits
//   init             prints what initTracking returned and whether
//                    publishing still works

#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoRegistry.h"
#include "UlvoShared.h"

#include <QGuiApplication>
#include <QStandardItemModel>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int GiveUpMs = 60000;

QList<QStandardItem*> row(const QString& title, const QString& uri, int duration)
{
    return { new QStandardItem(QStringLiteral("0")), new QStandardItem(title),
             new QStandardItem(uri), new QStandardItem(QString::number(duration)) };
}

UlvoGeneralSourcePlaylist* makePlaylist(const QString& id, const QString& name)
{
    auto* playlist = new UlvoGeneralSourcePlaylist(id, name, QStringLiteral("UlvoTrackerSource"));
    playlist->setUnderlyingModel(new QStandardItemModel(playlist));
    return playlist;
}

QStandardItemModel* modelOf(UlvoPlaylist* playlist)
{
    return qobject_cast<QStandardItemModel*>(
        static_cast<UlvoPlaylistBase*>(playlist)->underlyingModel());
}

void print(UlvoRegistry* registry)
{
    QTextStream out(stdout);
    for (UlvoPlaylist* playlist : registry->playlists()) {
        out << "playlist " << playlist->id() << ' ' << playlist->name() << ' ' << playlist->size()
            << (playlist->isShuffled() ? " shuffled" : " in order") << " repeat "
            << playlist->repeat() << '\n';
        for (int i = 0; i < playlist->size(); ++i) {
            const UlvoMediaInfo info = playlist->mediaInfo(i);
            out << "item " << i << ' ' << info.title() << ' ' << info.uri().toString() << ' '
                << info.uuid() << '\n';
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("ULVO_AUTOLOAD", "none");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    UlvoRegistry* registry = UlvoRegistry::instance();
    UlvoShared* shared = UlvoShared::instance();
    const bool tracking = shared->initTracking(registry);
    QTimer::singleShot(GiveUpMs, &app, [] { QCoreApplication::exit(2); });

    if (mode == QLatin1String("init")) {
        auto* playlist = makePlaylist(QStringLiteral("init-id"), QStringLiteral("Init"));
        std::printf("initTracking %s publish %s\n", tracking ? "true" : "false",
                    shared->publishPlaylist(playlist) ? "true" : "false");
        return 0;
    }
    if (mode == QLatin1String("publish")) {
        auto* road = makePlaylist(QStringLiteral("road-id"), QStringLiteral("Road"));
        modelOf(road)->appendRow(row("One", "file:///music/one%20song.ogg", 61));
        modelOf(road)->appendRow(row("Two", "http://127.0.0.1:1/two", 0));
        auto* other = makePlaylist(QStringLiteral("other-id"), QStringLiteral("Other"));
        modelOf(other)->appendRow(row("Solo", "file:///music/solo.ogg", 5));
        if (!shared->publishPlaylist(road) || !shared->publishPlaylist(other))
            return 1;
        // Each change after publishing is stored too, and how it plays.
        const QVector<std::function<void()>> edits = {
            [road] { modelOf(road)->appendRow(row("Three", "file:///music/three.ogg", 180)); },
            [road] {
                modelOf(road)->insertRow(0, row("Zero", "file:///music/zero%20song.ogg", 61));
            },
            [road] { road->removeItem(1); },
            [road] {
                road->sort(QStringLiteral("title"), UlvoPlaylist::AtoZ);
                road->shuffle();
                road->setRepeat(UlvoPlaylist::RepeatOne);
            },
        };
        int next = 0;
        auto step = [&] {
            if (next == edits.size())
                QCoreApplication::quit();
            else
                edits.at(next++)();
        };
        QObject::connect(road, &UlvoPlaylist::contentsChanged, &app, step, Qt::QueuedConnection);
        step();
        return app.exec();
    }
    const int expected = mode == QLatin1String("list") ? args.value(1).toInt() : -1;
    const QString target = mode == QLatin1String("unpublish") ? args.value(1) : QString();
    QObject::connect(
        registry, &UlvoRegistry::playlistAdded, &app,
        [&](const QString& id) {
            if (!target.isEmpty() && id == target) {
                shared->unPublishPlaylist(id);
                QCoreApplication::quit();
            } else if (registry->playlists().size() == expected) {
                print(registry);
                QCoreApplication::quit();
            }
        },
        Qt::QueuedConnection);
    return app.exec();
}
