#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class QCoreApplication;

// What every fuzz target needs around the code under test.
namespace UlvoFuzzSupport {

// A QCoreApplication for targets whose code posts events or reads the
// application's paths; made once, kept for the process.
QCoreApplication* application();

// Drops Qt's log output: parsers of outside input warn about bad input by
// design, and a line per execution would dominate the run.
void silenceLogging();

QByteArray bytes(const uint8_t* data, size_t size);

// Splits off the text up to the first `separator` (all of it when there is
// none) and leaves the rest in `rest`.
QByteArray takeField(QByteArray* rest, char separator = '\n');

// Stops the run with a message libFuzzer keeps with the input.
[[noreturn]] void fail(const char* what, const QString& detail = QString());

} // namespace UlvoFuzzSupport
