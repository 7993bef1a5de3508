/*
 * Runs the current QtTest function again in a child process without root's rights, and turns the
 * child's exit state and output into a verdict for the calling test. A trial run decides between
 * two command prefixes, one that enters a user namespace and one that switches to another user id.
 * The test program and the function to run are appended to the chosen prefix. In the child the
 * effective user is no longer root, so its own call to delegate() returns false and the test body
 * runs there.
 */
#include "PlainUser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int ChildMs = 300000;
constexpr int NobodyId = 65534;

QStringList namespaceCommand()
{
    return { QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-user=1000"),
             QStringLiteral("--map-group=1000"), QStringLiteral("--") };
}

QStringList nobodyCommand()
{
    return { QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(NobodyId),
             QStringLiteral("--regid=%1").arg(NobodyId), QStringLiteral("--clear-groups"),
             QStringLiteral("--") };
}

bool userNamespacesWork()
{
    // Tried once per process and remembered. A missing or failing "unshare" makes this false,
    // which selects the other command.
    static const bool work = [] {
        QProcess probe;
        probe.start(namespaceCommand().first(),
                    namespaceCommand().mid(1) << QStringLiteral("true"));
        return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0;
    }();
    return work;
}

} // namespace

bool PlainUser::delegate()
{
    if (::geteuid() != 0)
        return false;
    const bool inNamespace = userNamespacesWork();
    QStringList command = inNamespace ? namespaceCommand() : nobodyCommand();
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // QtTest takes a single data row as "function:row"; without a row the function name stands
    // alone.
    command << QCoreApplication::applicationFilePath()
            << (tag.isEmpty() ? function : function + QLatin1Char(':') + tag);

    // The child's own runtime and cache folders: Qt wants the runtime folder
    // to be its user's, and "nobody" can write none of root's.
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    const QString cache = home.filePath(QStringLiteral("cache"));
    QDir().mkpath(runtime);
    QDir().mkpath(cache);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root made these folders, so they must be handed over before user 65534 can write to them.
    if (!inNamespace) {
        for (const QString& folder : { home.path(), runtime, cache })
            ::chown(QFile::encodeName(folder).constData(), NobodyId, NobodyId);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!inNamespace)
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(command.first(), command.mid(1));
    const bool finished = child.waitForFinished(ChildMs);
    // After five minutes the child is killed; the wait below then collects it, so that its output
    // can be read.
    if (!finished)
        child.kill();
    child.waitForFinished();
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Passed, not skipped: the line QtTest writes for this function and row.
    const QString passed = QStringLiteral("::%1(%2)").arg(function, tag);
    // Exit code 0 is not enough, as a skipped test gives it too. For function f and row r, a line
    // must start with "PASS   : " and end with "::f(r)".
    bool ran = false;
    for (const QString& line : output.split(QLatin1Char('\n')))
        ran = ran || (line.startsWith(QLatin1String("PASS   : ")) && line.endsWith(passed));
    const QString why = QStringLiteral("as %1: %2\n%3")
                            .arg(inNamespace ? QStringLiteral("an unprivileged user")
                                             : QStringLiteral("nobody"),
                                 command.join(QLatin1Char(' ')), output.right(6000));
    // Called directly because the QVERIFY macro returns without a value, which a bool function
    // cannot do. True is returned even after a failure, since the verdict is already recorded.
    QTest::qVerify(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                       && ran,
                   "the test passed as an ordinary user", qPrintable(why), __FILE__, __LINE__);
    return true;
}
