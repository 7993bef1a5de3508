#pragma once

#include "ulvo_qsparql_export.h"

#include <QString>

// The text of a SPARQL query and what kind of statement it is.
class ULVO_QSPARQL_EXPORT QSparqlQuery
{
public:
    enum StatementType {
        SelectStatement = 0,
        AskStatement,
        ConstructStatement,
        InsertStatement,
        DeleteStatement
    };

    explicit QSparqlQuery(const QString& query = QString(), StatementType type = SelectStatement);

    QString query() const;
    void setQuery(const QString& query);
    StatementType type() const;

private:
    QString m_query;
    StatementType m_type;
};
