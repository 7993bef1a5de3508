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
    // Qt's accessibility bridge asks for the session bus while the first
    // window is built. With no address set, libdbus forks a bus launcher from
    // this multi-threaded process, and that child runs code between fork and
    // exec that can wait forever for a lock another thread held at the fork
    // (AddressSanitizer's allocator, busy on the thread that readies
    // GStreamer): the window is then never built. The bus is the one the
    // runtime folder holds, if any; none is ever launched.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + qgetenv("XDG_RUNTIME_DIR") + "/bus");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
