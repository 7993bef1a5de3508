/*
 * Judges each figure against its bound, then writes the same verdict to standard output and to the
 * optional CSV file. Every add() ends in the overload that takes a Figure, and fail() covers cases
 * without numbers. Both can set m_failed, which is not cleared again, so exitCode() reflects the
 * whole run.
 */
#include "BenchReport.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

QString number(double value)
{
    // Seven digits from 1000 up keep larger figures out of exponent form: 123456 stays as it is,
    // where four digits would give 1.235e+05. Below that, 12.3456 becomes 12.35.
    return QString::number(value, 'g', value >= 1000 ? 7 : 4);
}

QString boundText(const BenchReport::Figure& figure)
{
    switch (figure.bound) {
    case BenchReport::OursAtMost:
        return QStringLiteral("ours <= %1 %2").arg(number(figure.limit), figure.unit);
    case BenchReport::RatioAtMost:
        return QStringLiteral("ratio <= %1").arg(number(figure.limit));
    case BenchReport::RatioAtLeast:
        return QStringLiteral("ratio >= %1").arg(number(figure.limit));
    }
    return QString();
}

// Limits are inclusive: a ratio of exactly 2 passes both "at most 2" and "at least 2".
bool holds(const BenchReport::Figure& figure, double ratio)
{
    switch (figure.bound) {
    case BenchReport::OursAtMost:
        return figure.ours <= figure.limit;
    case BenchReport::RatioAtMost:
        return ratio <= figure.limit;
    case BenchReport::RatioAtLeast:
        return ratio >= figure.limit;
    }
    return false;
}

// Text with a comma or a quote is wrapped in quotes and its own quotes are doubled, so 5" disc
// becomes "5"" disc". The argument is a copy because replace() edits in place.
QString csvField(QString text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    return QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\""))
        + QLatin1Char('"');
}

} // namespace

BenchReport::BenchReport(const QString& bench)
    : m_bench(bench)
    , m_failed(false)
{
}

bool BenchReport::add(const QString& what, const QString& unit, double ours, double baseline,
                      const QString& baselineWhat, Bound bound, double limit, const QString& chart,
                      qint64 size)
{
    Figure f;
    f.what = what;
    f.unit = unit;
    f.ours = ours;
    f.baseline = baseline;
    f.baselineWhat = baselineWhat;
    f.bound = bound;
    f.limit = limit;
    f.chart = chart;
    f.size = size;
    return add(f);
}

bool BenchReport::add(const Figure& figure)
{
    const double ratio = figure.baseline > 0 ? figure.ours / figure.baseline : 0;
    // Without a positive baseline the ratio is set to 0, which would meet any RatioAtMost limit of
    // 0 or more. Ratio bounds therefore fail in that case, while OursAtMost needs no baseline.
    const bool ok = holds(figure, ratio) && (figure.baseline > 0 || figure.bound == OursAtMost);
    m_failed = m_failed || !ok;
    // All nine texts go in with one arg() call, so a percent sign inside a name is not taken for a
    // placeholder. %4 appears twice to put the unit after both numbers.
    const QString line = QStringLiteral("%1 | %2 | ours %3 %4 | baseline %5 %4 (%6) | "
                                        "ratio %7 | bound %8 | %9")
                             .arg(m_bench, figure.what, number(figure.ours), figure.unit,
                                  number(figure.baseline), figure.baselineWhat, number(ratio),
                                  boundText(figure), ok ? "ok" : "FAILED");
    std::printf("%s\n", qPrintable(line));
    // Flushed per line so that finished figures are still seen if the program dies later, even
    // through a pipe.
    std::fflush(stdout);
    appendCsv({ m_bench, figure.what, number(figure.ours), number(figure.baseline), figure.unit,
                figure.baselineWhat, number(ratio), boundText(figure),
                ok ? QStringLiteral("ok") : QStringLiteral("FAILED"), figure.chart,
                figure.size > 0 ? QString::number(figure.size) : QString() });
    return ok;
}

void BenchReport::fail(const QString& what, const QString& why)
{
    m_failed = true;
    std::printf("%s | %s | FAILED: %s\n", qPrintable(m_bench), qPrintable(what), qPrintable(why));
    std::fflush(stdout);
    // The row has the same eleven columns as in add(), with the reason in the place of the
    // baseline's description. Change both lists together.
    appendCsv({ m_bench, what, QString(), QString(), QString(), why, QString(), QString(),
                QStringLiteral("FAILED"), QString(), QString() });
}

int BenchReport::exitCode() const
{
    return m_failed ? 1 : 0;
}

void BenchReport::appendCsv(const QStringList& fields) const
{
    const QString path = qEnvironmentVariable("ULVO_BENCH_CSV");
    if (path.isEmpty())
        return;
    QFile file(path);
    // A CSV file that cannot be opened is skipped silently and leaves the exit code as it was.
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QStringList quoted;
    for (const QString& field : fields)
        quoted << csvField(field);
    // The temporary stream flushes when the statement ends, while the file is still open.
    QTextStream(&file) << quoted.join(QLatin1Char(',')) << '\n';
}
