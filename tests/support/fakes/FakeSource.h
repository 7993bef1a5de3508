#pragma once

#include "UlvoBrowseLevel.h"
#include "UlvoSource.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class FakeBrowseLevel;

// A source for controller tests. It answers the property keys given an answer
// here (through UlvoCallback, later, with (QString key, QVariant value)) and
// refuses every other key; every call is recorded in order as text
// ("requestSourceProperty(title)", "setSourceProperty(signIn,true)",
// "browse(id)", "requestItemDetails(id)"). It browses the levels given it
// (others as a source that cannot browse) and answers details given it.
class FakeSource : public UlvoSource
{
    Q_OBJECT
public:
    FakeSource(const QString& uuid, const QString& name, QObject* parent = nullptr);
    ~FakeSource() override;

    bool setSourceProperty(const QString& key, const QVariant& value) override;
    bool requestSourceProperty(const QString& key, QObject* receiver, const char* member) override;
    UlvoBrowseModel* browse(const QString& containerId) override;
    bool requestItemDetails(const QString& itemId, QObject* receiver, const char* member) override;

    // browse(containerId) gives a FakeBrowseLevel of these rows, which
    // completes at once after it is returned unless levels are held: then
    // only when the test finishes it (lastLevel()).
    void setLevel(const QString& containerId, const QVector<UlvoBrowseLevel::Item>& items);
    void setHoldLevels(bool hold);
    FakeBrowseLevel* lastLevel() const;
    // requestItemDetails(itemId) is answered with these, later; held answers
    // wait for answerHeldDetails(). Ids without details are refused.
    void setDetails(const QString& itemId, const QVariantMap& details);
    void setHoldDetails(bool hold);
    void answerHeldDetails();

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
    struct HeldAnswer
    {
        QPointer<QObject> receiver;
        QByteArray member;
        QString itemId;
    };

    QMap<QString, QVector<UlvoBrowseLevel::Item>> m_levels;
    bool m_holdLevels = false;
    QPointer<FakeBrowseLevel> m_lastLevel;
    QMap<QString, QVariantMap> m_details;
    bool m_holdDetails = false;
    QList<HeldAnswer> m_heldAnswers;
    QMap<QString, QVariant> m_answers;
    QMap<QString, QVariant> m_setValues;
    QStringList m_calls;
    bool m_setResult;
};
