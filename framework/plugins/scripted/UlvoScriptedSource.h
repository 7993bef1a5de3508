#pragma once

#include "UlvoScriptAction.h"
#include "UlvoScriptSection.h"
#include "UlvoSource.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

class UlvoScriptedDevice;

// A source whose properties and sign-in come from a script. It answers
// "signedIn" always, "signIn" with the account it signs in as (when the
// script names one), and the properties the script gives; while signed out,
// a source that requires sign-in answers nothing else. Setting "signIn" true
// or false signs in or out. A password the script gives is never reported,
// logged or shown. Answers come later, from the event loop.
class UlvoScriptedSource : public UlvoSource
{
    Q_OBJECT
public:
    UlvoScriptedSource(const UlvoScriptSection& section, const QString& name,
                       UlvoScriptedDevice* device, QObject* parent = nullptr);
    ~UlvoScriptedSource() override;

    bool setSourceProperty(const QString& key, const QVariant& value) override;
    bool requestSourceProperty(const QString& key, QObject* receiver, const char* member) override;

    bool isSignedIn() const;
    // What the script does; from the event loop.
    void perform(const UlvoScriptAction& action);

private:
    bool answers(const QString& key) const;
    QVariant value(const QString& key) const;
    void setSignedIn(bool signedIn);

    QPointer<UlvoScriptedDevice> m_device;
    QMap<QString, QVariant> m_properties;
    QString m_account;
    bool m_hasPassword;
    bool m_signInRequired;
    bool m_signedIn;
};
