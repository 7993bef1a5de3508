/*
 * Chooses a query engine by driver name on construction. A known name gets an engine on the given
 * path or the default one; for other names the pointer stays null, and isValid() tests just that.
 */
#include "QSparqlConnection.h"

#include "UlvoMediaStore.h"
#include "UlvoQueryEngine.h"

QSparqlConnection::QSparqlConnection(const QString& type, const QSparqlConnectionOptions& options,
                                     QObject* parent)
    : QObject(parent)
    , m_driverName(type)
    , m_options(options)
{
    if (drivers().contains(type)) {
        const QString path = options.path().isEmpty() ? UlvoMediaStore::defaultPath()
                                                      : options.path();
        m_engine.reset(new UlvoQueryEngine(path));
    }
}

QSparqlConnection::~QSparqlConnection() = default;

bool QSparqlConnection::isValid() const
{
    return !m_engine.isNull();
}

QString QSparqlConnection::driverName() const
{
    return m_driverName;
}

QSparqlConnectionOptions QSparqlConnection::options() const
{
    return m_options;
}

QStringList QSparqlConnection::drivers()
{
    return { QStringLiteral("QTRACKER") };
}

// Returns a shared pointer, so a model still holding it keeps the engine alive.
QSharedPointer<UlvoQueryEngine> QSparqlConnection::engine() const
{
    return m_engine;
}
