/*
 * Pairs a message with an error type; built without arguments, it carries an empty message and
 * NoError, so a failure has to name its type.
 */
#pragma once

#include "ulvo_qsparql_export.h"

#include <QString>

// Why a SPARQL query failed.
class ULVO_QSPARQL_EXPORT QSparqlError
{
public:
    enum ErrorType {
        NoError = 0,
        ConnectionError,
        StatementError,
        TransactionError,
        BackendError,
        UnknownError
    };

    QSparqlError(const QString& message = QString(), ErrorType type = NoError);

    QString message() const;
    ErrorType type() const;
    bool isValid() const;

private:
    QString m_message;
    ErrorType m_type;
};
