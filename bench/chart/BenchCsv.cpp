/*
 * Loads the CSV into a header and rows of strings, one record per line, and finds a cell by
 * looking up its column's name in the header, so callers don't depend on the column order.
 */
#include "BenchCsv.h"

#include <QFile>
#include <QTextStream>

QString BenchCsv::Row::value(const QStringList& header, const QString& column) const
{
    const int index = header.indexOf(column);
    // A row shorter than the header gives an empty string, just as an unknown column does.
    return index >= 0 ? fields.value(index) : QString();
}

bool BenchCsv::read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    m_header = splitLine(in.readLine());
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.trimmed().isEmpty())
            m_rows.append({ splitLine(line) });
    }
    return true;
}

QStringList BenchCsv::header() const
{
    return m_header;
}

QList<BenchCsv::Row> BenchCsv::rows() const
{
    return m_rows;
}

QStringList BenchCsv::splitLine(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted && c == QLatin1Char('"')) {
            // A doubled quote inside quotes stands for one: a,"b,""c""" splits into a and b,"c".
            if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (!quoted && c == QLatin1Char('"')) {
            quoted = true;
        } else if (!quoted && c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here; an empty line gives one empty field.
    fields << field;
    return fields;
}
