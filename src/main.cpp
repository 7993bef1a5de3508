#include "UlvoCommandLineUrl.h"
#include "UlvoDialogText.h"
#include "UlvoGUIMain.h"

#include <QApplication>
#include <QDebug>
#include <QString>
#include <QStringList>
#include <QUrl>

int main(int argc, char* argv[])
{
    // Qt removes the options it understands and lowers argc.
    QApplication app(argc, argv);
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
