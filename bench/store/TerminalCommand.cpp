#include "TerminalCommand.h"

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// What the child wrote last reaches this side within moments of its end.
constexpr int LastOutputMs = 20;

} // namespace

TerminalCommand::Result TerminalCommand::run(const QString& program, const QStringList& arguments)
{
    Result result;
    // Everything the child needs is made before the fork: between fork and
    // exec it may only call what is async-signal-safe.
    std::vector<QByteArray> storage{ QFile::encodeName(program) };
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& text : storage)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    QElapsedTimer clock;
    clock.start();
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) {
        result.error = QStringLiteral("forkpty: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return result;
    }
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The terminal's other side stays open here too until the child has been
    // reaped: once every holder has closed it, a read may report the hang-up
    // before the child's last lines have come through.
    const int held = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
    std::thread reader([terminal, &result] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got > 0)
                result.output.append(buffer, int(got));
            else if (got < 0 && errno == EINTR)
                continue;
            else
                break; // EIO once the other side is closed
        }
    });
    int status = 0;
    struct rusage usage;
    pid_t waited;
    do {
        waited = ::wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    const double wallMs = clock.nsecsElapsed() / 1e6;
    std::this_thread::sleep_for(std::chrono::milliseconds(LastOutputMs));
    if (held >= 0)
        ::close(held);
    reader.join();
    result.wallMs = wallMs;
    ::close(terminal);
    if (waited != pid) {
        result.error = QStringLiteral("wait4: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return result;
    }
    result.peakMB = usage.ru_maxrss / 1024.0; // kilobytes
    if (!WIFEXITED(status)) {
        result.error = QStringLiteral("%1 ended by signal %2").arg(program).arg(WTERMSIG(status));
        return result;
    }
    result.ran = true;
    result.exitCode = WEXITSTATUS(status);
    if (result.exitCode == 127)
        result.error = QStringLiteral("%1 could not be run").arg(program);
    return result;
}
