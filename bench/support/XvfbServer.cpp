/*
 * Starts Xvfb as a child process, learns its display number from its output and ends it in the
 * destructor. display() is empty until start() has succeeded.
 */
#include "XvfbServer.h"

#include <QStringList>

namespace {

// Milliseconds for each single wait, not for the whole start or shutdown.
constexpr int StartMs = 30000;

} // namespace

XvfbServer::~XvfbServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // The server gets time to exit by itself before it is killed; the last wait collects the
    // killed process.
    if (!m_server.waitForFinished(StartMs))
        m_server.kill();
    m_server.waitForFinished(StartMs);
}

bool XvfbServer::start(QString* error)
{
    // -displayfd: the server takes the first free display and writes its
    // number to our end of the pipe once it accepts connections.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"),
                   { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                     QStringLiteral("+extension"), QStringLiteral("GLX"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    QByteArray output;
    // Output can arrive in pieces, so only the newline proves that the number is complete: "99"
    // and a newline become ":99".
    while (!output.contains('\n')) {
        if (!m_server.waitForReadyRead(StartMs)) {
            *error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
            return false;
        }
        output += m_server.readAllStandardOutput();
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(output.trimmed());
    return true;
}

QString XvfbServer::display() const
{
    return m_display;
}
