#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// A receiver with slots of the shapes the framework answers: values,
// references, variants, overloads, none.
class UlvoFuzzReceiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;

public slots:
    void none()
    {
        ++calls;
    }
    void status(QString, uint, int, QString)
    {
        ++calls;
    }
    void position(int)
    {
        ++calls;
    }
    void position(QString)
    {
        ++calls;
    }
    void property(QString& key, QVariant& value)
    {
        key.append(QLatin1Char('!'));
        value = key;
        ++calls;
    }
    void values(const QString&, const QVariant&, bool, double)
    {
        ++calls;
    }
    void many(int, int, int, int, int, int, int, int, int, int)
    {
        ++calls;
    }
};
