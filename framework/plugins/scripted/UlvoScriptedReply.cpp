/*
 * Answers a request with values computed at sending time, either at once or, if the script
 * answers, through a reply handed to the device. That reply does nothing once the owner or the
 * receiver is gone.
 */
#include "UlvoScriptedReply.h"

#include "UlvoCallback.h"
#include "UlvoScriptedDevice.h"

#include <QByteArray>
#include <QPointer>

bool UlvoScriptedReply::answer(UlvoScriptedDevice* device, QObject* owner, const QString& subject,
                               QObject* receiver, const char* member, const Arguments& arguments)
{
    if (!receiver || !member)
        return false;
    QPointer<QObject> self(owner);
    QPointer<QObject> target(receiver);
    // The name is copied because the caller's pointer may not outlive a delayed reply.
    const QByteArray slot(member);
    const auto reply = [self, target, slot, arguments]() {
        if (self && target)
            UlvoCallback::post(target, slot.constData(), arguments());
    };
    UlvoScriptedDevice::Reaction reaction;
    if (device)
        reaction = device->react(QStringLiteral("request"), subject, reply);
    if (reaction.refused)
        return false;
    if (reaction.answers)
        return !UlvoCallback::signature(member).isEmpty();
    return UlvoCallback::post(receiver, member, arguments());
}
