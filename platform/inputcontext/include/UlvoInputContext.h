#pragma once

#include <QObject>
#include <QString>

// A platform input context: the object a dialog hands text-entry widgets to so
// that a device's own input method (an on-screen keyboard) serves them. The
// desktop has none; devices and tests register theirs with the factory.
class UlvoInputContext : public QObject
{
    Q_OBJECT
public:
    explicit UlvoInputContext(QObject* parent = nullptr);
    ~UlvoInputContext() override;

    virtual QString identifierName() const = 0;
};
