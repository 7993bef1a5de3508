// The program as a tester uses it for music: start-up with the real
// plug-ins, a query through to playback, extending a query, renderer errors
// and the volume, on a store indexed from generated media.

#include "E2eSession.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylist.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"
#include "UlvoSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

constexpr int StartMs = 60000; // plug-ins, GStreamer's registry, the store
constexpr int PlayMs = 30000;
constexpr int QueryMs = 30000;

// Each playlist has to turn up in all three boxes. The loops over this array pass the object name
// as the failure message too, so a failed wait tells which box lacked the entry.
const char* const PlaylistCombos[] = { "m_music_playlistCombo", "m_browse_playlistCombo",
                                       "m_query_playlistCombo" };

// Answers a renderer's property request.
class PropertyProbe : public QObject
{
    Q_OBJECT
public:
    // Holds an answer only once `answered` is true; before that it is an invalid QVariant or the
    // answer to an earlier request.
    QVariant value;
    // The volume case clears this before every request, so that an old answer is not taken for the
    // new one.
    bool answered = false;
public slots:
    // The name and parameter types have to agree with the SLOT() text in the volume case: that
    // text is matched at run time, so the compiler does not notice a mismatch.
    void property(QString name, QVariant newValue)
    {
        Q_UNUSED(name);
        value = newValue;
        answered = true;
    }
};

// The duration label holds two lines. For the lines "0:00 /" and "0:12" this gives "0:00 /", slash
// included, which is the form queryToPlayback() compares with after Stop.
QString positionLine(const QLabel* label)
{
    return label->text().section(QLatin1Char('\n'), 0, 0);
}

// Without a second line this is an empty string, which seconds() turns into -1, so a wait on the
// duration simply goes on polling.
QString durationLine(const QLabel* label)
{
    return label->text().section(QLatin1Char('\n'), 1, 1);
}

// Takes the first minutes:seconds pair in the line and ignores what surrounds it: "2:05 /" gives 2
// * 60 + 5 = 125. A line without such a pair gives -1, which cannot be confused with a real time.
int seconds(const QString& line)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+):(\\d\\d)"))
                                          .match(line);
    return m.hasMatch() ? m.captured(1).toInt() * 60 + m.captured(2).toInt() : -1;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and all of them share one running
// program. What a case leaves behind, such as playlists, block sizes and lines in the error log,
// is there for the next, so moving a case can change what the others find.
class E2ePlaybackTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void startUp();
    void queryToPlayback();
    void extendAndAppend();
    void badUrisFillTheErrorLog();
    void volumeDialogMovesTheRendererVolume();
    void otherTabs();
    // Deletes every playlist the earlier cases left, so it has to stay behind any case that needs
    // one of them.
    void firstPlaylistMadeFromAResultPlaysItsFirstSong();

private:
    // Runs a query that is expected to finish without a second click; queryToPlayback() goes
    // through the two-step fetch by itself.
    void runQuery(const QString& name, const QStringList& expected);

    E2eSession m_session;
    // Taken from the session after start-up and used for the screenshots. Closing goes through the
    // session, not through this pointer.
    UlvoMainWindow* m_window = nullptr;
};

// When a check fails here, Qt Test runs none of the cases, so they may rely on a prepared store
// and a window.
void E2ePlaybackTest::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
    // Start-up itself is the first case.
    QVERIFY2(m_session.startAndWait(StartMs, &error, false), qPrintable(error));
    m_window = m_session.window();
}

void E2ePlaybackTest::cleanupTestCase()
{
    QVERIFY(m_session.closeWindow());
}

// Start-up goes on after the window is there: renderer, source and playlists arrive in their own
// time, so each is polled for. Only what must already hold once an awaited condition is met is
// checked without a wait.
void E2ePlaybackTest::startUp()
{
    auto* renderers = findOnScreen<QComboBox>("m_music_rendererCombo");
    QTRY_VERIFY_WITH_TIMEOUT(comboTexts(renderers).contains(E2eSession::RendererName), StartMs);
    QTRY_COMPARE_WITH_TIMEOUT(renderers->currentText(), QString(E2eSession::RendererName), StartMs);
    QVERIFY(E2e::gstRenderer());
    // The entry's data carries the renderer's uuid, which ties the selected entry to the renderer
    // object itself and not just to a matching name.
    QCOMPARE(renderers->currentData().toString(), E2e::gstRenderer()->uuid());

    QTRY_VERIFY_WITH_TIMEOUT(
        UlvoRegistry::instance()->source(QLatin1String(E2eSession::SourceUuid)), StartMs);
    QTRY_VERIFY_WITH_TIMEOUT(findOnScreen<QToolButton>("m_query_executeButton")->isEnabled(),
                             StartMs);
    QVERIFY(findOnScreen<QToolButton>("m_query_extendButton")->isEnabled());

    for (const char* name : PlaylistCombos)
        QTRY_VERIFY2_WITH_TIMEOUT(
            comboTexts(findOnScreen<QComboBox>(name)).contains(E2eSession::StoredPlaylistName),
            name, StartMs);

    // "Select sources..." lists the media index as a source.
    QStringList boxes;
    // Set up before the action is triggered, so that it is in place when the dialog opens. The
    // lambda writes into `boxes` by reference, so `boxes` has to be declared first and outlive the
    // closer. It leaves through the cancel button, as the case only reads the list.
    ModalDialogCloser closer([&boxes](QWidget* dialog) {
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            boxes << box->text();
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_cancelButton")));
    });
    QVERIFY(E2e::trigger("m_actionSelectSources"));
    // `boxes` is read only after this wait, once the dialog has been handled.
    QTRY_COMPARE_WITH_TIMEOUT(closer.closedCount(), 1, 10000);
    const UlvoSource* source = UlvoRegistry::instance()->source(
        QLatin1String(E2eSession::SourceUuid));
    QVERIFY2(boxes.contains(source->name()), qPrintable(boxes.join(", ")));
}

// Starts from an idle query tab, picks the query, and waits first for the rows and then for the
// button to return to its idle text. The result label is compared last, when the count can no
// longer grow.
void E2ePlaybackTest::runQuery(const QString& name, const QStringList& expected)
{
    auto* execute = findOnScreen<QToolButton>("m_query_executeButton");
    auto* view = findOnScreen<QListView>("m_query_resultsView");
    QTRY_VERIFY_WITH_TIMEOUT(execute->isEnabled(), QueryMs);
    // One button serves several purposes, and its text tells which. A click while it reads
    // "Fetch\nrest" would continue the previous query instead of starting the chosen one.
    QTRY_COMPARE_WITH_TIMEOUT(execute->text(), QStringLiteral("Execute\nquery"), QueryMs);
    QVERIFY(E2e::choose(findOnScreen<QComboBox>("m_query_queryCombo"), name));
    E2e::click(execute);
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(view), expected, QueryMs);
    QTRY_COMPARE_WITH_TIMEOUT(execute->text(), QStringLiteral("Execute\nquery"), QueryMs);
    QCOMPARE(findOnScreen<QLabel>("m_query_resultsLabel")->text(),
             QStringLiteral("%1 results").arg(expected.size()));
}

void E2ePlaybackTest::queryToPlayback()
{
    QVERIFY(E2e::openTab(4));
    // Small blocks, so "All songs" stops after its first block.
    QVERIFY(E2e::trigger("m_actionQuery_properties"));
    // The dialog may not exist at the first poll, so the pointer is looked up again inside the
    // condition, and the && keeps a null one from being used. The "Play URI" and error log dialogs
    // below are awaited in the same way.
    QDialog* properties = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((properties = findOnScreen<QDialog>("QueryPropertiesDialog"))
                                 && properties->isVisible(),
                             10000);
    // A first block of 2 makes the query pause after two rows. That is why the view is expected to
    // hold titles.mid(0, 2), the label "2 results" and the button "Fetch\nrest" after the first
    // click.
    properties->findChild<QSpinBox*>(QStringLiteral("m_firstBlockSizeSpinBox"))->setValue(2);
    properties->findChild<QSpinBox*>(QStringLiteral("m_streamBlockSizeSpinBox"))->setValue(1);
    E2e::click(properties->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    QTRY_VERIFY_WITH_TIMEOUT(!properties->isVisible(), 10000);

    auto* execute = findOnScreen<QToolButton>("m_query_executeButton");
    auto* view = findOnScreen<QListView>("m_query_resultsView");
    QTRY_VERIFY_WITH_TIMEOUT(execute->isEnabled(), QueryMs);
    QVERIFY(
        E2e::choose(findOnScreen<QComboBox>("m_query_queryCombo"), QStringLiteral("All songs")));
    E2e::click(execute);
    const QStringList titles = E2eSession::songTitlesSorted();
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(view), titles.mid(0, 2), QueryMs);
    QTRY_COMPARE_WITH_TIMEOUT(execute->text(), QStringLiteral("Fetch\nrest"), QueryMs);
    QCOMPARE(findOnScreen<QLabel>("m_query_resultsLabel")->text(), QStringLiteral("2 results"));
    // The second click on the same button continues the paused query: the two rows stay and the
    // others follow, until the view holds the full sorted list.
    E2e::click(execute);
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(view), titles, QueryMs);
    QTRY_COMPARE_WITH_TIMEOUT(execute->text(), QStringLiteral("Execute\nquery"), QueryMs);
    QCOMPARE(findOnScreen<QLabel>("m_query_resultsLabel")->text(),
             QStringLiteral("%1 results").arg(titles.size()));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("tab-4-query")));

    // A playlist from the whole result, under the next default name.
    const QString name = QStringLiteral("pl%1").arg(UlvoRegistry::instance()->playlists().size()
                                                    + 1);
    // The expected name is worked out before this click, because the new playlist itself raises
    // the registry's count. With 1 playlist registered the name is "pl2"; counted afterwards it
    // would come out as "pl3".
    E2e::click(findOnScreen<QToolButton>("m_query_createPlaylistButton"));
    for (const char* combo : PlaylistCombos)
        QTRY_VERIFY2_WITH_TIMEOUT(comboTexts(findOnScreen<QComboBox>(combo)).contains(name), combo,
                                  QueryMs);
    QVERIFY(E2e::playlistNamed(name));

    QVERIFY(E2e::openTab(0));
    // Play acts on the current playlist, so the new one has to be chosen before the button is
    // clicked.
    QVERIFY(E2e::choose(findOnScreen<QComboBox>("m_music_playlistCombo"), name));
    auto* items = findOnScreen<QListView>("m_music_playlistView");
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(items), titles, QueryMs);

    auto* play = findOnScreen<QToolButton>("m_music_playButton");
    auto* label = findOnScreen<QLabel>("m_music_durationLabel");
    auto* metadata = findOnScreen<QTextEdit>("m_music_metadataField");
    E2e::click(play);
    // The button names what a click would do next, so "Pause" means that the program is playing
    // and "Play" that it is not.
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Pause"), PlayMs);
    QTRY_VERIFY_WITH_TIMEOUT(metadata->toPlainText().contains(titles.at(0)), PlayMs);
    QTRY_COMPARE_WITH_TIMEOUT(seconds(durationLine(label)), int(E2eSession::SongSeconds), PlayMs);
    // A position of at least one second shows that the playback advances; the title and the
    // duration alone could be shown for a song that stands still.
    QTRY_VERIFY_WITH_TIMEOUT(seconds(positionLine(label)) >= 1, PlayMs);
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("tab-0-music")));

    E2e::click(findOnScreen<QToolButton>("m_music_nextButton"));
    QTRY_VERIFY_WITH_TIMEOUT(metadata->toPlainText().contains(titles.at(1)), PlayMs);
    // The first title must be gone as well, which shows that the field was replaced and not added
    // to.
    QVERIFY2(!metadata->toPlainText().contains(titles.at(0)), qPrintable(metadata->toPlainText()));
    QCOMPARE(play->text(), QStringLiteral("Pause"));

    E2e::click(findOnScreen<QToolButton>("m_music_stopButton"));
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Play"), PlayMs);
    QTRY_COMPARE_WITH_TIMEOUT(positionLine(label), QStringLiteral("0:00 /"), PlayMs);
}

// Goes down one level for each extension: from the artist "Ada Tone" in row 0 to "First Light",
// and from there to its two songs. These then fill an empty playlist.
void E2ePlaybackTest::extendAndAppend()
{
    QVERIFY(E2e::openTab(4));
    auto* view = findOnScreen<QListView>("m_query_resultsView");
    runQuery(QStringLiteral("All artists"), { "Ada Tone", "Bo Hum" });

    QVERIFY(E2e::clickRow(view, 0));
    E2e::click(findOnScreen<QToolButton>("m_query_extendButton"));
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(view), QStringList{ "First Light" }, QueryMs);
    // The rows can be there before the button accepts another click, and a click on a disabled
    // button would start nothing.
    QTRY_VERIFY_WITH_TIMEOUT(findOnScreen<QToolButton>("m_query_extendButton")->isEnabled(),
                             QueryMs);

    QVERIFY(E2e::clickRow(view, 0));
    E2e::click(findOnScreen<QToolButton>("m_query_extendButton"));
    const QStringList album{ "Alpha Song", "Beta Song" };
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(view), album, QueryMs);
    QTRY_COMPARE_WITH_TIMEOUT(findOnScreen<QToolButton>("m_query_executeButton")->text(),
                              QStringLiteral("Execute\nquery"), QueryMs);

    const QString name = QStringLiteral("Extended");
    QVERIFY(E2e::createEmptyPlaylist(name));
    auto* combo = findOnScreen<QComboBox>("m_query_playlistCombo");
    QTRY_VERIFY_WITH_TIMEOUT(comboTexts(combo).contains(name), QueryMs);
    QVERIFY(E2e::playlistNamed(name));
    // The playlist has to be empty here, so that the titles compared at the end can only come from
    // the add button.
    QCOMPARE(E2e::playlistNamed(name)->size(), 0);
    QVERIFY(E2e::choose(combo, name));
    // The choice was made in the query tab's box; the music tab's box must follow it, since the
    // current playlist is common to both.
    QCOMPARE(findOnScreen<QComboBox>("m_music_playlistCombo")->currentText(), name);

    // Nothing selected in the result: every row goes in.
    view->clearSelection();
    // clearSelection() leaves the view's current index where it was, so that has to be reset
    // separately for no row to be marked at all.
    view->setCurrentIndex(QModelIndex());
    E2e::click(findOnScreen<QToolButton>("m_query_addButton"));
    QTRY_COMPARE_WITH_TIMEOUT(E2e::playlistTitles(E2e::playlistNamed(name)), album, QueryMs);
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(findOnScreen<QListView>("m_music_playlistView")), album,
                              QueryMs);
}

// Plays two different missing files, one in each round. The log keeps its lines when it is closed,
// so it must hold 1 line after the first round and 2 after the second.
void E2ePlaybackTest::badUrisFillTheErrorLog()
{
    // Asks for a number and for some text after it: "Code 3, Not found" matches, while "Code 3, "
    // does not, as \S needs a visible character.
    const QRegularExpression line(QStringLiteral("^Code \\d+, \\S.*$"));
    for (int n = 1; n <= 2; ++n) {
        QVERIFY(E2e::trigger("m_actionPlayUri"));
        QDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = findOnScreen<QDialog>("PlayUriDialog")) && dialog->isVisible(), 10000);
        const QString uri = QUrl::fromLocalFile(m_session.missingPath(n)).toString();
        QVERIFY(E2e::choose(dialog->findChild<QComboBox*>(), uri));
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_enterUriButton")));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("m_playlistView"));
        // Holds in the second round too, so the dialog does not bring back the entry of the first.
        QCOMPARE(list->count(), 1);
        QVERIFY(E2e::clickRow(list, 0));
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_playButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);

        QDialog* log = nullptr;
        // Given the longer playback limit, because the renderer has to try the file and report the
        // failure before the log opens.
        QTRY_VERIFY_WITH_TIMEOUT(
            (log = findOnScreen<QDialog>("RendererErrorLogDialog")) && log->isVisible(), PlayMs);
        auto* field = log->findChild<QTextEdit*>(QStringLiteral("m_errorLogField"));
        QTRY_COMPARE_WITH_TIMEOUT(field->toPlainText().split(QLatin1Char('\n')).size(), n, PlayMs);
        for (const QString& text : field->toPlainText().split(QLatin1Char('\n')))
            QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
        // The tester reads the log and closes it; the next error opens it again.
        E2e::click(log->findChild<QPushButton*>(QStringLiteral("m_okButton")));
        // The log must be gone before the next round, or that round's wait would be met by this
        // still open dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!log->isVisible(), 10000);
    }
}

void E2ePlaybackTest::volumeDialogMovesTheRendererVolume()
{
    UlvoRenderer* renderer = E2e::gstRenderer();
    QVERIFY(renderer);
    // Stays at -1 unless the lambda below has run, which the check after the dialog relies on.
    int chosen = -1;
    // The direction is chosen anew before each of the three clicks. With a maximum of 100, a
    // slider at 60 goes down, and one at 50 goes up because 50 is not above 100 / 2.
    ModalDialogCloser closer([&chosen](QWidget* dialog) {
        auto* slider = dialog->findChild<QSlider*>(QStringLiteral("m_volumeSlider"));
        auto* down = dialog->findChild<QPushButton*>(QStringLiteral("m_downButton"));
        auto* up = dialog->findChild<QPushButton*>(QStringLiteral("m_upButton"));
        // Whatever it starts at, the volume moves away from both ends.
        for (int i = 0; i < 3; ++i)
            E2e::click(slider->value() > slider->maximum() / 2 ? down : up);
        // Read while the dialog is still open, after the last click; this is the value the
        // renderer has to report.
        chosen = slider->value();
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_doneButton")));
    });
    QVERIFY(E2e::trigger("m_actionVolume"));
    QTRY_COMPARE_WITH_TIMEOUT(closer.closedCount(), 1, 10000);
    QVERIFY(chosen >= 0);

    PropertyProbe probe;
    // Each poll clears the flag, sends a new request, waits up to 5 seconds for the answer and
    // compares it. Asking only once would not do, as the renderer may still report the old volume
    // at first. The outer parentheses keep the macro from splitting the expression at its commas.
    QTRY_VERIFY_WITH_TIMEOUT((
        probe.answered = false,
        renderer->requestRendererProperty(QStringLiteral("volume"), &probe,
                                          SLOT(property(QString, QVariant))),
                                          QTest::qWaitFor([&probe] { return probe.answered; }, 5000)
                                              && probe.value.toInt() == chosen),
        PlayMs);
}

void E2ePlaybackTest::otherTabs()
{
    QVERIFY(E2e::openTab(2));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("tab-2-images")));
    QVERIFY(E2e::openTab(3));
    // Browsing an empty view lists the sources: the tracker source alone.
    E2e::click(findOnScreen<QToolButton>("m_browse_executeButton"));
    // The label puts the bare count before "results", so a single row also reads "1 results".
    QTRY_COMPARE_WITH_TIMEOUT(findOnScreen<QLabel>("m_browse_resultsLabel")->text(),
                              QStringLiteral("1 results"), QueryMs);
    // The button returns to "Browse" when the listing is finished, so the screenshot shows a
    // settled tab.
    QTRY_COMPARE_WITH_TIMEOUT(findOnScreen<QToolButton>("m_browse_executeButton")->text(),
                              QStringLiteral("Browse"), QueryMs);
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("tab-3-browse")));
}

// With no playlist left, the one made from a result becomes current at once
// and reaches the renderer before it has told anyone that it filled; the
// renderer must not take that filling for a move of its current item.
void E2ePlaybackTest::firstPlaylistMadeFromAResultPlaysItsFirstSong()
{
    QVERIFY(E2e::openTab(0));
    auto* playlists = findOnScreen<QComboBox>("m_music_playlistCombo");
    // The count is taken before each deletion and must fall by exactly one before the next, so
    // every trigger meets a settled box. The loop ends with no playlist left, the state this case
    // depends on.
    while (playlists->count() > 0) {
        const int before = playlists->count();
        QVERIFY(E2e::trigger("m_actionDelete"));
        QTRY_COMPARE_WITH_TIMEOUT(playlists->count(), before - 1, QueryMs);
    }

    QVERIFY(E2e::openTab(4));
    auto* execute = findOnScreen<QToolButton>("m_query_executeButton");
    auto* results = findOnScreen<QListView>("m_query_resultsView");
    const QStringList titles = E2eSession::songTitlesSorted();
    QTRY_COMPARE_WITH_TIMEOUT(execute->text(), QStringLiteral("Execute\nquery"), QueryMs);
    QVERIFY(
        E2e::choose(findOnScreen<QComboBox>("m_query_queryCombo"), QStringLiteral("All songs")));
    E2e::click(execute);
    // The block sizes may leave the rest to fetch.
    QTRY_VERIFY_WITH_TIMEOUT(execute->text() != QStringLiteral("Cancel"), QueryMs);
    // With the first block of 2 set in queryToPlayback() the rest has to be fetched here; with
    // larger blocks the result may be complete already.
    if (execute->text() == QStringLiteral("Fetch\nrest"))
        E2e::click(execute);
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(results), titles, QueryMs);
    QTRY_COMPARE_WITH_TIMEOUT(execute->text(), QStringLiteral("Execute\nquery"), QueryMs);

    // Created just before the playlist is made, so that it catches what the click sets off and not
    // the playback of earlier cases.
    LogCapture log;
    E2e::click(findOnScreen<QToolButton>("m_query_createPlaylistButton"));
    QTRY_COMPARE_WITH_TIMEOUT(playlists->count(), 1, QueryMs);
    // Its coalesced contents change has come and gone.
    QTRY_VERIFY_WITH_TIMEOUT(
        log.contains(QStringLiteral("UlvoPlaylistController::playlistContentsChanged")), QueryMs);
    const QString mediaLine = QStringLiteral("UlvoRendererController::rendererMediaChanged");
    // That a line is missing proves something only once the filling has been announced, which is
    // why the wait above comes first. A media change at this point would mean that the renderer
    // took the filling for a move.
    QVERIFY2(!log.contains(mediaLine), qPrintable(log.texts().join(QLatin1Char('\n'))));

    QVERIFY(E2e::openTab(0));
    auto* play = findOnScreen<QToolButton>("m_music_playButton");
    E2e::click(play);
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Pause"), PlayMs);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(mediaLine), PlayMs);
    // The first media change after Play decides: "index 0" is the first song, while a line ending
    // in "index 1" would show that the current item had moved on before playback.
    const QString first = log.texts().at(log.indexOf(mediaLine));
    QVERIFY2(first.endsWith(QLatin1String("index 0")), qPrintable(first));
    QTRY_VERIFY_WITH_TIMEOUT(
        findOnScreen<QTextEdit>("m_music_metadataField")->toPlainText().contains(titles.at(0)),
        PlayMs);
    // The view has to mark the same row that the renderer plays.
    QCOMPARE(findOnScreen<QListView>("m_music_playlistView")->currentIndex().row(), 0);
    E2e::click(findOnScreen<QToolButton>("m_music_stopButton"));
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Play"), PlayMs);
}

ULVO_TEST_MAIN(E2ePlaybackTest)
#include "tst_e2e_playback.moc"
