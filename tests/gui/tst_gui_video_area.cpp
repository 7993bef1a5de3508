// The video area: the colour key painted into the label, presses on the video
// tab, and the full-screen surface a press on the video enters.

#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoFullScreenVideoWidget.h"
#include "UlvoMainWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <xcb/xcb.h>

// Sends synthetic mouse presses to a real main window and checks the video label, the window id it
// announces and the separate full-screen surface. init() gives every test function and data row a
// new window, and cleanup() destroys it and expects its surface to be gone as well. The surface is
// a top-level widget without a parent, so tests look it up in the application's widget list. Tests
// that go full screen show the video tab first, press the label, and then wait for the handover,
// which may finish after the press has returned.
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
    void modalBoxLeavesFullScreen_data();
    void modalBoxLeavesFullScreen();
    void pressElsewhereChangesNothing_data();
    void pressElsewhereChangesNothing();
    void frameRaceErrorStaysOutOfTheLog_data();
    void frameRaceErrorStaysOutOfTheLog();

private:
    QLabel* videoLabel()
    {
        return formChild<QLabel>(m_window.get(), "m_video_videoLabel");
    }
    UlvoFullScreenVideoWidget* fullScreenWidget();
    void showVideoTab();

    QTemporaryDir m_settings;
    std::unique_ptr<UlvoMainWindow> m_window;
};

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
    m_window.reset();
    // A surface that outlived its window would also mislead the next test, because
    // fullScreenWidget() returns the first one it meets.
    QCOMPARE(fullScreenWidget(), nullptr);
}

// Returns the first surface among the top-level widgets, shown or hidden, or null when there is
// none. A test that builds its own surface has two alive at once, so it uses its own object
// directly.
UlvoFullScreenVideoWidget* VideoAreaTest::fullScreenWidget()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* surface = qobject_cast<UlvoFullScreenVideoWidget*>(top))
            return surface;
    }
    return nullptr;
}

void VideoAreaTest::showVideoTab()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    formChild<QTabWidget>(m_window.get(), "m_tabs")->setCurrentIndex(1);
    // The label sits on the page at index 1 and only becomes visible once that page is current, so
    // callers can press it as soon as this returns.
    QTRY_VERIFY_WITH_TIMEOUT(videoLabel()->isVisible(), 10000);
}

void VideoAreaTest::colorKey_data()
{
    QTest::addColumn<uint>("before");
    QTest::addColumn<uint>("key");
    QTest::addColumn<QString>("colour"); // empty: the application's palette
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("warned");

    // The key is read as a 24-bit RGB number: 255 is 0x0000ff, so only the blue part is set.
    QTest::newRow("255 is blue") << 0u << 255u << "#0000ff" << true << false;
    // 4096 is 0x1000. Without padding to six digits the name would be "#1000", which is not a
    // valid colour name.
    QTest::newRow("4096 is zero-padded") << 0u << 4096u << "#001000" << true << false;
    QTest::newRow("16777215 is white") << 0u << 16777215u << "#ffffff" << true << false;
    // One above 0xffffff, the largest 24-bit value. Starting from 255 shows that a refused key
    // does not leave the earlier blue in place: the palette colour returns, while filling stays
    // on.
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
    // A zero here means no earlier call, which leaves the label exactly as the constructor made
    // it.
    if (before)
        m_window->setVideoLabelColorKey(before);

    // Capturing starts after the preparing call, so the warning count below covers the tested call
    // alone.
    LogCapture log;
    m_window->setVideoLabelColorKey(key);

    QVERIFY(log.contains("void UlvoMainWindow::setVideoLabelColorKey(uint)"));
    const QPalette palette = videoLabel()->palette();
    // A palette holds separate colours for each group. If only the active one were set, the key
    // colour would change as soon as the window lost focus.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const QColor expected = colour.isEmpty()
            ? QApplication::palette().color(group, QPalette::Window)
            : QColor(colour);
        QCOMPARE(palette.color(group, QPalette::Window), expected);
    }
    QCOMPARE(videoLabel()->autoFillBackground(), filled);
    const QStringList warnings = log.texts(QtWarningMsg);
    // Only the refused row expects a warning, with the number in decimal: "Illegal colorkey value:
    // 16777216".
    QCOMPARE(warnings.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(warnings.first(), QStringLiteral("Illegal colorkey value: %1").arg(key));
}

void VideoAreaTest::fullScreenWidgetSurface()
{
    UlvoFullScreenVideoWidget surface;
    QVERIFY(surface.isWindow());
    // Masking with the two flags lets the surface carry other window flags without failing the
    // comparison.
    QCOMPARE(surface.windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
             Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QCOMPARE(surface.palette().color(QPalette::Inactive, QPalette::Window), QColor(0, 0, 0));
    QVERIFY(!surface.autoFillBackground());
    // This attribute tells Qt that the widget covers all its pixels itself, so Qt does not erase
    // the background before a paint. Together with auto-fill being off, it keeps Qt from drawing
    // over the video.
    QVERIFY(surface.testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(surface.cursor().shape(), Qt::BlankCursor);
    // The attribute follows visibility: off after construction, on once shown, and off again after
    // hide().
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
    // Capturing begins before show(), so a warning from the very first paint is counted too.
    LogCapture log;
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    // repaint() paints at once, while update() only queues a paint that processEvents() then
    // delivers, so both ways are covered.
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
    // The spy is connected before the press so that it records the first announcement of the
    // surface's id.
    QSignalSpy xid(m_window.get(), SIGNAL(videoScreenXIDChanged(uint)));
    LogCapture log;

    QTest::mousePress(videoLabel(), Qt::LeftButton, Qt::NoModifier, videoLabel()->rect().center());

    QVERIFY(log.contains("UlvoMainWindow::mousePressEvent"));
    QVERIFY(surface->isVisible());
    QVERIFY(surface->isFullScreen());
    // The surface covers the screen by its own geometry, window manager or
    // none; the renderer moves over once it is exposed there.
    QCOMPARE(surface->geometry(), m_window->screen()->geometry());
    QTRY_COMPARE_WITH_TIMEOUT(xid.count(), 1, 10000);
    // The main window stops updating while the surface is in use. Other tests wait for this state
    // as the sign that entering is complete.
    QVERIFY(!m_window->updatesEnabled());
    QCOMPARE(xid.at(0).at(0).toUInt(), uint(surface->winId()));
    QCOMPARE(m_window->getVideoXID(), uint(surface->effectiveWinId()));
    // Rectangles sent while full screen fill the surface, not the label's
    // place in it.
    QCOMPARE(m_window->videoRectangle(), QRect(QPoint(0, 0), surface->size()));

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
    // Nothing has run the event loop since the press, so the announcement for entering is still to
    // come and this spy records it as the first of two.
    QSignalSpy xid(m_window.get(), SIGNAL(videoScreenXIDChanged(uint)));

    // Entering has to be finished before the tap, otherwise the second recorded id could not be
    // taken as the one for leaving.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->updatesEnabled(), 10000);
    // Taken in main-window coordinates while still full screen, to compare with the rectangle
    // reported after the return.
    const QRect labelRectangle(videoLabel()->mapTo(m_window.get(), QPoint(0, 0)),
                               videoLabel()->size());

    QTest::mousePress(surface, Qt::LeftButton);

    // Unlike entering, leaving is checked without waiting: everything must be restored by the time
    // the press returns.
    QVERIFY(!surface->isVisible());
    QVERIFY(!surface->testAttribute(Qt::WA_PaintOnScreen));
    QVERIFY(m_window->updatesEnabled());
    QCOMPARE(xid.count(), 2);
    QCOMPARE(xid.at(1).at(0).toUInt(), uint(m_window->effectiveWinId()));
    QCOMPARE(m_window->getVideoXID(), uint(m_window->effectiveWinId()));
    QCOMPARE(m_window->videoRectangle(), labelRectangle);
    // A native label would have an X11 window of its own, and the main window's id would no longer
    // be the one behind the video.
    QVERIFY(!videoLabel()->testAttribute(Qt::WA_NativeWindow));
}

// A box that opens while the video is full screen (the end of the playlist
// opens one) would sit below the surface, which stays on top, and every tap
// would go to the surface that the box blocks: the window goes back first.
void VideoAreaTest::modalBoxLeavesFullScreen_data()
{
    QTest::addColumn<bool>("completion");
    QTest::newRow("playback completed") << true;
    QTest::newRow("any other modal dialog") << false;
}

void VideoAreaTest::modalBoxLeavesFullScreen()
{
    QFETCH(bool, completion);
    showVideoTab();
    QTest::mousePress(videoLabel(), Qt::LeftButton, Qt::NoModifier, videoLabel()->rect().center());
    UlvoFullScreenVideoWidget* surface = fullScreenWidget();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->updatesEnabled(), 10000);
    // Connected after the handover is complete, so the single id expected below belongs to
    // leaving.
    QSignalSpy xid(m_window.get(), SIGNAL(videoScreenXIDChanged(uint)));
    // Starts as true so that the check fails if the closer's callback never runs.
    bool surfaceShownUnderBox = true;
    ModalDialogCloser closer([&](QWidget* dialog) {
        surfaceShownUnderBox = surface->isVisible();
        dialog->close();
    });

    if (completion) {
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showPlaybackCompletedDialog"));
    } else {
        QDialog dialog;
        dialog.setModal(true);
        // Queued before exec(), which blocks. The timer fires inside the dialog's own event loop
        // and ends it, so the closer's count and flag are checked for the completion row only.
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
    }

    QVERIFY(!surface->isVisible());
    if (completion) {
        QCOMPARE(closer.closedCount(), 1);
        QVERIFY(!surfaceShownUnderBox);
    }
    QVERIFY(m_window->updatesEnabled());
    QCOMPARE(xid.count(), 1);
    QCOMPARE(xid.at(0).at(0).toUInt(), uint(m_window->effectiveWinId()));
}

void VideoAreaTest::pressElsewhereChangesNothing_data()
{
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
    // Looked up as a plain QWidget because the targets include both labels and a tab page.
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

// Hiding a modal box under a window manager, Qt walks the window tree through
// the manager's frames while the manager destroys the box's frame; the
// BadWindow that earns is kept out of the log, and nothing else is.
void VideoAreaTest::frameRaceErrorStaysOutOfTheLog_data()
{
    QTest::addColumn<int>("responseType");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("majorCode");
    QTest::addColumn<bool>("ownWindow");
    QTest::addColumn<bool>("filtered");
    // The one row that is filtered. Each row after it changes a single field, which shows that all
    // four conditions are needed together.
    QTest::newRow("frame gone during the walk") << 0 << 3 << 40 << false << true;
    QTest::newRow("our own window") << 0 << 3 << 40 << true << false;
    QTest::newRow("BadWindow on another request") << 0 << 3 << 12 << false << false;
    QTest::newRow("another error") << 0 << 8 << 40 << false << false;
    QTest::newRow("not an error") << 12 << 3 << 40 << false << false;
}

void VideoAreaTest::frameRaceErrorStaysOutOfTheLog()
{
    QFETCH(int, responseType);
    QFETCH(int, errorCode);
    QFETCH(int, majorCode);
    QFETCH(bool, ownWindow);
    QFETCH(bool, filtered);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The error is built by hand and zero-filled, so the outcome does not depend on provoking the
    // race on a real server.
    xcb_generic_error_t error{};
    error.response_type = uint8_t(responseType);
    error.error_code = uint8_t(errorCode);
    error.major_code = uint8_t(majorCode);
    error.resource_id = ownWindow ? uint32_t(m_window->winId()) : 0x2003b9u;
    long result = 0;

    // Where Qt's X connection hands each event first.
    const bool swallowed = QAbstractEventDispatcher::instance()->filterNativeEvent(
        QByteArrayLiteral("xcb_generic_event_t"), &error, &result);

    QCOMPARE(swallowed, filtered);
    // The same error is offered again without a window. Even the row that was swallowed must now
    // pass through, so the filter may not outlive its window. cleanup() then resets an empty
    // pointer, which does nothing.
    m_window.reset();
    QVERIFY(!QAbstractEventDispatcher::instance()->filterNativeEvent(
        QByteArrayLiteral("xcb_generic_event_t"), &error, &result));
}

// The .moc file is included because the class with Q_OBJECT is defined in a source file and not in
// a header.
ULVO_TEST_MAIN(VideoAreaTest)
#include "tst_gui_video_area.moc"
