#pragma once

#include <QString>

// One bench program's figures. Each is printed on standard output as it is
// added, one line per figure, and appended as a row to the CSV file that
// ULVO_BENCH_CSV names (when set). Ratios are ours / baseline.
class BenchReport
{
public:
    enum Bound { OursAtMost, RatioAtMost, RatioAtLeast };

    struct Figure
    {
        QString what;
        QString unit;
        double ours = 0;
        double baseline = 0;
        QString baselineWhat;
        Bound bound = RatioAtMost;
        double limit = 0;
        // Scaling figures name the chart they belong to and the input size they
        // were measured at; the chart draws ours and the baseline against size.
        QString chart;
        qint64 size = 0;
    };

    explicit BenchReport(const QString& bench);

    // Whether the figure's bound holds.
    bool add(const Figure& figure);
    // The same in one call; a scaling figure names its chart and size.
    bool add(const QString& what, const QString& unit, double ours, double baseline,
             const QString& baselineWhat, Bound bound, double limit,
             const QString& chart = QString(), qint64 size = 0);
    // A failure that leaves no figure to print (a fixture that could not be made).
    void fail(const QString& what, const QString& why);
    // 0 when every bound held and nothing failed.
    int exitCode() const;

private:
    void appendCsv(const QStringList& fields) const;

    QString m_bench;
    bool m_failed;
};
