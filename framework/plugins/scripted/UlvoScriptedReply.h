#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class UlvoScriptedDevice;

// Answers a request with callback as the script says: from the event loop
// when no line of the device answers it, at a line's "answer" step, or never.
class UlvoScriptedReply
{
public:
    using Arguments = std::function<QList<QVariant>()>;

    // Runs the device's "on request SUBJECT" lines. `arguments` gives the
    // answer's values when it is given, and is asked only while `owner` (the
    // object asked) lives. False when a line refuses the request, or there is
    // no receiver.
    static bool answer(UlvoScriptedDevice* device, QObject* owner, const QString& subject,
                       QObject* receiver, const char* member, const Arguments& arguments);
};
