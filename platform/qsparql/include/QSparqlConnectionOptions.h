#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// Settings of a connection. The "QTRACKER" driver reads "path": the media
// index to query (default: the framework's store, ULVO_STORE or the user's
// data folder). Other options are kept and ignored.
class QSparqlConnectionOptions
{
public:
    QSparqlConnectionOptions();

    void setOption(const QString& name, const QVariant& value);
    QVariant option(const QString& name) const;

    void setPath(const QString& path);
    QString path() const;

private:
    QMap<QString, QVariant> m_options;
};
