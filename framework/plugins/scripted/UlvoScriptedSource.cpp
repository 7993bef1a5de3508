/*
 * Keeps a signed-in flag and a property map, both seeded from a script section, and answers
 * property requests from them. A request passes answers() first and then goes to UlvoScriptedReply
 * with a function that reads value() when it is called, so the answer shows the state of that
 * moment. The flag changes through setSourceProperty() or perform(), and both end in
 * setSignedIn().
 */
#include "UlvoScriptedSource.h"

#include "UlvoScriptedDevice.h"
#include "UlvoScriptedReply.h"

#include <QtDebug>

namespace {
const QString SignIn = QStringLiteral("signIn");
const QString SignedIn = QStringLiteral("signedIn");
} // namespace

// A negative section.signedIn falls back on the opposite of signInRequired: a source that requires
// sign-in starts signed out, another one signed in. Of the password, just whether there is one is
// kept.
UlvoScriptedSource::UlvoScriptedSource(const UlvoScriptSection& section, const QString& name,
                                       UlvoScriptedDevice* device, QObject* parent)
    : UlvoSource(section.uuid, name, parent)
    , m_device(device)
    , m_account(section.account)
    , m_hasPassword(!section.password.isEmpty())
    , m_signInRequired(section.signInRequired)
    , m_signedIn(section.signedIn < 0 ? !section.signInRequired : section.signedIn == 1)
{
    for (const auto& property : section.properties)
        m_properties.insert(property.first, property.second);
}

UlvoScriptedSource::~UlvoScriptedSource() = default;

bool UlvoScriptedSource::setSourceProperty(const QString& key, const QVariant& value)
{
    if (key != SignIn || !value.canConvert<bool>()) {
        qWarning().noquote() << "UlvoScriptedSource:" << name() << "cannot set property" << key;
        return false;
    }
    const bool signIn = value.toBool();
    UlvoScriptedDevice::Reaction reaction;
    // m_device is a QPointer and reads null once the device is gone; the default reaction then
    // decides.
    if (m_device)
        reaction = m_device->react(signIn ? QStringLiteral("sign-in") : QStringLiteral("sign-out"));
    if (reaction.refused)
        return false;
    // When the reaction reports the effect itself, the flag is left for a SignedIn action in
    // perform() to change.
    if (!reaction.reportsEffect)
        setSignedIn(signIn);
    return true;
}

bool UlvoScriptedSource::requestSourceProperty(const QString& key, QObject* receiver,
                                               const char* member)
{
    if (!receiver || !member || !answers(key))
        return false;
    // The lambda captures this, so this is also passed as the owner: the values are asked for only
    // while it lives.
    return UlvoScriptedReply::answer(m_device, this, key, receiver, member, [this, key]() {
        return QList<QVariant>{ key, value(key) };
    });
}

bool UlvoScriptedSource::isSignedIn() const
{
    return m_signedIn;
}

void UlvoScriptedSource::perform(const UlvoScriptAction& action)
{
    if (action.kind == UlvoScriptAction::SignedIn)
        setSignedIn(action.on);
    else if (action.kind == UlvoScriptAction::Property)
        m_properties.insert(action.name, action.value);
}

bool UlvoScriptedSource::answers(const QString& key) const
{
    if (key == SignedIn)
        return true;
    if (key == SignIn)
        return !m_account.isEmpty();
    // Checked after the two sign-in keys, so that those can be answered while signed out.
    if (m_signInRequired && !m_signedIn)
        return false;
    return m_properties.contains(key);
}

QVariant UlvoScriptedSource::value(const QString& key) const
{
    if (key == SignedIn)
        return m_signedIn;
    if (key == SignIn)
        return m_account;
    return m_properties.value(key);
}

void UlvoScriptedSource::setSignedIn(bool signedIn)
{
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    if (!signedIn) {
        qInfo().noquote() << "UlvoScriptedSource:" << name() << "signed out";
        return;
    }
    const QString who = m_account.isEmpty() ? QString() : QStringLiteral(" as ") + m_account;
    // The two-argument arg() fills both places in one pass, so a "%2" inside an account name is
    // not replaced.
    qInfo().noquote() << "UlvoScriptedSource:" << name()
                      << QStringLiteral("signed in%1%2")
                             .arg(who,
                                  m_hasPassword ? QStringLiteral(" with its password") : QString());
}
