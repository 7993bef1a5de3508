/*
 * Pairs a message with a type. isValid() means there is an error, judged by type alone.
 */
#include "QSparqlError.h"

QSparqlError::QSparqlError(const QString& message, ErrorType type)
    : m_message(message)
    , m_type(type)
{
}

QString QSparqlError::message() const
{
    return m_message;
}

QSparqlError::ErrorType QSparqlError::type() const
{
    return m_type;
}

bool QSparqlError::isValid() const
{
    return m_type != NoError;
}
