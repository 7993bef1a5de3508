// The video area: the colour key painted into the label, presses on the video
// tab, and the full-screen surface a press on the video enters.

#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoFullScreenVideoWidget.h"
#include "UlvoMainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Every test drives a real main window and judges it by the label's palette, the full-screen
// surface, the log and the window id announced through videoScreenXIDChanged.
class VideoAreaTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void colorKey_data();
    void colorKey();
    void fullScreenWidgetSurface();
    void fullScreenSurfaceIsNeverPaintedByQt();
    void pressOnTheVideoEntersFullScreen();
    void tapLeavesFullScreen();
    void pressElsewhereChangesNothing_data();
    void pressElsewhereChangesNothing();

private:
    // Looked up afresh on each call, so the pointer always belongs to the window init() made for
    // the running test.
    QLabel* videoLabel() { return formChild<QLabel>(m_window.get(), "m_video_videoLabel"); }
    UlvoFullScreenVideoWidget* fullScreenWidget();
    void showVideoTab();

    // Declared before the window, and members are destroyed in reverse order, so the directory
    // outlives any window that may use it.
    QTemporaryDir m_settings;
    std::unique_ptr<UlvoMainWindow> m_window;
};

// Runs once before the first init(), so the settings are redirected before any main window is
// constructed.
void VideoAreaTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateGuiSettings(m_settings);
}

void VideoAreaTest::init()
{
    m_window.reset(new UlvoMainWindow(nullptr));
}

void VideoAreaTest::cleanup()
{
    // The window must go first: the check then shows that its full-screen surface went with it. A
    // surface left behind could be found by fullScreenWidget() in the next test.
    m_window.reset();
    QCOMPARE(fullScreenWidget(), nullptr);
}

// The surface is a top-level widget, so it is searched for among the application's windows. The
// first match is returned, or null if there is none.
UlvoFullScreenVideoWidget* VideoAreaTest::fullScreenWidget()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* surface = qobject_cast<UlvoFullScreenVideoWidget*>(top))
            return surface;
    }
    return nullptr;
}

// Tab 1 is the video tab. Waiting until the label is visible matters because the tests press on it
// straight afterwards.
void VideoAreaTest::showVideoTab()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    formChild<QTabWidget>(m_window.get(), "m_tabs")->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(videoLabel()->isVisible(), 10000);
}

void VideoAreaTest::colorKey_data()
{
    // The key is read as 0xRRGGBB: 4096 is 0x001000, hence "#001000". The largest valid key is
    // 16777215, or 0xffffff; one more is refused with a warning, and the label then shows the
    // application's colour, not the blue set before. Key 0 resets the colour without a warning.
    // Neither turns off a background fill that an earlier key switched on.
    QTest::addColumn<uint>("before");
    QTest::addColumn<uint>("key");
    QTest::addColumn<QString>("colour"); // empty: the application's palette
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("warned");

    QTest::newRow("255 is blue") << 0u << 255u << "#0000ff" << true << false;
    QTest::newRow("4096 is zero-padded") << 0u << 4096u << "#001000" << true << false;
    QTest::newRow("16777215 is white") << 0u << 16777215u << "#ffffff" << true << false;
    QTest::newRow("16777216 is refused") << 255u << 16777216u << "" << true << true;
    QTest::newRow("0 resets, filling stays") << 255u << 0u << "" << true << false;
    QTest::newRow("0 on a fresh label") << 0u << 0u << "" << false << false;
}

void VideoAreaTest::colorKey()
{
    QFETCH(uint, before);
    QFETCH(uint, key);
    QFETCH(QString, colour);
    QFETCH(bool, filled);
    QFETCH(bool, warned);
    // Done before the log capture starts, so messages from this first key do not count towards the
    // warnings. A value of 0 leaves the label untouched.
    if (before)
        m_window->setVideoLabelColorKey(before);

    LogCapture log;
    m_window->setVideoLabelColorKey(key);

    QVERIFY(log.contains("void UlvoMainWindow::setVideoLabelColorKey(uint)"));
    const QPalette palette = videoLabel()->palette();
    // A palette holds separate colours for each group, so a key set for the active group alone
    // would show a different colour once the window lost focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor expected = colour.isEmpty()
            ? QApplication::palette().color(group, QPalette::Window) : QColor(colour);
        QCOMPARE(palette.color(group, QPalette::Window), expected);
    }
    QCOMPARE(videoLabel()->autoFillBackground(), filled);
    const QStringList warnings = log.texts(QtWarningMsg);
    QCOMPARE(warnings.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(warnings.first(), QStringLiteral("Illegal colorkey value: %1").arg(key));
}

void VideoAreaTest::fullScreenWidgetSurface()
{
    UlvoFullScreenVideoWidget surface;
    QVERIFY(surface.isWindow());
    QCOMPARE(surface.windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
             Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QCOMPARE(surface.palette().color(QPalette::Inactive, QPalette::Window), QColor(0, 0, 0));
    QVERIFY(!surface.autoFillBackground());
    QVERIFY(surface.testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(surface.cursor().shape(), Qt::BlankCursor);
    // The attribute follows visibility: off before show(), on while shown and off again after
    // hide(). The three checks in this test belong together.
    QVERIFY(!surface.testAttribute(Qt::WA_PaintOnScreen));

    surface.show();
    QVERIFY(surface.testAttribute(Qt::WA_PaintOnScreen));
    QSignalSpy tapped(&surface, SIGNAL(screenTapped()));
    QTest::mousePress(&surface, Qt::LeftButton);
    QCOMPARE(tapped.count(), 1);
    surface.hide();
    QVERIFY(!surface.testAttribute(Qt::WA_PaintOnScreen));
}

// Shown, the surface paints on screen: Qt must find no paint engine there and
// leave the pixels to the renderer, without a warning at every repaint.
void VideoAreaTest::fullScreenSurfaceIsNeverPaintedByQt()
{
    UlvoFullScreenVideoWidget surface;
    LogCapture log;
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    // repaint() paints at once, while update() only queues a paint event, which processEvents()
    // then delivers. Both routes must stay silent.
    surface.repaint();
    surface.update();
    QCoreApplication::processEvents();
    QCOMPARE(surface.paintEngine(), nullptr);
    QCOMPARE(log.count(QStringLiteral("paintEngine")), 0);
}

void VideoAreaTest::pressOnTheVideoEntersFullScreen()
{
    showVideoTab();
    UlvoFullScreenVideoWidget* surface = fullScreenWidget();
    QVERIFY(surface);
    QVERIFY(!surface->isVisible());
    // Created after the tab is shown, so only announcements caused by the press are counted.
    QSignalSpy xid(m_window.get(), SIGNAL(videoScreenXIDChanged(uint)));
    LogCapture log;

    QTest::mousePress(videoLabel(), Qt::LeftButton, Qt::NoModifier, videoLabel()->rect().center());

    QVERIFY(log.contains("UlvoMainWindow::mousePressEvent"));
    QVERIFY(surface->isVisible());
    QVERIFY(surface->isFullScreen());
    // Entering full screen suspends updates of the main window, and the id given to the renderer
    // becomes that of the surface. The signal and getVideoXID() must agree on it.
    QVERIFY(!m_window->updatesEnabled());
    QCOMPARE(xid.count(), 1);
    QCOMPARE(xid.at(0).at(0).toUInt(), uint(surface->winId()));
    QCOMPARE(m_window->getVideoXID(), uint(surface->effectiveWinId()));

    // While full screen, another press on the label does not enter again.
    QTest::mousePress(videoLabel(), Qt::LeftButton, Qt::NoModifier, videoLabel()->rect().center());
    QCOMPARE(xid.count(), 1);
}

void VideoAreaTest::tapLeavesFullScreen()
{
    showVideoTab();
    QTest::mousePress(videoLabel(), Qt::LeftButton, Qt::NoModifier, videoLabel()->rect().center());
    UlvoFullScreenVideoWidget* surface = fullScreenWidget();
    QVERIFY(surface->isVisible());
    // The press that entered full screen has already announced the surface's id. Starting the spy
    // here leaves just the one announcement made on leaving.
    QSignalSpy xid(m_window.get(), SIGNAL(videoScreenXIDChanged(uint)));

    QTest::mousePress(surface, Qt::LeftButton);

    QVERIFY(!surface->isVisible());
    QVERIFY(!surface->testAttribute(Qt::WA_PaintOnScreen));
    QVERIFY(m_window->updatesEnabled());
    QCOMPARE(xid.count(), 1);
    QCOMPARE(xid.at(0).at(0).toUInt(), uint(m_window->effectiveWinId()));
    QCOMPARE(m_window->getVideoXID(), uint(m_window->effectiveWinId()));
    // Asking a child widget for winId() makes it native in Qt. The label has to stay without a
    // native window, so the id announced is the main window's effective one.
    QVERIFY(!videoLabel()->testAttribute(Qt::WA_NativeWindow));
}

void VideoAreaTest::pressElsewhereChangesNothing_data()
{
    // "logged" tells whether the press reaches the window's handler. On the video tab it does,
    // even outside the label, and is then ignored; on the music tab no handler line is logged.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("logged");
    QTest::newRow("video tab, duration label") << 1 << "m_video_durationLabel" << true;
    QTest::newRow("video tab, the tab page") << 1 << "tab_video" << true;
    QTest::newRow("music tab") << 0 << "m_music_durationLabel" << false;
}

void VideoAreaTest::pressElsewhereChangesNothing()
{
    QFETCH(int, tab);
    QFETCH(QString, target);
    QFETCH(bool, logged);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    formChild<QTabWidget>(m_window.get(), "m_tabs")->setCurrentIndex(tab);
    auto* widget = m_window->findChild<QWidget*>(target);
    QTRY_VERIFY_WITH_TIMEOUT(widget->isVisible(), 10000);
    QSignalSpy xid(m_window.get(), SIGNAL(videoScreenXIDChanged(uint)));
    LogCapture log;

    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));

    QCOMPARE(log.contains("UlvoMainWindow::mousePressEvent"), logged);
    QCOMPARE(xid.count(), 0);
    QVERIFY(!fullScreenWidget()->isVisible());
    QVERIFY(m_window->updatesEnabled());
}

ULVO_TEST_MAIN(VideoAreaTest)
#include "tst_VideoArea.moc"
