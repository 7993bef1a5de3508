// The start-up figure's baseline: a Qt program that shows the main window's
// form (forms/MainWindow.ui through uic) and nothing else. Its first paint is
// marked as the program's is: "first-paint NANOSECONDS" (CLOCK_MONOTONIC) on
// standard output, from an application event filter.

#include "ui_MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>

#include <cstdio>
#include <ctime>

namespace {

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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaintStamp firstPaint;
    app.installEventFilter(&firstPaint);
    QMainWindow window;
    Ui::MainWindow form;
    form.setupUi(&window);
    window.show();
    return app.exec();
}
