// Draws the scaling figures of a bench CSV (the rows that name a chart and a
// size) as one PNG: a panel per chart, ours beside the baseline, log-log.
// Prints a summary of the whole CSV: how many figures, how many held, and
// each one that failed. Exits 0 whether bounds held or not.
//
// Usage: ulvo-bench-chart CSV PNG

#include "BenchCsv.h"
#include "ScalingChart.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ulvo-bench-chart CSV PNG\n");
        return 2;
    }
    BenchCsv csv;
    QString error;
    if (!csv.read(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QStringList header = csv.header();
    ScalingChart chart;
    int held = 0;
    QStringList failed;
    for (const BenchCsv::Row& row : csv.rows()) {
        if (row.value(header, QStringLiteral("holds")) == QLatin1String("ok"))
            ++held;
        else
            failed << row.value(header, QStringLiteral("bench")) + QStringLiteral(" | ")
                    + row.value(header, QStringLiteral("figure"));
        const QString name = row.value(header, QStringLiteral("chart"));
        const double size = row.value(header, QStringLiteral("size")).toDouble();
        if (name.isEmpty() || size <= 0)
            continue;
        chart.add(name, row.value(header, QStringLiteral("unit")), size,
                  row.value(header, QStringLiteral("ours")).toDouble(),
                  row.value(header, QStringLiteral("baseline")).toDouble(),
                  row.value(header, QStringLiteral("holds")) == QLatin1String("ok"));
    }
    const QString png = QString::fromLocal8Bit(argv[2]);
    if (!chart.draw().save(png, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
        return 1;
    }
    std::printf("Chart of %d scaling series written to %s\n", chart.panelCount(), qPrintable(png));
    std::printf("Summary: %d figures, %d held, %d failed\n", int(csv.rows().size()), held,
                int(failed.size()));
    for (const QString& figure : failed)
        std::printf("  FAILED: %s\n", qPrintable(figure));
    return 0;
}
