#pragma once

#include <QString>

// Why a SPARQL query failed.
class QSparqlError
{
public:
    enum ErrorType { NoError = 0, ConnectionError, StatementError, TransactionError,
                     BackendError, UnknownError };

    QSparqlError(const QString& message = QString(), ErrorType type = NoError);

    QString message() const;
    ErrorType type() const;
    bool isValid() const;

private:
    QString m_message;
    ErrorType m_type;
};
