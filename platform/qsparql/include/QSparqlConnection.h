#pragma once

#include "QSparqlConnectionOptions.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class UlvoQueryEngine;

// A connection to a SPARQL endpoint, opened by driver name. The one driver is
// "QTRACKER", over the media index; a connection with any other name is not
// valid, and every query through it fails with an error naming the driver.
// Queries run on the connection's reader thread, never the caller's.
class QSparqlConnection : public QObject
{
    Q_OBJECT
public:
    explicit QSparqlConnection(const QString& type,
                               const QSparqlConnectionOptions& options = QSparqlConnectionOptions(),
                               QObject* parent = nullptr);
    ~QSparqlConnection() override;

    bool isValid() const;
    QString driverName() const;
    QSparqlConnectionOptions options() const;

    static QStringList drivers();

private:
    friend class QSparqlQueryModel;
    // Shared with the models of this connection, which may outlive it.
    QSharedPointer<UlvoQueryEngine> engine() const;

    QString m_driverName;
    QSparqlConnectionOptions m_options;
    QSharedPointer<UlvoQueryEngine> m_engine;
};
