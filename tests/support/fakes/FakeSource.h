#pragma once

#include "UlvoSource.h"

#include <QMap>
#include <QStringList>

// A source for controller tests. It answers the property keys given an answer
// here (through UlvoCallback, later, with (QString key, QVariant value)) and
// refuses every other key; every call is recorded in order as text
// ("requestSourceProperty(title)", "setSourceProperty(signIn,true)").
class FakeSource : public UlvoSource
{
    Q_OBJECT
public:
    FakeSource(const QString& uuid, const QString& name, QObject* parent = nullptr);
    ~FakeSource() override;

    bool setSourceProperty(const QString& key, const QVariant& value) override;
    bool requestSourceProperty(const QString& key, QObject* receiver,
                               const char* member) override;

    void setAnswer(const QString& key, const QVariant& value);
    void setAnswers(const QMap<QString, QVariant>& answers);
    void removeAnswer(const QString& key);
    // What setSourceProperty returns (true by default).
    void setSetResult(bool result);

    QStringList calls() const;
    void clearCalls();
    // The last value set for `key` through setSourceProperty.
    QVariant setValue(const QString& key) const;

private:
    QMap<QString, QVariant> m_answers;
    QMap<QString, QVariant> m_setValues;
    QStringList m_calls;
    bool m_setResult;
};
