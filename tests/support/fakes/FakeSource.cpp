#include "FakeSource.h"

#include "UlvoCallback.h"

FakeSource::FakeSource(const QString& uuid, const QString& name, QObject* parent)
    : UlvoSource(uuid, name, parent)
    , m_setResult(true)
{
}

FakeSource::~FakeSource() = default;

bool FakeSource::setSourceProperty(const QString& key, const QVariant& value)
{
    m_calls << QStringLiteral("setSourceProperty(%1,%2)").arg(key, value.toString());
    m_setValues.insert(key, value);
    return m_setResult;
}

bool FakeSource::requestSourceProperty(const QString& key, QObject* receiver,
                                       const char* member)
{
    m_calls << QStringLiteral("requestSourceProperty(%1)").arg(key);
    if (!m_answers.contains(key))
        return false;
    return UlvoCallback::post(receiver, member, {key, m_answers.value(key)});
}

void FakeSource::setAnswer(const QString& key, const QVariant& value)
{
    m_answers.insert(key, value);
}

void FakeSource::setAnswers(const QMap<QString, QVariant>& answers)
{
    m_answers = answers;
}

void FakeSource::removeAnswer(const QString& key)
{
    m_answers.remove(key);
}

void FakeSource::setSetResult(bool result)
{
    m_setResult = result;
}

QStringList FakeSource::calls() const
{
    return m_calls;
}

void FakeSource::clearCalls()
{
    m_calls.clear();
}

QVariant FakeSource::setValue(const QString& key) const
{
    return m_setValues.value(key);
}
