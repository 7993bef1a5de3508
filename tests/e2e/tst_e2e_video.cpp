// Video as a tester sees it: the video query lists the generated clip, and a
// playlist of it plays on "Play video" with the renderer drawing the test
// pattern inside the window's video rectangle and nowhere else; a press on
// the video shows it over the whole screen, a tap brings it back, and a box
// that opens meanwhile is on top and answers. The suite runs on a bare X
// server and, through with-window-manager.sh, under a window manager, where
// stacking and full-screen requests are the manager's; presses go through
// the X server, so what is on top where the pointer is gets them.

#include "E2eSession.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoFullScreenVideoWidget.h"
#include "UlvoMainWindow.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"
#include "X11Pointer.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int StartMs = 60000;
constexpr int PlayMs = 30000;

// The seven bars across the upper two thirds of the fixture's "smpte"
// pattern, left to right. They are at full intensity: the 75 % bars are a
// pattern of their own.
const QRgb Bars[] = { qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                      qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255) };
constexpr int BarCount = int(sizeof Bars / sizeof Bars[0]);

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

int barIndex(QRgb pixel)
{
    // Wide enough for the codec's and the scaler's rounding; the blends
    // where two bars meet stay outside it.
    for (int i = 0; i < BarCount; ++i)
        if (near(pixel, Bars[i], 40))
            return i;
    return -1;
}

// The bars a line across the upper part of the rectangle crosses, in order,
// each once. The picture keeps its aspect ratio: it spans the rectangle's
// width and leaves black bands above and below.
QList<int> barsAcross(const QImage& screen, const QRect& rect)
{
    QList<int> seen;
    const int y = rect.top() + rect.height() * 3 / 10;
    for (int x = rect.left() + 2; x <= rect.right() - 2; ++x) {
        const int bar = barIndex(screen.pixel(x, y));
        if (bar >= 0 && (seen.isEmpty() || seen.last() != bar))
            seen.append(bar);
    }
    return seen;
}

QString barsText(const QList<int>& bars)
{
    QStringList texts;
    for (int bar : bars)
        texts << QString::number(bar);
    return texts.join(QLatin1Char(' '));
}

QList<int> allBars()
{
    QList<int> bars;
    for (int i = 0; i < BarCount; ++i)
        bars.append(i);
    return bars;
}

// Any bar but the white one, which a desktop's own pattern may show too.
bool isColouredBar(QRgb pixel)
{
    return barIndex(pixel) > 0;
}

// Points of `screen` outside `keepOut` that show a coloured bar: the picture,
// or an old frame of it, where no video belongs.
QList<QPoint> videoOutside(const QImage& screen, const QRect& keepOut)
{
    QList<QPoint> found;
    for (int y = 2; y < screen.height(); y += 8)
        for (int x = 2; x < screen.width(); x += 8)
            if (!keepOut.contains(x, y) && isColouredBar(screen.pixel(x, y)))
                found.append(QPoint(x, y));
    return found;
}

// The fixture's 4:3 picture scaled into `area`, aspect kept, centred.
QRect pictureIn(const QRect& area)
{
    QSize size(320, 240);
    size.scale(area.size(), Qt::KeepAspectRatio);
    return QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

bool isBlack(QRgb pixel)
{
    return near(pixel, qRgb(0, 0, 0), 24);
}

// The names screenshots get, so the two runs of the suite keep theirs apart.
QString screenshotName(const QString& what)
{
    const QByteArray manager = qgetenv("ULVO_E2E_WINDOW_MANAGER");
    return what + QLatin1Char('-')
        + (manager.isEmpty() ? QStringLiteral("no-wm") : QString::fromLatin1(manager));
}

QString pointText(const QList<QPoint>& points)
{
    QStringList texts;
    for (const QPoint& point : points.mid(0, 5))
        texts << QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
    return QStringLiteral("%1 points, first %2").arg(points.size()).arg(texts.join(' '));
}

} // namespace

class E2eVideoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void videoQueryListsTheClip();
    void videoPlaysInsideTheRectangle();
    void fullScreenFillsTheScreenAndReturns();
    void boxRaisedInFullScreenIsOnTopAndAnswers();

private:
    UlvoFullScreenVideoWidget* fullScreenSurface() const;
    QImage grabScreen() const;
    bool saveScreen(const QString& what) const;
    void startPlaying();
    void enterFullScreen();
    // The bars across the window's video rectangle, and the window's own
    // painting just outside it.
    void verifyPictureInTheWindow();
    // The picture across the whole screen, black where it does not reach.
    void verifyPictureFillsTheScreen();

    E2eSession m_session;
    UlvoMainWindow* m_window = nullptr;
};

void E2eVideoTest::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
    QVERIFY2(m_session.startAndWait(StartMs, &error), qPrintable(error));
    m_window = m_session.window();
}

void E2eVideoTest::cleanupTestCase()
{
    QVERIFY(m_session.closeWindow());
}

void E2eVideoTest::videoQueryListsTheClip()
{
    QVERIFY(E2e::openTab(4));
    QVERIFY(E2e::runQuery(QStringLiteral("All videos (blocking query)"),
                          { QLatin1String(E2eSession::VideoTitle) }, PlayMs));
    QCOMPARE(findOnScreen<QLabel>("m_query_resultsLabel")->text(), QStringLiteral("1 results"));

    const QString name = QStringLiteral("pl%1").arg(UlvoRegistry::instance()->playlists().size()
                                                    + 1);
    E2e::click(findOnScreen<QToolButton>("m_query_createPlaylistButton"));
    auto* combo = findOnScreen<QComboBox>("m_query_playlistCombo");
    QTRY_VERIFY_WITH_TIMEOUT(comboTexts(combo).contains(name), PlayMs);
    QVERIFY(E2e::choose(combo, name));
    QTRY_COMPARE_WITH_TIMEOUT(E2e::playlistTitles(E2e::playlistNamed(name)),
                              QStringList{ E2eSession::VideoTitle }, PlayMs);
}

void E2eVideoTest::videoPlaysInsideTheRectangle()
{
    // "Playback completed!" at the clip's end, should the checks take that long.
    ModalDialogCloser completion;
    QVERIFY(E2e::openTab(1));
    m_window->raise();
    startPlaying();

    const QRect rect = m_window->videoRectangle();
    auto* label = findOnScreen<QLabel>("m_video_videoLabel");
    QCOMPARE(rect.size(), label->size());
    QCOMPARE(rect.topLeft(), label->mapTo(m_window, QPoint(0, 0)));
    verifyPictureInTheWindow();
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("tab-1-video"), true));

    auto* play = findOnScreen<QToolButton>("m_video_playButton");
    E2e::click(findOnScreen<QToolButton>("m_video_stopButton"));
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Play"), PlayMs);
}

// A press on the picture shows it over the whole screen, above the window
// and whatever else is there, and keeps it so through state changes (each
// of which sends the renderer a rectangle again); a tap brings it back into
// the label, and no frame stays behind anywhere.
void E2eVideoTest::fullScreenFillsTheScreenAndReturns()
{
    ModalDialogCloser completion;
    LogCapture log;
    QVERIFY(E2e::openTab(1));
    m_window->raise();
    startPlaying();
    verifyPictureInTheWindow();

    enterFullScreen();
    verifyPictureFillsTheScreen();
    QVERIFY(saveScreen(QStringLiteral("video-fullscreen")));

    UlvoRenderer* renderer = E2e::gstRenderer();
    auto* play = findOnScreen<QToolButton>("m_video_playButton");
    QVERIFY(renderer->pause());
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Resume"), PlayMs);
    QVERIFY(renderer->resume());
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Pause"), PlayMs);
    verifyPictureFillsTheScreen();

    QVERIFY(X11Pointer::click(m_window->screen()->geometry().center()));
    QTRY_VERIFY_WITH_TIMEOUT(!fullScreenSurface()->isVisible(), PlayMs);
    verifyPictureInTheWindow();
    const QRect window = m_window->frameGeometry();
    QList<QPoint> stale;
    const auto noVideoOutside = [&] {
        return (stale = videoOutside(grabScreen(), window)).isEmpty();
    };
    QVERIFY2(QTest::qWaitFor(noVideoOutside, PlayMs),
             qPrintable(QStringLiteral("video outside the window: ") + pointText(stale)));
    QVERIFY(saveScreen(QStringLiteral("video-returned")));

    E2e::click(findOnScreen<QToolButton>("m_video_stopButton"));
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Play"), PlayMs);
    QCOMPARE(log.count(QStringLiteral("XCB error")), 0);
}

// The clip ends while it is shown full screen: "Playback completed!" must be
// where a tester can see it and answer it with a press, and the picture must
// not stay on screen after it.
void E2eVideoTest::boxRaisedInFullScreenIsOnTopAndAnswers()
{
    LogCapture log;
    bool answered = false;
    ModalDialogCloser completion([this, &answered](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QPushButton* ok = box ? qobject_cast<QPushButton*>(box->button(QMessageBox::Ok)) : nullptr;
        if (!ok || !QTest::qWaitForWindowExposed(box)) {
            dialog->close();
            return;
        }
        // The window manager may still be placing it.
        QTest::qWait(200);
        X11Pointer::click(ok->mapToGlobal(ok->rect().center()));
        answered = QTest::qWaitFor([box] { return !box->isVisible(); }, 10000);
        if (!answered) {
            saveScreen(QStringLiteral("video-completed-box-unanswered"));
            box->reject();
        }
    });
    QVERIFY(E2e::openTab(1));
    m_window->raise();
    startPlaying();
    enterFullScreen();
    verifyPictureFillsTheScreen();

    QVERIFY(E2e::gstRenderer()->seek(E2eSession::VideoSeconds - 2, UlvoRenderer::SeekAbsolute));
    QTRY_COMPARE_WITH_TIMEOUT(completion.closedCount(), 1, PlayMs);
    QCOMPARE(completion.seen(), QStringList{ QStringLiteral("Playback completed!") });
    QVERIFY2(answered, "the box did not answer a press on its button");
    QVERIFY(!fullScreenSurface()->isVisible());
    QList<QPoint> stale;
    const auto noVideoLeft = [&] {
        return (stale = videoOutside(grabScreen(), QRect())).isEmpty();
    };
    QVERIFY2(QTest::qWaitFor(noVideoLeft, PlayMs),
             qPrintable(QStringLiteral("video left on screen: ") + pointText(stale)));
    QVERIFY(saveScreen(QStringLiteral("video-completed")));
    QCOMPARE(log.count(QStringLiteral("XCB error")), 0);
}

UlvoFullScreenVideoWidget* E2eVideoTest::fullScreenSurface() const
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* surface = qobject_cast<UlvoFullScreenVideoWidget*>(top))
            return surface;
    return nullptr;
}

// What the X server shows: the renderer's windows included.
QImage E2eVideoTest::grabScreen() const
{
    return m_window->screen()->grabWindow(0).toImage();
}

bool E2eVideoTest::saveScreen(const QString& what) const
{
    QDir().mkpath(QStringLiteral(ULVO_E2E_SCREENSHOT_DIR));
    return grabScreen().save(QStringLiteral(ULVO_E2E_SCREENSHOT_DIR "/") + screenshotName(what)
                             + QStringLiteral(".png"));
}

void E2eVideoTest::startPlaying()
{
    auto* play = findOnScreen<QToolButton>("m_video_playButton");
    if (play->text() == QStringLiteral("Play"))
        E2e::click(play);
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Pause"), PlayMs);
}

void E2eVideoTest::enterFullScreen()
{
    auto* label = findOnScreen<QLabel>("m_video_videoLabel");
    QVERIFY(X11Pointer::click(label->mapToGlobal(label->rect().center())));
    QTRY_VERIFY_WITH_TIMEOUT(fullScreenSurface()->isVisible(), PlayMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->getVideoXID(), uint(fullScreenSurface()->winId()), PlayMs);
}

void E2eVideoTest::verifyPictureInTheWindow()
{
    const QRect rect = m_window->videoRectangle();
    QVERIFY(m_window->rect().contains(rect.adjusted(-3, -3, 3, 3)));
    // Just outside the rectangle the screen shows the window's own painting,
    // pixel for pixel: the sink neither spills over nor blanks the window.
    const QPoint outside[] = { { rect.left() - 3, rect.center().y() },
                               { rect.right() + 3, rect.center().y() },
                               { rect.center().x(), rect.top() - 3 },
                               { rect.center().x(), rect.bottom() + 3 } };
    QScreen* screen = m_window->screen();
    QImage shot;
    QImage own;
    QString mismatch;
    // The first frames reach the window a moment after Playing is reported,
    // and back from full screen the sink's window takes a moment to settle
    // into the rectangle. Read from the root window: what the X server shows
    // there, the renderer's own child window included.
    const auto settled = [&] {
        const QPoint origin = m_window->mapToGlobal(QPoint(0, 0));
        shot = screen->grabWindow(0, origin.x(), origin.y(), m_window->width(), m_window->height())
                   .toImage();
        own = m_window->grab().toImage();
        if (barsAcross(shot, rect) != allBars()) {
            mismatch = QStringLiteral("bars across the rectangle: %1")
                           .arg(barsText(barsAcross(shot, rect)));
            return false;
        }
        for (const QPoint& point : outside) {
            if (!near(shot.pixel(point), own.pixel(point), 2)) {
                mismatch = QStringLiteral("(%1,%2): screen %3, window %4")
                               .arg(point.x())
                               .arg(point.y())
                               .arg(shot.pixel(point), 0, 16)
                               .arg(own.pixel(point), 0, 16);
                return false;
            }
        }
        return true;
    };
    QVERIFY2(QTest::qWaitFor(settled, PlayMs), qPrintable(mismatch));
}

void E2eVideoTest::verifyPictureFillsTheScreen()
{
    const QRect whole = m_window->screen()->geometry();
    const QRect picture = pictureIn(whole);
    QImage shot;
    const bool bars = QTest::qWaitFor(
        [&] {
            shot = grabScreen();
            return barsAcross(shot, picture) == allBars();
        },
        PlayMs);
    QVERIFY2(
        bars,
        qPrintable(
            QStringLiteral("bars across the screen: %1").arg(barsText(barsAcross(shot, picture)))));
    // Where the picture does not reach, the surface is black: no window, no
    // desktop and no old frame shows through.
    const QRect bands[] = { QRect(whole.topLeft(), QPoint(whole.right(), picture.top() - 1)),
                            QRect(QPoint(whole.left(), picture.bottom() + 1), whole.bottomRight()),
                            QRect(whole.topLeft(), QPoint(picture.left() - 1, whole.bottom())),
                            QRect(QPoint(picture.right() + 1, whole.top()), whole.bottomRight()) };
    for (const QRect& band : bands) {
        const QRect inner = band.adjusted(2, 2, -2, -2);
        if (inner.width() <= 0 || inner.height() <= 0)
            continue;
        for (int y = inner.top(); y <= inner.bottom(); y += 4)
            for (int x = inner.left(); x <= inner.right(); x += 4)
                QVERIFY2(isBlack(shot.pixel(x, y)),
                         qPrintable(QStringLiteral("(%1,%2) is %3, not black")
                                        .arg(x)
                                        .arg(y)
                                        .arg(shot.pixel(x, y), 0, 16)));
    }
}

ULVO_TEST_MAIN(E2eVideoTest)
#include "tst_e2e_video.moc"
