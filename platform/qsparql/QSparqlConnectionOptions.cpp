/*
 * Keeps settings as variants by name; setPath() writes the same entry as setOption() with "path".
 */
#include "QSparqlConnectionOptions.h"

QSparqlConnectionOptions::QSparqlConnectionOptions() = default;

void QSparqlConnectionOptions::setOption(const QString& name, const QVariant& value)
{
    m_options.insert(name, value);
}

QVariant QSparqlConnectionOptions::option(const QString& name) const
{
    return m_options.value(name);
}

void QSparqlConnectionOptions::setPath(const QString& path)
{
    setOption(QStringLiteral("path"), path);
}

// An unset path reads as an empty string.
QString QSparqlConnectionOptions::path() const
{
    return option(QStringLiteral("path")).toString();
}
