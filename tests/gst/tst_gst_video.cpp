#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoGstDeferredSink.h"
#include "UlvoGstRenderer.h"
#include "UlvoGstTestSupport.h"
#include "UlvoRendererWatcher.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScopedPointer>
#include <QScreen>
#include <QWidget>
#include <QtTest>

// Video drawn by the default sink into a plain widget's X11 window: inside
// the render rectangle only, and filling a window that has no rectangle.
class TestGstVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsInsideTheRectangleOnly();
    void videoSinkIsBuiltForVideoOnlyAndKept();

private:
    // The screen's pixels where `widget` is.
    static QImage grab(const QWidget& widget);
    static bool isRed(QRgb pixel);
    static bool isBackground(QRgb pixel);
    static QWidget* makeWindow(const QPoint& at);
    static QString videoSinkName(const UlvoGstRenderer& renderer);

    MediaFixtures m_media;
    QString m_clip;
    QString m_song;
};

void TestGstVideo::initTestCase()
{
    if (QGuiApplication::platformName() != "xcb")
        QSKIP("needs an X server");
    qputenv("ULVO_GST_AUDIO_SINK", "fakesink sync=true");
    qunsetenv("ULVO_GST_VIDEO_SINK");
    m_clip = generatedClip(m_media, "red.webm", 8, MediaFixtures::Picture::Red);
    m_song = generatedSong(m_media, "song.ogg", "A song", 1);
    QVERIFY2(!m_clip.isEmpty() && !m_song.isEmpty(), qPrintable(m_media.lastError()));
}

QImage TestGstVideo::grab(const QWidget& widget)
{
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return widget.screen()
        ->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height())
        .toImage();
}

bool TestGstVideo::isRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

bool TestGstVideo::isBackground(QRgb pixel)
{
    return qAbs(qRed(pixel) - 0x40) < 8 && qAbs(qGreen(pixel) - 0x80) < 8
        && qAbs(qBlue(pixel) - 0x40) < 8;
}

QWidget* TestGstVideo::makeWindow(const QPoint& at)
{
    auto* window = new QWidget;
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0x40, 0x80, 0x40));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setGeometry(QRect(at, QSize(560, 400)));
    window->show();
    return window;
}

// Xvfb has the XVideo extension but no port, so the sink must be the GL one.
QString TestGstVideo::videoSinkName(const UlvoGstRenderer& renderer)
{
    return builtSinkFactory(renderer.playbin(), "video-sink");
}

void TestGstVideo::drawsInsideTheRectangleOnly()
{
    LogCapture log;
    QScopedPointer<QWidget> main(makeWindow(QPoint(0, 0)));
    QScopedPointer<QWidget> full(makeWindow(QPoint(600, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(main.data(), ExposeMs));
    QVERIFY(QTest::qWaitForWindowExposed(full.data(), ExposeMs));

    UlvoGstRenderer renderer;
    UlvoRendererWatcher watcher(&renderer);
    QVERIFY(renderer.setRendererProperty("xid", uint(main->winId())));
    QVERIFY(renderer.setRendererProperty("render-rectangle", "100,80,320,240"));
    QVERIFY(renderer.playUri(QUrl::fromLocalFile(m_clip), 0));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.state(), UlvoRenderer::Playing, WaitMs);
    QCOMPARE(videoSinkName(renderer), QString("glimagesink"));
    QCOMPARE(watcher.lastProperty("colorkey"), QVariant(0u));

    // Just inside and just outside each edge of the rectangle.
    QTRY_VERIFY_WITH_TIMEOUT(isRed(grab(*main).pixel(260, 200)), WaitMs);
    const QImage shot = grab(*main);
    for (const QPoint& inside :
         { QPoint(104, 84), QPoint(415, 84), QPoint(104, 315), QPoint(415, 315) })
        QVERIFY2(isRed(shot.pixel(inside)), qPrintable(QString::number(shot.pixel(inside), 16)));
    for (const QPoint& outside :
         { QPoint(95, 200), QPoint(425, 200), QPoint(260, 75), QPoint(260, 325), QPoint(5, 5) })
        QVERIFY2(isBackground(shot.pixel(outside)),
                 qPrintable(QString::number(shot.pixel(outside), 16)));

    // A window given no rectangle is filled whole; back in the first window
    // the video finds its rectangle again.
    QVERIFY(renderer.setRendererProperty("xid", uint(full->winId())));
    QTRY_VERIFY_WITH_TIMEOUT(isRed(grab(*full).pixel(280, 200)), WaitMs);
    // 4:3 in 560x400: the picture spans the height, with bands left and right.
    QTRY_VERIFY_WITH_TIMEOUT(isRed(grab(*full).pixel(540, 390)), WaitMs);
    QVERIFY(isRed(grab(*full).pixel(20, 5)));
    QVERIFY(renderer.setRendererProperty("xid", uint(main->winId())));
    QTRY_VERIFY_WITH_TIMEOUT(isRed(grab(*main).pixel(260, 200)), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(isBackground(grab(*main).pixel(5, 5)), WaitMs);

    QVERIFY(renderer.stop());
    QVERIFY(watcher.errors.isEmpty());
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

// A song never sets up the video sink (the GL sink opens the display and a
// context to do so); the first clip chooses and builds it, and every later
// item keeps that one.
void TestGstVideo::videoSinkIsBuiltForVideoOnlyAndKept()
{
    LogCapture log;
    UlvoGstRenderer renderer;
    UlvoRendererWatcher watcher(&renderer);
    const auto playToPlaying = [&](const QString& file) {
        watcher.states.clear();
        return renderer.playUri(QUrl::fromLocalFile(file), 0)
            && QTest::qWaitFor([&] { return watcher.state() == UlvoRenderer::Playing; }, WaitMs);
    };
    const auto builtSink = [&renderer]() {
        GstElement* deferred = nullptr;
        g_object_get(renderer.playbin(), "video-sink", &deferred, nullptr);
        GstElement* built = UlvoGstDeferredSink::builtSink(deferred);
        gst_object_unref(deferred);
        if (built)
            gst_object_unref(built);
        return built;
    };

    QVERIFY(playToPlaying(m_song));
    QCOMPARE(builtSink(), nullptr);
    QVERIFY(log.texts().filter("UlvoGstSinkChooser: video").isEmpty());

    QVERIFY(playToPlaying(m_clip));
    GstElement* first = builtSink();
    QVERIFY(first);
    QCOMPARE(videoSinkName(renderer), QString("glimagesink"));
    QVERIFY(playToPlaying(m_song));
    QVERIFY(playToPlaying(m_clip));
    QCOMPARE(builtSink(), first);
    QCOMPARE(log.texts().filter("UlvoGstSinkChooser: video").size(), 1);
    QVERIFY(renderer.stop());
    QVERIFY(watcher.errors.isEmpty());
}

ULVO_TEST_MAIN(TestGstVideo)
#include "tst_gst_video.moc"
