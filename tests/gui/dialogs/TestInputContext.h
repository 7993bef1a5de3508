#pragma once

#include "UlvoInputContext.h"

// An input context a test hands to the dialogs that take one.
class TestInputContext : public UlvoInputContext
{
    Q_OBJECT
public:
    using UlvoInputContext::UlvoInputContext;

    QString identifierName() const override;
};
