/*
 * Answers property, browse and detail requests from tables the test fills in beforehand. Each
 * request is logged first and then looked up; a property or detail request without an entry is
 * refused, and browse() falls back to the base class. Levels and details can be held back, which
 * lets a test act between the request and its answer: a held level ends through lastLevel(), held
 * details through answerHeldDetails().
 */
#include "FakeSource.h"

#include "FakeBrowseLevel.h"
#include "UlvoCallback.h"

#include <QTimer>

FakeSource::FakeSource(const QString& uuid, const QString& name, QObject* parent)
    : UlvoSource(uuid, name, parent)
    , m_setResult(true)
{
}

FakeSource::~FakeSource() = default;

bool FakeSource::setSourceProperty(const QString& key, const QVariant& value)
{
    m_calls << QStringLiteral("setSourceProperty(%1,%2)").arg(key, value.toString());
    // Keeps the value with its own type, where the log above has only its text. It does not become
    // an answer to requestSourceProperty().
    m_setValues.insert(key, value);
    return m_setResult;
}

bool FakeSource::requestSourceProperty(const QString& key, QObject* receiver, const char* member)
{
    m_calls << QStringLiteral("requestSourceProperty(%1)").arg(key);
    // Tests for the key rather than the value, so a key given an invalid QVariant is still
    // answered.
    if (!m_answers.contains(key))
        return false;
    return UlvoCallback::post(receiver, member, { key, m_answers.value(key) });
}

void FakeSource::setAnswer(const QString& key, const QVariant& value)
{
    m_answers.insert(key, value);
}

void FakeSource::setAnswers(const QMap<QString, QVariant>& answers)
{
    // Replaces the whole table: keys set earlier and absent from the new map are refused from now
    // on.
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

UlvoBrowseModel* FakeSource::browse(const QString& containerId)
{
    m_calls << QStringLiteral("browse(%1)").arg(containerId);
    if (!m_levels.contains(containerId))
        return UlvoSource::browse(containerId);
    // Created without a parent, and m_lastLevel is a QPointer that does not own it, so deleting
    // the level falls to whoever called browse().
    auto* level = new FakeBrowseLevel(m_levels.value(containerId));
    m_lastLevel = level;
    // The zero timer fires once control is back in the event loop, which gives the caller time to
    // connect to completed(). With the level as its context, the timer does nothing if the level
    // is deleted first.
    if (!m_holdLevels)
        QTimer::singleShot(0, level, &FakeBrowseLevel::finish);
    return level;
}

bool FakeSource::requestItemDetails(const QString& itemId, QObject* receiver, const char* member)
{
    m_calls << QStringLiteral("requestItemDetails(%1)").arg(itemId);
    if (!m_details.contains(itemId))
        return false;
    if (m_holdDetails) {
        // The slot name is copied into a QByteArray, since the caller's pointer need not last
        // until the answer.
        m_heldAnswers.append({ receiver, QByteArray(member), itemId });
        return true;
    }
    return UlvoCallback::post(receiver, member, { itemId, m_details.value(itemId) });
}

void FakeSource::setLevel(const QString& containerId, const QVector<UlvoBrowseLevel::Item>& items)
{
    m_levels.insert(containerId, items);
}

void FakeSource::setHoldLevels(bool hold)
{
    m_holdLevels = hold;
}

FakeBrowseLevel* FakeSource::lastLevel() const
{
    return m_lastLevel.data();
}

void FakeSource::setDetails(const QString& itemId, const QVariantMap& details)
{
    m_details.insert(itemId, details);
}

void FakeSource::setHoldDetails(bool hold)
{
    m_holdDetails = hold;
}

void FakeSource::answerHeldDetails()
{
    // The list is copied and emptied before posting, so each held request is answered at most
    // once.
    const QList<HeldAnswer> held = m_heldAnswers;
    m_heldAnswers.clear();
    for (const HeldAnswer& answer : held) {
        // The receiver is null if it was deleted while waiting. The details are looked up now, so
        // a setDetails() made since the request is what gets sent.
        if (answer.receiver) {
            UlvoCallback::post(answer.receiver, answer.member.constData(),
                               { answer.itemId, m_details.value(answer.itemId) });
        }
    }
}
