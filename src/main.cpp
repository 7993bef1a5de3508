#include "UlvoCommandLineUrl.h"
#include "UlvoDialogText.h"
#include "UlvoGUIMain.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <ctime>

namespace {

// With ULVO_FIRST_PAINT_STAMP set, the main window's first paint event writes
// "first-paint NANOSECONDS" (CLOCK_MONOTONIC) to standard output: the
// start-up benchmark's end mark. Unset, nothing is installed.
class FirstPaintStamp : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QMainWindow*>(watched)) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first-paint %lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    // The window draws nothing through OpenGL (a video sink opens a GL
    // context of its own when it needs one). Without Qt's GLX integration,
    // creating the window does not load the GL driver, which otherwise holds
    // the first paint up and, behind the dynamic loader's lock, the start of
    // GStreamer beside it. A value the user set stays.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // Qt removes the options it understands and lowers argc.
    QApplication app(argc, argv);
    FirstPaintStamp firstPaint;
    if (qEnvironmentVariableIsSet("ULVO_FIRST_PAINT_STAMP"))
        app.installEventFilter(&firstPaint);
    UlvoGUIMain* guiMain = new UlvoGUIMain(&app);

    QStringList firstArguments;
    // An address among them may carry a password; the log never shows one.
    for (int i = 0; i < argc && i < 3; ++i)
        firstArguments << UlvoDialogText::forLog(QString::fromLocal8Bit(argv[i]));
    qDebug() << "argc:" << argc << "arguments:" << firstArguments;

    if (UlvoCommandLineUrl::isGiven(argc)) {
        const QUrl url = UlvoCommandLineUrl::fromArguments(argc, argv);
        // QUrl writes itself to the log without its password.
        qDebug() << "Found URL:" << url;
        // Whatever the file is, it is offered as a PLS playlist.
        if (url.isValid())
            guiMain->playPlaylist(url, QStringLiteral("audio/x-scpls"));
    }
    return app.exec();
}
