/*
 * Gives the test input context a fixed name to identify it.
 */
#include "TestInputContext.h"

QString TestInputContext::identifierName() const
{
    return QStringLiteral("TestInputContext");
}
