/*
 * Gives the fuzz targets their shared application object, quiet logging, input splitting and a way
 * to abort on a broken invariant.
 */
#include "UlvoFuzzSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void dropMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // A fatal message still ends the run, with its text kept.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

namespace UlvoFuzzSupport {

QCoreApplication* application()
{
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these cannot
    // be ordinary locals.
    static int argc = 1;
    static char name[] = "ulvo-fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

void silenceLogging()
{
    qInstallMessageHandler(dropMessage);
}

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

QByteArray takeField(QByteArray* rest, char separator)
{
    const int at = rest->indexOf(separator);
    if (at < 0) {
        const QByteArray field = *rest;
        rest->clear();
        return field;
    }
    const QByteArray field = rest->left(at);
    // Drops the separator too: "ab\ncd" yields "ab" and leaves "cd", while "ab\n" leaves nothing,
    // so a caller looping until empty sees one field.
    rest->remove(0, at + 1);
    return field;
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz invariant broken: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace UlvoFuzzSupport
