// The program as a tester uses it to look into the media index: a search
// from the menu, browsing the tracker source's tree level by level with each
// item's details and picture, appending from a browse level, and a result
// that follows the index while ulvo-index runs in another process. The
// library carries album art: pictures in the tags of one album's files, a
// cover file in the other album's folder.

#include "E2eSession.h"
#include "MediaFixtures.h"
#include "MediaPictures.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylist.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QProcess>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QtDebug>

#include <sys/time.h>

namespace {

constexpr int StartMs = 60000;
constexpr int QueryMs = 30000;
constexpr int IndexMs = 120000;

const QColor TaggedColour(200, 30, 30);
const QColor CoverColour(30, 60, 200);

QToolButton* browseButton()
{
    return findOnScreen<QToolButton>("m_browse_executeButton");
}

QListView* browseView()
{
    return findOnScreen<QListView>("m_browse_resultsView");
}

QLabel* pictureField()
{
    return findOnScreen<QLabel>("m_browse_pictureField");
}

// The colour at the middle of the picture field, once it shows a picture.
QColor shownColour()
{
    const QPixmap shown = pictureField()->pixmap(Qt::ReturnByValue);
    if (shown.isNull())
        return QColor();
    const QImage image = shown.toImage();
    // Off the white diagonal the test pictures carry.
    return image.pixelColor(image.width() / 4, image.height() * 3 / 4);
}

// The picture field shows the activated item's picture, or says it has none.
bool activationShown()
{
    return !pictureField()->pixmap(Qt::ReturnByValue).isNull() || !pictureField()->text().isEmpty();
}

bool near(const QColor& a, const QColor& b)
{
    return a.isValid() && qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
        && qAbs(a.blue() - b.blue()) < 40;
}

// Runs the built ulvo-index on `folders` into the session's store.
bool runIndexTool(const QString& store, const QStringList& folders, QString* output)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(ULVO_E2E_INDEX_TOOL),
               QStringList{ "--store", store, "--threads", "1" } + folders);
    const bool finished = tool.waitForFinished(IndexMs);
    *output = QString::fromLocal8Bit(tool.readAll());
    return finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A file's modification time a few seconds on, so that the indexer reads it
// again (its picture comes from its folder now).
bool touchLater(const QString& path)
{
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec += 5;
    times[1] = times[0];
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

} // namespace

class E2eContentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void searchShowsItsResultInTheQueryTab();
    void browseEachLevelWithItsPicture();
    void appendFromBrowse();
    void resultFollowsAnIndexRunInAnotherProcess();

private:
    bool addAlbumArt(QString* error);
    // Selects the row reading `text` and presses Browse; true once the level
    // below lists `rows` and the button reads "Browse" again.
    bool browseInto(const QString& text, const QStringList& rows);
    // A tester's click on the row reading `text`: its details and picture.
    bool activate(const QString& text);
    int rowOf(const QString& text) const;
    bool clickText(const QString& text);

    E2eSession m_session;
    UlvoMainWindow* m_window = nullptr;
};

void E2eContentTest::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
    QVERIFY2(addAlbumArt(&error), qPrintable(error));
    QVERIFY2(m_session.startAndWait(StartMs, &error), qPrintable(error));
    m_window = m_session.window();
    m_window->resize(1000, 720);
}

void E2eContentTest::cleanupTestCase()
{
    QVERIFY(m_session.closeWindow());
}

// "First Light" carries its picture in its files' tags, "Second Wave" in a
// cover file beside them; the index learns both from an ulvo-index run.
bool E2eContentTest::addAlbumArt(QString* error)
{
    const QString music = m_session.folder() + QStringLiteral("/music/");
    for (const E2eSession::Song& song : E2eSession::songs()) {
        const QString path = music + song.file;
        if (song.album == QLatin1String("First Light")) {
            if (!MediaPictures::embed(path, MediaPictures::png(TaggedColour), error))
                return false;
        } else if (!touchLater(path)) {
            *error = QStringLiteral("cannot touch ") + path;
            return false;
        }
    }
    if (!MediaPictures::writeFile(music + QStringLiteral("Second Wave/cover.png"),
                                  MediaPictures::png(CoverColour), error))
        return false;
    QString output;
    if (!runIndexTool(m_session.storePath(), { music }, &output)) {
        *error = QStringLiteral("ulvo-index failed: ") + output;
        return false;
    }
    return true;
}

int E2eContentTest::rowOf(const QString& text) const
{
    return viewTexts(browseView()).indexOf(text);
}

// Clicks the row once the view has laid it out (rows that just came in are
// placed on the next layout pass).
bool E2eContentTest::clickText(const QString& text)
{
    const int row = rowOf(text);
    if (row < 0)
        return false;
    QListView* view = browseView();
    const QModelIndex item = view->model()->index(row, view->modelColumn());
    if (!QTest::qWaitFor([&] { return view->visualRect(item).isValid(); }, QueryMs)) {
        qWarning() << "row" << text << "never laid out";
        return false;
    }
    if (!E2e::clickRow(view, row)) {
        qWarning() << "a click on" << text << "left" << view->currentIndex().data() << "current";
        return false;
    }
    return true;
}

bool E2eContentTest::browseInto(const QString& text, const QStringList& rows)
{
    // The click activates the row too: until its picture (or the word that
    // there is none) is shown, the tab holds further activations back.
    pictureField()->clear();
    if (!clickText(text) || !QTest::qWaitFor([] { return activationShown(); }, QueryMs))
        return false;
    E2e::click(browseButton());
    return QTest::qWaitFor(
        [&] {
            return viewTexts(browseView()) == rows
                && browseButton()->text() == QLatin1String("Browse");
        },
        QueryMs);
}

bool E2eContentTest::activate(const QString& text)
{
    pictureField()->clear();
    if (!clickText(text))
        return false;
    if (QTest::qWaitFor([] { return !pictureField()->pixmap(Qt::ReturnByValue).isNull(); },
                        QueryMs))
        return true;
    qWarning() << "no picture for" << text << "but" << pictureField()->text();
    return false;
}

// Query > Search... for music pieces whose title holds "ta" (as typed: the
// search is case-sensitive): the songs show in the Query tab as any query
// result does, ready to be made a playlist.
void E2eContentTest::searchShowsItsResultInTheQueryTab()
{
    QVERIFY(E2e::openTab(4));
    ModalDialogCloser closer([](QWidget* dialog) {
        QVERIFY(E2e::choose(dialog->findChild<QComboBox*>(QStringLiteral("m_searchChoiseCombo")),
                            QStringLiteral("Music piece")));
        auto* term = dialog->findChild<QLineEdit*>(QStringLiteral("m_searchTermEdit"));
        term->selectAll();
        QTest::keyClicks(term, QStringLiteral("ta"));
        E2e::click(dialog->findChild<QAbstractButton*>(QStringLiteral("m_executeButton")));
    });
    QVERIFY(E2e::trigger("m_actionSearch"));
    QTRY_COMPARE_WITH_TIMEOUT(closer.closedCount(), 1, QueryMs);

    auto* view = findOnScreen<QListView>("m_query_resultsView");
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(view), (QStringList{ "Beta Song", "Delta Song" }), QueryMs);
    QTRY_COMPARE_WITH_TIMEOUT(findOnScreen<QToolButton>("m_query_executeButton")->text(),
                              QStringLiteral("Execute\nquery"), QueryMs);
    QCOMPARE(findOnScreen<QLabel>("m_query_resultsLabel")->text(), QStringLiteral("2 results"));
    QVERIFY(findOnScreen<QToolButton>("m_query_createPlaylistButton")->isEnabled());
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("content-1-search-result")));

    // The same term with another case finds nothing.
    ModalDialogCloser again([](QWidget* dialog) {
        QVERIFY(E2e::choose(dialog->findChild<QComboBox*>(QStringLiteral("m_searchChoiseCombo")),
                            QStringLiteral("Music piece")));
        auto* term = dialog->findChild<QLineEdit*>(QStringLiteral("m_searchTermEdit"));
        term->selectAll();
        QTest::keyClicks(term, QStringLiteral("TA"));
        E2e::click(dialog->findChild<QAbstractButton*>(QStringLiteral("m_executeButton")));
    });
    QVERIFY(E2e::trigger("m_actionSearch"));
    QTRY_COMPARE_WITH_TIMEOUT(findOnScreen<QLabel>("m_query_resultsLabel")->text(),
                              QStringLiteral("0 results"), QueryMs);
}

// Sources, the source's top level, artists, an artist's albums, an album's
// songs: each level below the sources opens with "..", each item shows its
// picture (tags or cover file), a song its details; ".." climbs back.
void E2eContentTest::browseEachLevelWithItsPicture()
{
    QVERIFY(E2e::openTab(3));
    E2e::click(browseButton());
    QTRY_COMPARE_WITH_TIMEOUT(findOnScreen<QLabel>("m_browse_resultsLabel")->text(),
                              QStringLiteral("1 results"), QueryMs);
    const QString source = viewTexts(browseView()).value(0);
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("content-2-browse-sources")));

    QVERIFY(browseInto(source, { "..", "Artists", "Albums", "Playlists", "Videos" }));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("content-3-browse-top")));

    QVERIFY(browseInto(QStringLiteral("Artists"), { "..", "Ada Tone", "Bo Hum" }));
    QVERIFY(activate(QStringLiteral("Bo Hum")));
    QVERIFY(near(shownColour(), CoverColour));
    QVERIFY(activate(QStringLiteral("Ada Tone")));
    QVERIFY(near(shownColour(), TaggedColour));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("content-4-browse-artists")));

    QVERIFY(browseInto(QStringLiteral("Ada Tone"), { "..", "First Light" }));
    QVERIFY(activate(QStringLiteral("First Light")));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("content-5-browse-albums")));

    QVERIFY(browseInto(QStringLiteral("First Light"), { "..", "Alpha Song", "Beta Song" }));
    QVERIFY(activate(QStringLiteral("Beta Song")));
    QVERIFY(near(shownColour(), TaggedColour));
    const QString details = findOnScreen<QTextEdit>("m_browse_metadataField")->toPlainText();
    for (const char* line : { "title: Beta Song", "artist: Ada Tone", "album: First Light",
                              "duration: 0:06", "play count: 0" })
        QVERIFY2(details.contains(QLatin1String(line)), qPrintable(details));
    QVERIFY2(details.contains(QStringLiteral("uri: file://"))
                 && details.contains(QStringLiteral("02%20Beta.ogg")),
             qPrintable(details));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("content-6-browse-songs")));

    // Back up to the artists, and into the other album by the albums list.
    QVERIFY(browseInto(QStringLiteral(".."), { "..", "First Light" }));
    QVERIFY(browseInto(QStringLiteral(".."), { "..", "Ada Tone", "Bo Hum" }));
    QVERIFY(browseInto(QStringLiteral(".."), { "..", "Artists", "Albums", "Playlists", "Videos" }));
    QVERIFY(browseInto(QStringLiteral("Albums"), { "..", "First Light", "Second Wave" }));
    QVERIFY(browseInto(QStringLiteral("Second Wave"), { "..", "Gamma Song", "Delta Song" }));
    QVERIFY(activate(QStringLiteral("Gamma Song")));
    QVERIFY(near(shownColour(), CoverColour));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("content-7-browse-cover-file")));
}

// Append with a song selected adds that song; with nothing selected, every
// song of the level (never the ".." row) in the level's order (the album's,
// by track).
void E2eContentTest::appendFromBrowse()
{
    QVERIFY(E2e::openTab(3));
    QCOMPARE(viewTexts(browseView()), (QStringList{ "..", "Gamma Song", "Delta Song" }));
    const QString name = QStringLiteral("From browsing");
    QVERIFY(E2e::createEmptyPlaylist(name));
    auto* playlists = findOnScreen<QComboBox>("m_browse_playlistCombo");
    QTRY_VERIFY_WITH_TIMEOUT(comboTexts(playlists).contains(name), QueryMs);
    QVERIFY(E2e::choose(playlists, name));
    UlvoPlaylist* playlist = E2e::playlistNamed(name);
    QVERIFY(playlist);

    QVERIFY(clickText(QStringLiteral("Gamma Song")));
    E2e::click(findOnScreen<QToolButton>("m_browse_addButton"));
    QTRY_COMPARE_WITH_TIMEOUT(E2e::playlistTitles(playlist), QStringList{ "Gamma Song" }, QueryMs);

    browseView()->setCurrentIndex(QModelIndex());
    browseView()->clearSelection();
    E2e::click(findOnScreen<QToolButton>("m_browse_addButton"));
    QTRY_COMPARE_WITH_TIMEOUT(E2e::playlistTitles(playlist),
                              (QStringList{ "Gamma Song", "Gamma Song", "Delta Song" }), QueryMs);
}

// "All songs" shown, a song current: an ulvo-index run in another process
// adds a song, a later one drops a song whose file went. The view follows
// each within moments, and the current song stays current.
void E2eContentTest::resultFollowsAnIndexRunInAnotherProcess()
{
    QVERIFY(E2e::openTab(4));
    auto* view = findOnScreen<QListView>("m_query_resultsView");
    QVERIFY(E2e::runQuery(QStringLiteral("All songs"), E2eSession::songTitlesSorted(), QueryMs));
    const int beta = viewTexts(view).indexOf(QStringLiteral("Beta Song"));
    QVERIFY(E2e::clickRow(view, beta));

    const QString added = m_session.folder() + QStringLiteral("/added");
    MediaFixtures media(added);
    QVERIFY2(media.audio(QStringLiteral("Aardvark.ogg"),
                         { QStringLiteral("Aardvark Song"), QStringLiteral("Ada Tone"),
                           QStringLiteral("First Light"), QString(), 3 },
                         1),
             qPrintable(media.lastError()));
    QString output;
    QVERIFY2(runIndexTool(m_session.storePath(), { added }, &output), qPrintable(output));
    const QStringList withNew{ "Aardvark Song", "Alpha Song", "Beta Song", "Delta Song",
                               "Gamma Song" };
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(view), withNew, QueryMs);
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("Beta Song"));
    QCOMPARE(findOnScreen<QLabel>("m_query_resultsLabel")->text(), QStringLiteral("5 results"));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("content-8-live-added")));

    const QString music = m_session.folder() + QStringLiteral("/music");
    QVERIFY(QFile::remove(music + QStringLiteral("/Second Wave/02 Delta.ogg")));
    QVERIFY2(runIndexTool(m_session.storePath(), { music }, &output), qPrintable(output));
    QTRY_COMPARE_WITH_TIMEOUT(
        viewTexts(view), (QStringList{ "Aardvark Song", "Alpha Song", "Beta Song", "Gamma Song" }),
        QueryMs);
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("Beta Song"));
    QCOMPARE(findOnScreen<QToolButton>("m_query_executeButton")->text(),
             QStringLiteral("Execute\nquery"));
    // A playlist holds what it was given.
    QCOMPARE(E2e::playlistTitles(E2e::playlistNamed(QStringLiteral("From browsing"))),
             (QStringList{ "Gamma Song", "Gamma Song", "Delta Song" }));
}

ULVO_TEST_MAIN(E2eContentTest)
#include "tst_e2e_content.moc"
