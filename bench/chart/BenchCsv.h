#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rows of the bench CSV, each a map from the header's column names to
// the row's fields (RFC 4180 quoting: fields with commas or quotes are in
// double quotes, a quote inside doubled).
class BenchCsv
{
public:
    struct Row
    {
        QStringList fields;
        QString value(const QStringList& header, const QString& column) const;
    };

    bool read(const QString& path, QString* error);
    QStringList header() const;
    QList<Row> rows() const;

    static QStringList splitLine(const QString& line);

private:
    QStringList m_header;
    QList<Row> m_rows;
};
