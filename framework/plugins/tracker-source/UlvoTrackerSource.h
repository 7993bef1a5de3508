#pragma once

#include "UlvoSource.h"

#include <QString>
#include <QVariant>

// The source over the media index. It answers the properties that describe
// it (where the index lives, that it takes queries, whether it is signed in)
// and refuses the device properties it has no value for. "signIn" is a
// command, not a property: setting it true or false signs in or out.
class UlvoTrackerSource : public UlvoSource
{
    Q_OBJECT
public:
    static constexpr const char* Uuid = "UlvoTrackerSource";

    explicit UlvoTrackerSource(QObject* parent = nullptr);
    ~UlvoTrackerSource() override;

    bool setSourceProperty(const QString& key, const QVariant& value) override;
    bool requestSourceProperty(const QString& key, QObject* receiver,
                               const char* member) override;

private:
    QVariant property(const QString& key) const;

    bool m_signedIn;
};
