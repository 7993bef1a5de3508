/*
 * Carries query text and statement type without parsing either; setQuery() replaces the text and
 * keeps the type.
 */
#include "QSparqlQuery.h"

QSparqlQuery::QSparqlQuery(const QString& query, StatementType type)
    : m_query(query)
    , m_type(type)
{
}

QString QSparqlQuery::query() const
{
    return m_query;
}

void QSparqlQuery::setQuery(const QString& query)
{
    m_query = query;
}

QSparqlQuery::StatementType QSparqlQuery::type() const
{
    return m_type;
}
