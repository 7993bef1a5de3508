// A program on the store as the GUI is: the published playlists kept through
// UlvoShared (their writer thread) and the query side's own connection
// (UlvoTrackerModelFactory), both on the store named by ULVO_STORE. It takes
// one command a line on standard input and answers on standard output:
//   publish ID TITLE...   publishes a new playlist  -> "published ID"
//   append ID TITLE...    appends items to one      -> "appended ID"
//   query                 runs "All songs"          -> "songs N" or "query failed: TEXT"
// End of input ends the program as "Exit" does (queued writes finish). The
// first line is "ready", once the query side is open and EXPECTED (the
// argument) stored playlists are back in the registry. The framework's log
// goes to standard error.

#include "PlaylistMaker.h"

#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoRegistry.h"
#include "UlvoShared.h"
#include "UlvoTrackerModel.h"
#include "UlvoTrackerModelFactory.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int GiveUpMs = 300000;

void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

class Client : public QObject
{
public:
    explicit Client(int expected)
        : m_expected(expected)
        , m_factory("Unknown Album", "Unknown Artist", 1000)
    {
        connect(&m_factory, &UlvoTrackerModelFactory::initCompleted, this, [this](bool ok) {
            m_queriesOpen = ok;
            checkReady();
        });
        connect(UlvoRegistry::instance(), &UlvoRegistry::playlistAdded, this, &Client::checkReady,
                Qt::QueuedConnection);
        m_factory.init();
    }

    void command(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        const QString id = words.value(1);
        const QStringList titles = words.mid(2);
        if (verb == QLatin1String("publish")) {
            auto* playlist = PlaylistMaker::make(id, QStringLiteral("Name") + id, titles);
            const bool published = UlvoShared::instance()->publishPlaylist(playlist);
            if (!published)
                delete playlist;
            say((published ? QStringLiteral("published ") : QStringLiteral("refused ")) + id);
        } else if (verb == QLatin1String("append")) {
            auto* playlist = qobject_cast<UlvoGeneralSourcePlaylist*>(
                UlvoRegistry::instance()->playlist(id));
            if (playlist)
                PlaylistMaker::append(playlist, titles);
            say((playlist ? QStringLiteral("appended ") : QStringLiteral("unknown ")) + id);
        } else if (verb == QLatin1String("query")) {
            query();
        } else {
            say(QStringLiteral("unknown command ") + line);
        }
    }

private:
    void checkReady()
    {
        if (m_ready || !m_queriesOpen || UlvoRegistry::instance()->playlists().size() != m_expected)
            return;
        m_ready = true;
        say(QStringLiteral("ready"));
    }

    void query()
    {
        m_model.reset(m_factory.getModel(UlvoTrackerModel::AllSongs, 1000, 0));
        UlvoTrackerModel* model = m_model.get();
        connect(model, &UlvoTrackerModel::completed, this,
                [model] { say(QStringLiteral("songs %1").arg(model->rowCount())); });
        connect(model, &UlvoTrackerModel::error, this,
                [](const QString& message) { say(QStringLiteral("query failed: ") + message); });
    }

    const int m_expected;
    bool m_ready = false;
    bool m_queriesOpen = false;
    UlvoTrackerModelFactory m_factory;
    std::unique_ptr<UlvoTrackerModel> m_model;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("ULVO_AUTOLOAD", "none");
    QGuiApplication app(argc, argv);
    QTimer::singleShot(GiveUpMs, &app, [] { QCoreApplication::exit(2); });
    if (!UlvoShared::instance()->initTracking(UlvoRegistry::instance()))
        return 1;
    Client client(app.arguments().value(1).toInt());
    std::thread input([&client, &app] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line);
            QMetaObject::invokeMethod(
                &client, [&client, text] { client.command(text); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    input.detach();
    return app.exec();
}
