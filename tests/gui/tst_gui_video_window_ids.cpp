// Under a real X server: the window id and rectangle the renderer is given
// name the main window's own X11 window and the label's place in it.

#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Checks on a live X11 window that the id and rectangle reported for the video belong to the main
// window, before and after the video tab appears and at two window sizes. init() shows a new
// window for each test, so a real X11 id exists before a test reads it. The id test also verifies
// that no child widget has become native, since such a child would have an id of its own.
class VideoWindowIdsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void videoIdIsTheMainWindowsBeforeAndAfterTheTabIsShown();
    void videoRectangleFollowsTheLabel_data();
    void videoRectangleFollowsTheLabel();

private:
    QLabel* videoLabel()
    {
        return formChild<QLabel>(m_window.get(), "m_video_videoLabel");
    }
    void verifyNoNativeChildren();

    QTemporaryDir m_settings;
    std::unique_ptr<UlvoMainWindow> m_window;
};

void VideoWindowIdsTest::initTestCase()
{
    // A skip in initTestCase() skips every test of the class.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the xcb platform (run under Xvfb)");
    QVERIFY(m_settings.isValid());
    isolateGuiSettings(m_settings);
}

void VideoWindowIdsTest::init()
{
    m_window.reset(new UlvoMainWindow(nullptr));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), ExposeMs));
}

void VideoWindowIdsTest::cleanup()
{
    m_window.reset();
}

void VideoWindowIdsTest::verifyNoNativeChildren()
{
    for (QWidget* child : m_window->findChildren<QWidget*>()) {
        // Dialogs and menus are windows in their own right and may have ids, so only embedded
        // widgets are checked.
        if (child->isWindow())
            continue;
        QVERIFY2(!child->testAttribute(Qt::WA_NativeWindow), qPrintable(child->objectName()));
        // internalWinId() just reports an existing id. winId() would create a native window and so
        // cause the very state this check rules out.
        QVERIFY2(!child->internalWinId(), qPrintable(child->objectName()));
    }
}

void VideoWindowIdsTest::videoIdIsTheMainWindowsBeforeAndAfterTheTabIsShown()
{
    const uint mainWindowId = uint(m_window->internalWinId());
    QVERIFY(mainWindowId != 0);
    QVERIFY(!videoLabel()->isVisible());

    QCOMPARE(m_window->getVideoXID(), mainWindowId);
    verifyNoNativeChildren();

    formChild<QTabWidget>(m_window.get(), "m_tabs")->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(videoLabel()->isVisible(), 10000);
    // Lets pending layout and paint events run, as these could still change which widgets are
    // native.
    QCoreApplication::processEvents();

    QCOMPARE(m_window->getVideoXID(), mainWindowId);
    QCOMPARE(uint(videoLabel()->effectiveWinId()), mainWindowId);
    verifyNoNativeChildren();
}

void VideoWindowIdsTest::videoRectangleFollowsTheLabel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("form size") << QSize(864, 480);
    QTest::newRow("larger") << QSize(1200, 800);
}

void VideoWindowIdsTest::videoRectangleFollowsTheLabel()
{
    QFETCH(QSize, size);
    formChild<QTabWidget>(m_window.get(), "m_tabs")->setCurrentIndex(1);
    m_window->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), size, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(videoLabel()->isVisible(), 10000);
    QCoreApplication::processEvents();

    const QRect rectangle = m_window->videoRectangle();

    // Where the label really is on screen, relative to the window's origin.
    const QPoint onScreen = videoLabel()->mapToGlobal(QPoint(0, 0))
        - m_window->mapToGlobal(QPoint(0, 0));
    QCOMPARE(rectangle, QRect(onScreen, videoLabel()->size()));
    QVERIFY(m_window->rect().contains(rectangle));
    // A collapsed or empty label would still pass the two checks above, so a minimum size is
    // required as well.
    QVERIFY(rectangle.width() >= 100 && rectangle.height() >= 100);
}

ULVO_TEST_MAIN(VideoWindowIdsTest)
#include "tst_gui_video_window_ids.moc"
