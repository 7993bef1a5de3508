#include "TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QtGlobal>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

void ulvoPrepareTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QByteArray dir = QDir::tempPath().toLocal8Bit() + "/ulvo-test-runtime-XXXXXX";
        if (mkdtemp(dir.data())) {
            chmod(dir.constData(), 0700);
            qputenv("XDG_RUNTIME_DIR", dir);
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
