/*
 * Supplies the out-of-line constructor and destructor of an abstract QObject base.
 */
#include "UlvoInputContext.h"

UlvoInputContext::UlvoInputContext(QObject* parent)
    : QObject(parent)
{
}

UlvoInputContext::~UlvoInputContext() = default;
