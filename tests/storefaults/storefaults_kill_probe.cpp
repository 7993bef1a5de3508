// The child of the kill test: over the store named by ULVO_STORE it brings
// back the published playlists, then publishes, edits and unpublishes
// playlists in a loop until it is killed. Lines on standard output:
//   ready                  the stored playlists are back; changes follow
//   change ID LINE         the change about to reach the store: playlist ID
//                          will be LINE (a snapshot line), or "-" when gone
//   committed              the store now holds every change printed so far
// A change line is always written before its write can begin, and at most one
// change is outstanding at a time. Arguments: SEED ROUND (the random choices).

#include "PlaylistMaker.h"
#include "StoreSnapshot.h"

#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoMediaStore.h"
#include "UlvoRegistry.h"
#include "UlvoShared.h"

#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int GiveUpMs = 120000;

void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString lineOf(UlvoPlaylist* playlist)
{
    QStringList fields = { playlist->id(), playlist->name() };
    for (int i = 0; i < playlist->size(); ++i) {
        const UlvoMediaInfo info = playlist->mediaInfo(i);
        fields << info.title() + QLatin1Char(' ') + info.uri().toString(QUrl::FullyEncoded);
    }
    return fields.join(QLatin1Char('|'));
}

class Editor : public QObject
{
public:
    Editor(quint32 seed, int round, UlvoMediaStore* reader)
        : m_random(seed * 1000u + quint32(round))
        , m_round(round)
        , m_reader(reader)
    {
        m_poll.setInterval(1);
        connect(&m_poll, &QTimer::timeout, this, &Editor::poll);
    }

    void start()
    {
        QTimer::singleShot(0, this, &Editor::change);
    }

private:
    int pick(int count)
    {
        return int(m_random() % quint32(qMax(1, count)));
    }

    QStringList titles(int count)
    {
        QStringList made;
        for (int i = 0; i < count; ++i)
            made << QStringLiteral("r%1n%2").arg(m_round).arg(m_serial++);
        return made;
    }

    void change()
    {
        const QList<UlvoPlaylist*> playlists = UlvoRegistry::instance()->playlists();
        const int choice = pick(100);
        if (playlists.size() < 2 || (choice < 12 && playlists.size() < 6)) {
            const QString id = QStringLiteral("p%1-%2").arg(m_round).arg(m_serial++);
            auto* playlist = PlaylistMaker::make(id, QStringLiteral("Name") + id,
                                                 titles(1 + pick(3)));
            say(QStringLiteral("change %1 %2").arg(id, lineOf(playlist)));
            if (!UlvoShared::instance()->publishPlaylist(playlist))
                QCoreApplication::exit(3);
        } else if (choice < 20) {
            const QString id = playlists.at(pick(playlists.size()))->id();
            say(QStringLiteral("change %1 -").arg(id));
            UlvoShared::instance()->unPublishPlaylist(id);
        } else {
            auto* playlist = static_cast<UlvoGeneralSourcePlaylist*>(
                playlists.at(pick(playlists.size())));
            edit(playlist, choice);
            // The write follows the coalesced contentsChanged, a later turn.
            say(QStringLiteral("change %1 %2").arg(playlist->id(), lineOf(playlist)));
        }
        m_poll.start();
    }

    void edit(UlvoGeneralSourcePlaylist* playlist, int choice)
    {
        if (choice < 50 || playlist->size() == 0)
            PlaylistMaker::append(playlist, titles(1 + pick(4)));
        else if (choice < 70)
            playlist->removeItem(pick(playlist->size()));
        else if (choice < 80)
            playlist->sort(QStringLiteral("title"), pick(2) == 0 ? 0 : 1);
        else if (choice < 95)
            playlist->shuffle();
        else
            playlist->clear();
    }

    void poll()
    {
        QStringList expected;
        for (UlvoPlaylist* playlist : UlvoRegistry::instance()->playlists())
            expected << lineOf(playlist);
        std::sort(expected.begin(), expected.end());
        bool ok = false;
        const QStringList stored = StoreSnapshot::lines(m_reader->publishedPlaylists(&ok));
        if (!ok || stored != expected)
            return;
        m_poll.stop();
        say(QStringLiteral("committed"));
        change();
    }

    std::mt19937 m_random;
    int m_round;
    int m_serial = 0;
    UlvoMediaStore* m_reader;
    QTimer m_poll;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("ULVO_AUTOLOAD", "none");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTimer::singleShot(GiveUpMs, &app, [] { QCoreApplication::exit(2); });

    UlvoMediaStore reader;
    bool ok = false;
    if (!reader.open())
        return 1;
    const int stored = reader.publishedPlaylists(&ok).size();
    if (!ok)
        return 1;
    UlvoRegistry* registry = UlvoRegistry::instance();
    if (!UlvoShared::instance()->initTracking(registry))
        return 1;
    Editor editor(args.value(0).toUInt(), args.value(1).toInt(), &reader);
    bool started = false;
    auto begin = [&] {
        if (started || registry->playlists().size() != stored)
            return false;
        started = true;
        say(QStringLiteral("ready"));
        editor.start();
        return true;
    };
    if (!begin()) {
        QObject::connect(
            registry, &UlvoRegistry::playlistAdded, &app, [&] { begin(); }, Qt::QueuedConnection);
    }
    return app.exec();
}
