// Video as a tester sees it: the video query lists the generated clip, and a
// playlist of it plays on "Play video" with the renderer drawing the test
// pattern inside the window's video rectangle and nowhere else.

#include "E2eSession.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"
#include "UlvoRegistry.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int StartMs = 60000;
constexpr int PlayMs = 30000;

// The seven bars across the upper two thirds of the fixture's "smpte"
// pattern, left to right. They are at full intensity: the 75 % bars are a
// pattern of their own.
const QRgb Bars[] = { qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255),
                      qRgb(0, 255, 0),     qRgb(255, 0, 255), qRgb(255, 0, 0),
                      qRgb(0, 0, 255) };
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

} // namespace

class E2eVideoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void videoQueryListsTheClip();
    void videoPlaysInsideTheRectangle();

private:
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
    QCOMPARE(E2e::find<QLabel>("m_query_resultsLabel")->text(), QStringLiteral("1 results"));

    const QString name =
        QStringLiteral("pl%1").arg(UlvoRegistry::instance()->playlists().size() + 1);
    E2e::click(E2e::find<QToolButton>("m_query_createPlaylistButton"));
    auto* combo = E2e::find<QComboBox>("m_query_playlistCombo");
    QTRY_VERIFY_WITH_TIMEOUT(E2e::comboTexts(combo).contains(name), PlayMs);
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
    auto* play = E2e::find<QToolButton>("m_video_playButton");
    E2e::click(play);
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Pause"), PlayMs);

    const QRect rect = m_window->videoRectangle();
    auto* label = E2e::find<QLabel>("m_video_videoLabel");
    QCOMPARE(rect.size(), label->size());
    QCOMPARE(rect.topLeft(), label->mapTo(m_window, QPoint(0, 0)));

    QScreen* screen = m_window->screen();
    QImage shot;
    // The first frames reach the window a moment after Playing is reported.
    // Read from the root window: what the X server shows there, the
    // renderer's own child window included.
    const auto grabScreen = [&] {
        const QPoint origin = m_window->mapToGlobal(QPoint(0, 0));
        shot = screen->grabWindow(0, origin.x(), origin.y(), m_window->width(),
                                  m_window->height()).toImage();
        return barsAcross(shot, rect);
    };
    const bool bars = QTest::qWaitFor([&] { return grabScreen() == allBars(); }, PlayMs);
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("tab-1-video"), true));
    QVERIFY2(bars, qPrintable(QStringLiteral("bars across the rectangle: %1")
                                  .arg(barsText(barsAcross(shot, rect)))));

    // Just outside the rectangle the screen shows the window's own painting,
    // pixel for pixel: the sink neither spills over nor blanks the window.
    const QImage own = m_window->grab().toImage();
    const QPoint outside[] = { { rect.left() - 3, rect.center().y() },
                               { rect.right() + 3, rect.center().y() },
                               { rect.center().x(), rect.top() - 3 },
                               { rect.center().x(), rect.bottom() + 3 } };
    for (const QPoint& point : outside) {
        QVERIFY(m_window->rect().contains(point));
        QVERIFY2(near(shot.pixel(point), own.pixel(point), 2),
                 qPrintable(QStringLiteral("(%1,%2): screen %3, window %4")
                                .arg(point.x())
                                .arg(point.y())
                                .arg(shot.pixel(point), 0, 16)
                                .arg(own.pixel(point), 0, 16)));
    }

    E2e::click(E2e::find<QToolButton>("m_video_stopButton"));
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Play"), PlayMs);
}

ULVO_TEST_MAIN(E2eVideoTest)
#include "tst_e2e_video.moc"
