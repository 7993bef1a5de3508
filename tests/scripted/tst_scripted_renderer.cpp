// The scripted renderer driven by short scripts (times of tens of
// milliseconds; every wait is for an event, with a limit only a hang
// reaches): what it does on its own with a playlist, what script lines
// change, and how it comes and goes in the registry.

#include "FakePlaylist.h"
#include "LogCapture.h"
#include "ScriptedFixture.h"
#include "TestEnvironment.h"
#include "UlvoRegistry.h"
#include "UlvoScriptedRenderer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Milliseconds. The scripts take a few hundred of them and the longest playlist about two seconds,
// so there is ample room on a slow machine.
constexpr int WaitMs = 10000;
// The leading "1" is what Qt's SLOT() macro puts before a signature. Written out like this, the
// text must match the slot in normalised form, without spaces or const references.
const char* const ProbeStatus = "1status(QString,uint,int,QString)";
const char* const ProbePosition = "1position(uint)";
const char* const ProbeProperty = "1property(QString,QVariant)";

// The state is the first argument of stateChanged; as plain ints, a whole history can be compared
// with one list.
QList<int> states(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << args.first().toInt();
    return out;
}

// Gives playlist indexes, not places in the play order; playsInThePlayOrder() relies on the
// difference.
QList<int> indexes(const QSignalSpy& mediaSpy)
{
    QList<int> out;
    for (const QList<QVariant>& args : mediaSpy)
        out << args.first().toInt();
    return out;
}

// The metadata reported, as "key=value".
QStringList metadata(const QSignalSpy& spy)
{
    QStringList out;
    // A value arrives as a list, of which only the first entry is kept; an empty list gives "key="
    // with nothing after it.
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString() + QLatin1Char('=')
                + args.at(1).value<QList<QVariant>>().value(0).toString();
    return out;
}

} // namespace

// Each test starts a script through the fixture, gives the renderer commands and records its
// signals with spies. A command returns at once whether it was taken, while its reports come later
// from the event loop. Tests therefore set up their spies before the command, often check that
// nothing has come yet, and then wait.
class TestScriptedRenderer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void playsThePlaylistToTheEnd();
    void followsTheTransportCommands();
    void playsInThePlayOrder();
    void keepsItsPosition();
    void answersEveryPropertySet();
    void runsTheLinesOfACommand();
    void aLaterCommandEndsWhatTheLinesStillHadToDo();
    void refusesWhatTheScriptRefuses();
    void answersWhenTheScriptSays();
    void reportsProgressBeforeItGoesOn();
    void comesAndGoesAsScripted();
    void announcedTwiceIsListedOnce();

private:
    // Null when the script has mistakes, which are then logged, so a test verifies the pointer
    // before it goes on.
    UlvoScriptedRenderer* start(const QString& script);
    // start(), with a playlist of one item of no known length assigned.
    UlvoScriptedRenderer* startWithOneItem(const QString& script);

    // Runs the script and hands out its renderer; a new one for each test, so scripted times start
    // afresh.
    std::unique_ptr<ScriptedFixture> m_fixture;
    // Set only by startWithOneItem(), and kept here because the playlist has to live on after that
    // function returns.
    std::unique_ptr<FakePlaylist> m_oneItem;
    std::unique_ptr<LogCapture> m_log;
};

void TestScriptedRenderer::init()
{
    // The spies on playlistChanged need the pointer type registered to record it as a QVariant.
    // Registering it again before each test does no harm.
    qRegisterMetaType<UlvoPlaylist*>("UlvoPlaylist*");
    m_log.reset(new LogCapture);
    m_fixture.reset(new ScriptedFixture);
}

void TestScriptedRenderer::cleanup()
{
    // The fixture goes first: its renderers have to be out of the registry before the check below,
    // and the one-item playlist is freed only after them.
    m_fixture.reset();
    m_oneItem.reset();
    QVERIFY(UlvoRegistry::instance()->renderers().isEmpty());
    ULVO_VERIFY_NO_CONNECT_WARNINGS(*m_log);
    m_log.reset();
}

UlvoScriptedRenderer* TestScriptedRenderer::start(const QString& script)
{
    QString mistakes;
    if (!m_fixture->start(script, &mistakes)) {
        // noquote() prints the mistakes as they are, without escaped line breaks and quotes.
        qWarning().noquote() << mistakes;
        return nullptr;
    }
    return m_fixture->renderer();
}

UlvoScriptedRenderer* TestScriptedRenderer::startWithOneItem(const QString& script)
{
    UlvoScriptedRenderer* renderer = start(script);
    m_oneItem.reset(new FakePlaylist(QStringLiteral("one"), QStringLiteral("One item")));
    m_oneItem->appendItem(QStringLiteral("One"));
    // A refused playlist also gives null, so one check in the test covers both the script and the
    // assignment.
    if (renderer && !renderer->assignPlaylist(m_oneItem.get()))
        return nullptr;
    return renderer;
}

void TestScriptedRenderer::playsThePlaylistToTheEnd()
{
    UlvoScriptedRenderer* renderer = start(QStringLiteral("renderer \"Plain\"\n"));
    QVERIFY(renderer);
    FakePlaylist playlist(QStringLiteral("list"), QStringLiteral("List"));
    // One second each, so the list reaches its end by itself in about two seconds. Repeat is off
    // because a repeating list would not stop and complete.
    playlist.appendItem(QStringLiteral("One"), QUrl(QStringLiteral("file:///music/one.ogg")), 1);
    playlist.appendItem(QStringLiteral("Two"), QUrl(QStringLiteral("file:///music/two.ogg")), 1);
    playlist.setRepeatMode(UlvoPlaylist::RepeatOff);
    // Connected before the playlist is assigned, or the first reports could be missed.
    QSignalSpy stateSpy(renderer, &UlvoRenderer::stateChanged);
    QSignalSpy mediaSpy(renderer, &UlvoRenderer::mediaChanged);
    QSignalSpy metadataSpy(renderer, &UlvoRenderer::metadataChanged);
    QSignalSpy completedSpy(renderer, &UlvoRenderer::playbackCompleted);
    QSignalSpy playlistSpy(renderer, &UlvoRenderer::playlistChanged);

    QVERIFY(renderer->assignPlaylist(&playlist));
    QVERIFY(renderer->play());
    // Nothing is reported inside a command.
    QCOMPARE(stateSpy.count() + mediaSpy.count() + metadataSpy.count() + playlistSpy.count(), 0);
    // The checks that follow do not wait: by the time Playing is reported, the playlist, the item
    // and its metadata must have been reported already.
    QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), QList<int>{ UlvoRenderer::Playing }, WaitMs);
    QCOMPARE(playlistSpy.count(), 1);
    QCOMPARE(indexes(mediaSpy), QList<int>{ 0 });
    QCOMPARE(mediaSpy.first().at(1).value<UlvoContent>().title(), QStringLiteral("One"));
    QCOMPARE(metadata(metadataSpy),
             (QStringList{ "title=One", "uri=file:///music/one.ogg", "duration=1" }));

    // Each item plays as long as it lasts; the list ends, then completes,
    // the completion in a turn of its own after the Stopped report.
    int completionsAtStop = -1;
    connect(renderer, &UlvoRenderer::stateChanged, this, [&](UlvoRenderer::State state) {
        if (state == UlvoRenderer::Stopped)
            completionsAtStop = completedSpy.count();
    });
    // wait() counts only a signal given after the call. That holds here, as nearly two seconds of
    // playing are still ahead.
    QVERIFY(completedSpy.wait(WaitMs));
    QCOMPARE(completionsAtStop, 0);
    QCOMPARE(indexes(mediaSpy), (QList<int>{ 0, 1 }));
    QCOMPARE(states(stateSpy), (QList<int>{ UlvoRenderer::Playing, UlvoRenderer::Stopped }));
    // The next play starts from the first item again.
    AnswerProbe probe;
    // The answer carries the playlist's id, the index, the state and the item's uuid. After the
    // end the index is back at 0, although item 1 played last.
    QVERIFY(renderer->requestStatus(&probe, ProbeStatus));
    QTRY_COMPARE_WITH_TIMEOUT(probe.answers.size(), 1, WaitMs);
    QCOMPARE(
        probe.answers.first(),
        (QVariantList{ "list", 0u, int(UlvoRenderer::Stopped), playlist.mediaInfo(0).uuid() }));
}

void TestScriptedRenderer::followsTheTransportCommands()
{
    UlvoScriptedRenderer* renderer = start(QStringLiteral("renderer \"Plain\"\n"));
    QVERIFY(renderer);
    FakePlaylist playlist(QStringLiteral("list"), QStringLiteral("List"));
    // No lengths are given, so the moves below come from the commands and not from items running
    // out.
    playlist.appendItems({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    playlist.setRepeatMode(UlvoPlaylist::RepeatOff);
    QSignalSpy stateSpy(renderer, &UlvoRenderer::stateChanged);
    QSignalSpy mediaSpy(renderer, &UlvoRenderer::mediaChanged);

    QSignalSpy errorSpy(renderer, &UlvoRenderer::error);
    QVERIFY(!renderer->play()); // no playlist yet: an error, later
    QCOMPARE(errorSpy.count(), 0);
    QVERIFY(errorSpy.wait(WaitMs));
    QCOMPARE(errorSpy.first().first().value<UlvoError>().code(),
             int(UlvoError::NoPlaylistAssigned));

    QVERIFY(renderer->assignPlaylist(&playlist));
    QVERIFY(renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(stateSpy.count(), 1, WaitMs);
    // Looks only at the latest report. Each step waits for its own, because commands given without
    // a turn of the event loop between them are reported as one.
    const auto reaches = [&mediaSpy](int index) {
        return QTest::qWaitFor(
            [&]() { return indexes(mediaSpy).value(mediaSpy.count() - 1) == index; }, WaitMs);
    };
    QVERIFY(renderer->next());
    QVERIFY(reaches(1));
    QVERIFY(renderer->previous());
    QVERIFY(reaches(0));
    QVERIFY(renderer->goToIndex(2));
    // Valid indexes are 0 to 2. The refused call must not disturb the move to 2 that is still to
    // be reported.
    QVERIFY(!renderer->goToIndex(3));
    QVERIFY(reaches(2));
    QVERIFY(!renderer->next()); // the last item, repeat off
    // The same next() that was just refused now wraps from 2 to 0, so the repeat mode is looked up
    // when the command is given.
    playlist.setRepeatMode(UlvoPlaylist::RepeatAll);
    QVERIFY(renderer->next());
    QVERIFY(reaches(0));
    // Commands given in one go report the item they end on, once.
    QVERIFY(renderer->next());
    QVERIFY(renderer->next());
    QVERIFY(reaches(2));
    // The moves are 0, next 1, previous 0, goToIndex 2, wrapped 0, then two next() calls in one
    // go. Those pass through 1 but report only 2.
    QCOMPARE(indexes(mediaSpy), (QList<int>{ 0, 1, 0, 2, 0, 2 }));

    QVERIFY(renderer->pause());
    // The reported state changes with the report and not with the command, so it has to be waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(renderer->reportedState(), UlvoRenderer::Paused, WaitMs);
    QVERIFY(renderer->resume());
    QTRY_COMPARE_WITH_TIMEOUT(renderer->reportedState(), UlvoRenderer::Playing, WaitMs);
    QVERIFY(renderer->stop());
    QTRY_COMPARE_WITH_TIMEOUT(renderer->reportedState(), UlvoRenderer::Stopped, WaitMs);
    // With playback stopped there is nothing to pause or to resume, and both are refused.
    QVERIFY(!renderer->pause());
    QVERIFY(!renderer->resume());

    // The same playlist again changes nothing; another one is reported.
    QSignalSpy playlistSpy(renderer, &UlvoRenderer::playlistChanged);
    QVERIFY(renderer->assignPlaylist(&playlist));
    FakePlaylist other(QStringLiteral("other"), QStringLiteral("Other"));
    QVERIFY(renderer->assignPlaylist(&other));
    // Two assignments but one signal: the repeated playlist is silent, so the one report must
    // carry the other playlist.
    QTRY_COMPARE_WITH_TIMEOUT(playlistSpy.count(), 1, WaitMs);
    QCOMPARE(playlistSpy.first().first().value<UlvoPlaylist*>(), &other);
}

void TestScriptedRenderer::playsInThePlayOrder()
{
    UlvoScriptedRenderer* renderer = start(QStringLiteral("renderer \"Plain\"\n"));
    QVERIFY(renderer);
    // Shuffled, it plays last item first.
    FakePlaylist playlist(FakePlaylist::Orders::Played, QStringLiteral("List"));
    // The play order is now 2, 1, 0, while the indexes reported and given to goToIndex() remain
    // those of the list.
    playlist.setShuffled(true);
    playlist.appendItems({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    playlist.setRepeatMode(UlvoPlaylist::RepeatOff);
    QSignalSpy mediaSpy(renderer, &UlvoRenderer::mediaChanged);
    QVERIFY(renderer->assignPlaylist(&playlist));
    QVERIFY(renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(indexes(mediaSpy), QList<int>{ 2 }, WaitMs);
    QVERIFY(renderer->next());
    QTRY_COMPARE_WITH_TIMEOUT(indexes(mediaSpy), (QList<int>{ 2, 1 }), WaitMs);
    QVERIFY(renderer->previous());
    QTRY_COMPARE_WITH_TIMEOUT(indexes(mediaSpy), (QList<int>{ 2, 1, 2 }), WaitMs);
    // Index 0 is the first item of the list but the last of the play order, which is why next() is
    // refused from here.
    QVERIFY(renderer->goToIndex(0));
    QTRY_COMPARE_WITH_TIMEOUT(indexes(mediaSpy), (QList<int>{ 2, 1, 2, 0 }), WaitMs);
    QVERIFY(!renderer->next()); // the last of the play order
}

void TestScriptedRenderer::keepsItsPosition()
{
    UlvoScriptedRenderer* renderer = start(QStringLiteral("renderer \"Plain\"\n"));
    QVERIFY(renderer);
    FakePlaylist playlist(QStringLiteral("list"), QStringLiteral("List"));
    // Ten minutes long, so the item cannot end during the test and a seek to 100 stays inside it.
    playlist.appendItem(QStringLiteral("Long"), QUrl(QStringLiteral("file:///long.ogg")), 600);
    QVERIFY(renderer->assignPlaylist(&playlist));
    QVERIFY(!renderer->seek(10, UlvoRenderer::SeekAbsolute)); // stopped
    QVERIFY(renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(renderer->reportedState(), UlvoRenderer::Playing, WaitMs);

    QVERIFY(renderer->seek(100, UlvoRenderer::SeekAbsolute));
    // At least 100 and not exactly, since the clock runs on while playing. The new position shows
    // at once, without a turn of the event loop.
    QVERIFY(renderer->positionSeconds() >= 100);
    QVERIFY(renderer->seek(-50, UlvoRenderer::SeekRelative));
    // Counted from the current position: 100 or a little more, less 50, leaves at least 50 and
    // well under 100.
    QVERIFY(renderer->positionSeconds() >= 50 && renderer->positionSeconds() < 100);
    // The position is already past 40 here, so this goes back to 40 and pauses there.
    QVERIFY(renderer->pauseAt(40));
    QTRY_COMPARE_WITH_TIMEOUT(renderer->reportedState(), UlvoRenderer::Paused, WaitMs);
    AnswerProbe probe;
    QVERIFY(renderer->requestPosition(&probe, ProbePosition));
    QTRY_COMPARE_WITH_TIMEOUT(probe.answers.size(), 1, WaitMs);
    // An exact value can be expected because the position stands still while paused.
    QCOMPARE(probe.answers.first(), QVariantList{ 40u });
    QVERIFY(renderer->stop());
    // Back to zero as soon as stop() returns, before Stopped is reported.
    QCOMPARE(renderer->positionSeconds(), 0u);
}

void TestScriptedRenderer::answersEveryPropertySet()
{
    // The property lines give the starting values. They also make a name known that the renderer
    // would not have by itself, such as "equaliser".
    UlvoScriptedRenderer* renderer = start(QStringLiteral(
        "renderer \"Plain\"\n  property volume 30\n  property equaliser \"flat\"\n"));
    QVERIFY(renderer);
    AnswerProbe probe;
    QVERIFY(renderer->requestRendererProperty(QStringLiteral("volume"), &probe, ProbeProperty));
    QVERIFY(renderer->requestRendererProperty(QStringLiteral("equaliser"), &probe, ProbeProperty));
    // Nothing is answered inside the request; the answers come later, in the order of the
    // requests.
    QVERIFY(probe.answers.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(probe.answers.size(), 2, WaitMs);
    QCOMPARE(probe.answers.at(0), (QVariantList{ "volume", 30u }));
    QCOMPARE(probe.answers.at(1), (QVariantList{ "equaliser", "flat" }));

    QSignalSpy propertySpy(renderer, &UlvoRenderer::ulvoPropertyChanged);
    // Taken although it is too high: the report below carries 99, the value the 120 was limited
    // to.
    QVERIFY(renderer->setRendererProperty(QStringLiteral("volume"), 120));
    QVERIFY(renderer->setRendererProperty(QStringLiteral("current-frame-on-pause"), false));
    QVERIFY(renderer->setRendererProperty(QStringLiteral("render-rectangle"),
                                          QStringLiteral("1,2,3,4")));
    // Three ways to be refused: an unknown name, a negative colour key and a speed of zero. None
    // of them adds a report, so three are expected for the six calls.
    QVERIFY(!renderer->setRendererProperty(QStringLiteral("no-such-thing"), 1));
    QVERIFY(!renderer->setRendererProperty(QStringLiteral("colorkey"), -1));
    QVERIFY(!renderer->setRendererProperty(QStringLiteral("playback-speed"), 0.0));
    QCOMPARE(propertySpy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(propertySpy.count(), 3, WaitMs);
    QCOMPARE(propertySpy.at(0), (QVariantList{ "volume", QVariant(99u) }));
    QCOMPARE(propertySpy.at(1), (QVariantList{ "current-frame-on-pause", false }));
    QCOMPARE(propertySpy.at(2), (QVariantList{ "render-rectangle", "1,2,3,4" }));
    QVERIFY(
        !renderer->requestRendererProperty(QStringLiteral("no-such-thing"), &probe, ProbeProperty));
}

void TestScriptedRenderer::runsTheLinesOfACommand()
{
    // Two lines answer the same command and both run. Counted from play(), Transitioning comes at
    // once, Playing and the artist after 50 ms and the error after 100 ms. The "at" line belongs
    // to no command; its 20 ms run from the start of the script.
    UlvoScriptedRenderer* renderer = startWithOneItem(QStringLiteral(
        "renderer \"Slow start\"\n"
        "  on play: state Transitioning; after 50ms: state Playing; metadata artist \"Ada\"\n"
        "  on play: after 100ms: error 4 \"decoder gave up\"\n"
        "  at 20ms: policy-override on\n"));
    QVERIFY(renderer);
    QSignalSpy stateSpy(renderer, &UlvoRenderer::stateChanged);
    QSignalSpy metadataSpy(renderer, &UlvoRenderer::metadataChanged);
    QSignalSpy errorSpy(renderer, &UlvoRenderer::error);
    QSignalSpy propertySpy(renderer, &UlvoRenderer::ulvoPropertyChanged);

    QVERIFY(propertySpy.wait(WaitMs));
    QCOMPARE(propertySpy.first(),
             (QVariantList{ UlvoRenderer::ULVO_RENDERER_PROPERTY_POLICY_OVERRIDE, true }));
    // Checked separately because comparing QVariants may convert between types, so a number could
    // pass for true.
    QCOMPARE(propertySpy.first().at(1).userType(), int(QMetaType::Bool));

    QVERIFY(renderer->play());
    // The error is the last thing the two lines do, so once it is here the states and the metadata
    // can be compared without waiting.
    QVERIFY(errorSpy.wait(WaitMs));
    // The script's states take the place of the command's own report.
    QCOMPARE(states(stateSpy), (QList<int>{ UlvoRenderer::Transitioning, UlvoRenderer::Playing }));
    QVERIFY(metadata(metadataSpy).contains(QStringLiteral("artist=Ada")));
    const UlvoError error = errorSpy.first().first().value<UlvoError>();
    // The script writes the error as a plain number; its 4 arrives as this code.
    QCOMPARE(error.code(), int(UlvoError::DecodeError));
    QCOMPARE(error.message(), QStringLiteral("decoder gave up"));
    QVERIFY(m_log->contains(QStringLiteral("UlvoScripted: Slow start runs line 2 (on play)")));
}

void TestScriptedRenderer::aLaterCommandEndsWhatTheLinesStillHadToDo()
{
    // Playing is due 150 ms after play(), but stop() comes as soon as Transitioning is reported.
    // The "done" mark follows 300 ms after stop(), well past the time when Playing would have
    // shown had it not been dropped.
    UlvoScriptedRenderer* renderer = startWithOneItem(
        QStringLiteral("renderer \"Slow start\"\n"
                       "  on play: state Transitioning; after 150ms: state Playing\n"
                       "  on stop: after 300ms: metadata done yes\n"));
    QVERIFY(renderer);
    QSignalSpy stateSpy(renderer, &UlvoRenderer::stateChanged);
    QSignalSpy metadataSpy(renderer, &UlvoRenderer::metadataChanged);
    QVERIFY(renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(stateSpy.count(), 1, WaitMs);
    QVERIFY(renderer->stop());
    QTRY_VERIFY_WITH_TIMEOUT(metadata(metadataSpy).contains(QStringLiteral("done=yes")), WaitMs);
    // The stop line sets no state of its own, so Stopped is the command's usual report.
    QCOMPARE(states(stateSpy), (QList<int>{ UlvoRenderer::Transitioning, UlvoRenderer::Stopped }));
}

void TestScriptedRenderer::refusesWhatTheScriptRefuses()
{
    UlvoScriptedRenderer* renderer = startWithOneItem(
        QStringLiteral("renderer \"Held\"\n"
                       "  on pause: refuse; error 13 \"held by a policy\"\n"
                       "  on set volume: refuse\n"));
    QVERIFY(renderer);
    QVERIFY(renderer->play());
    // pause() is refused on a stopped renderer anyway, so it has to be playing for the refusal to
    // be the script's doing.
    QTRY_COMPARE_WITH_TIMEOUT(renderer->reportedState(), UlvoRenderer::Playing, WaitMs);
    QSignalSpy errorSpy(renderer, &UlvoRenderer::error);
    QVERIFY(!renderer->pause());
    // The refusal is returned at once, while the scripted error comes later like any other report.
    QCOMPARE(errorSpy.count(), 0);
    QVERIFY(errorSpy.wait(WaitMs));
    // The 13 in the script arrives as this code.
    QCOMPARE(errorSpy.first().first().value<UlvoError>().code(), int(UlvoError::NotSupported));
    QCOMPARE(renderer->reportedState(), UlvoRenderer::Playing);
    QVERIFY(m_log->contains(QStringLiteral("UlvoScripted: Held refuses pause")));

    QVERIFY(!renderer->setRendererProperty(QStringLiteral("volume"), 10));
    AnswerProbe probe;
    QVERIFY(renderer->requestRendererProperty(QStringLiteral("volume"), &probe, ProbeProperty));
    QTRY_COMPARE_WITH_TIMEOUT(probe.answers.size(), 1, WaitMs);
    // The refused 10 was not stored: the answer is 50, the volume of a renderer whose script has
    // no property line for it.
    QCOMPARE(probe.answers.first(), (QVariantList{ "volume", 50u }));
}

void TestScriptedRenderer::answersWhenTheScriptSays()
{
    UlvoScriptedRenderer* renderer = start(QStringLiteral(
        "renderer \"Slow\"\n"
        "  on set volume: answer after 100ms\n"
        "  on request position: answer after 50ms\n"
        "  on request status: answer never\n"
        "  on request volume: after 20ms: answer; after 200ms: metadata done yes\n"));
    QVERIFY(renderer);
    QSignalSpy propertySpy(renderer, &UlvoRenderer::ulvoPropertyChanged);
    QSignalSpy metadataSpy(renderer, &UlvoRenderer::metadataChanged);
    AnswerProbe probe;
    // Held by pointer so that it can be deleted while its answer is still outstanding.
    auto gone = std::make_unique<AnswerProbe>();

    QVERIFY(renderer->setRendererProperty(QStringLiteral("volume"), 20));
    QVERIFY(renderer->requestStatus(&probe, ProbeStatus));
    QVERIFY(renderer->requestPosition(&probe, ProbePosition));
    // An answer for a receiver deleted meanwhile goes nowhere.
    QVERIFY(renderer->requestPosition(gone.get(), ProbePosition));
    gone.reset();
    // The volume report is due after 100 ms and the position answers after 50 ms, so by now the
    // position has been answered. It is 0 because nothing is playing.
    QVERIFY(propertySpy.wait(WaitMs));
    QCOMPARE(propertySpy.first(), (QVariantList{ "volume", QVariant(20u) }));
    QCOMPARE(probe.answers, (QList<QVariantList>{ { 0u } }));

    QVERIFY(renderer->requestRendererProperty(QStringLiteral("volume"), &probe, ProbeProperty));
    // The metadata step stands after the answer on the same line. Waiting for it leaves time for a
    // second, wrong answer to show up.
    QTRY_VERIFY_WITH_TIMEOUT(metadata(metadataSpy).contains(QStringLiteral("done=yes")), WaitMs);
    // The status is never answered, the volume once.
    QCOMPARE(probe.answers, (QList<QVariantList>{ { 0u }, { "volume", 20u } }));
}

void TestScriptedRenderer::reportsProgressBeforeItGoesOn()
{
    // The steps of a line run one after another: buffering takes its 100 ms, then scanning its 200
    // ms, and only then does the state change.
    UlvoScriptedRenderer* renderer = startWithOneItem(
        QStringLiteral("renderer \"Stream\"\n"
                       "  on play: buffering 0.2 0.6 1.0 over 100ms; scanning 0..100 over 200ms; "
                       "state Playing\n"));
    QVERIFY(renderer);
    QSignalSpy bufferingSpy(renderer, &UlvoRenderer::bufferingInfo);
    QSignalSpy scanningSpy(renderer, &UlvoRenderer::scanningInfo);
    // The scans counted at the moment of Playing; -1 would mean that Playing was never reported.
    int scansAtPlaying = -1;
    connect(renderer, &UlvoRenderer::stateChanged, this, [&](UlvoRenderer::State state) {
        if (state == UlvoRenderer::Playing)
            scansAtPlaying = scanningSpy.count();
    });
    QVERIFY(renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(renderer->reportedState(), UlvoRenderer::Playing, WaitMs);
    // All three scanning reports had come before Playing, so the state did not overtake the
    // progress.
    QCOMPARE(scansAtPlaying, 3);
    QList<float> buffering;
    for (const QList<QVariant>& args : bufferingSpy)
        buffering << args.first().toFloat();
    QCOMPARE(buffering, (QList<float>{ 0.2f, 0.6f, 1.0f }));
    QCOMPARE(scanningSpy.first().first().toFloat(), 0.0f);
    // The script gives a percentage and the signal a fraction: the range 0..100 is reported as 0,
    // 0.5 and 1.
    QCOMPARE(scanningSpy.at(1).first().toFloat(), 0.5f);
    QCOMPARE(scanningSpy.last().first().toFloat(), 1.0f);
}

void TestScriptedRenderer::comesAndGoesAsScripted()
{
    UlvoRegistry* registry = UlvoRegistry::instance();
    // Set up before start(), because the first renderer is announced while the script starts.
    QSignalSpy addedSpy(registry, &UlvoRegistry::rendererAdded);
    QSignalSpy removedSpy(registry, &UlvoRegistry::rendererRemoved);
    // A QPointer, since the scripted withdrawal deletes the object and the pointer must then read
    // as null. "Speaker" is renamed at 50 ms, withdrawn at 100 and announced again at 150; "Late"
    // first appears at 100.
    QPointer<UlvoScriptedRenderer> first = start(QStringLiteral("renderer \"Speaker\"\n"
                                                                "  at 50ms: rename \"Kitchen\"\n"
                                                                "  at 100ms: withdraw\n"
                                                                "  at 150ms: announce\n"
                                                                "renderer \"Late\"\n"
                                                                "  uuid late\n"
                                                                "  announce later\n"
                                                                "  at 100ms: announce\n"));
    QVERIFY(first);
    // Only "Speaker" so far: "announce later" holds the second renderer back until its own line
    // says so.
    QCOMPARE(addedSpy.count(), 1);
    QSignalSpy nameSpy(first.data(), &UlvoRenderer::nameChanged);
    QVERIFY(nameSpy.wait(WaitMs));
    QCOMPARE(nameSpy.first().first().toString(), QStringLiteral("Kitchen"));
    QTRY_COMPARE_WITH_TIMEOUT(removedSpy.count(), 1, WaitMs);
    QCOMPARE(removedSpy.first(), (QVariantList{ "scripted-renderer-1", "Kitchen" }));
    // Withdrawn objects are deleted later, never inside the removal.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), WaitMs);
    // "Speaker" at the start, "Late", and the first renderer once more make three.
    QTRY_COMPARE_WITH_TIMEOUT(addedSpy.count(), 3, WaitMs);
    QCOMPARE(addedSpy.at(1), (QVariantList{ "late", "Late" }));
    // Announced again under the same uuid, and with its new name: the rename outlives the object
    // it was made on.
    QCOMPARE(addedSpy.at(2), (QVariantList{ "scripted-renderer-1", "Kitchen" }));
    // A different object from the first one, which is already deleted.
    QVERIFY(m_fixture->renderer());
    QCOMPARE(m_fixture->renderer()->name(), QStringLiteral("Kitchen"));
}

void TestScriptedRenderer::announcedTwiceIsListedOnce()
{
    QSignalSpy addedSpy(UlvoRegistry::instance(), &UlvoRegistry::rendererAdded);
    // The second announcement is tried within the start, so the counts below need no waiting. It
    // fails on the uuid already in use, which is logged, and the script still counts as started.
    QVERIFY(start(QStringLiteral("renderer \"Twice\"\n  announce twice\n")));
    QCOMPARE(addedSpy.count(), 1);
    QCOMPARE(UlvoRegistry::instance()->renderers().size(), 1);
    QVERIFY(m_log->contains(QStringLiteral("that uuid is already announced")));
}

ULVO_TEST_MAIN(TestScriptedRenderer)
#include "tst_scripted_renderer.moc"
