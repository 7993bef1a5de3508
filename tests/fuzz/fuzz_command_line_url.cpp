// The command line's URL: the input split at NUL bytes into arguments, the
// last one read as main() reads it, then logged and checked as main() does.
#include "UlvoCommandLineUrl.h"
#include "UlvoDialogText.h"
#include "UlvoFuzzSupport.h"

#include <QDebug>
#include <QList>
#include <QVector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UlvoFuzzSupport::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray rest = UlvoFuzzSupport::bytes(data, size);
    // Program name first, as the system passes it.
    QList<QByteArray> arguments = { QByteArray("ulvo-test-gui") };
    while (!rest.isEmpty() && arguments.size() < 8)
        arguments.append(UlvoFuzzSupport::takeField(&rest, '\0'));
    QVector<const char*> argv;
    for (const QByteArray& argument : arguments)
        argv.append(argument.constData());
    const int argc = argv.size();
    argv.append(nullptr);

    if (!UlvoCommandLineUrl::isGiven(argc))
        return 0;
    const QUrl url = UlvoCommandLineUrl::fromArguments(argc, argv.constData());
    QString logged;
    QDebug(&logged) << "Found URL:" << url;
    if (url.isValid()) {
        UlvoDialogText::forLog(url.toString());
        url.toEncoded();
        if (url.isLocalFile())
            url.toLocalFile();
    }
    return 0;
}
