#include "UlvoCallback.h"

#include <QByteArray>
#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <memory>

namespace {

// QMetaMethod::invoke takes at most ten arguments.
constexpr int MaxArguments = 10;

// One answer waiting for its event-loop turn. The converted arguments live
// here, so reference parameters bind to storage that outlives the posting call.
struct PendingCall
{
    QPointer<QObject> receiver;
    QMetaMethod method;
    QList<QVariant> args;
    QVector<QByteArray> typeNames;
    QVector<bool> passVariant;
};

// "QString&" and "QString" name the same storage type; moc keeps the '&' in
// the parameter type name of a non-const reference.
QByteArray baseTypeName(QByteArray name)
{
    if (name.endsWith('&'))
        name.chop(1);
    return name.trimmed();
}

bool isSignature(const QByteArray& sig)
{
    const int open = sig.indexOf('(');
    return open > 0 && sig.endsWith(')');
}

QByteArray methodName(const QByteArray& sig)
{
    return sig.left(sig.indexOf('('));
}

// Converts `args` to the parameter types of `method` into `call`; false when
// the count differs or an argument can't become its parameter's type.
bool bindArguments(const QMetaMethod& method, const QList<QVariant>& args, PendingCall* call)
{
    if (method.parameterCount() != args.size() || args.size() > MaxArguments)
        return false;
    const QList<QByteArray> types = method.parameterTypes();
    for (int i = 0; i < args.size(); ++i) {
        const QByteArray base = baseTypeName(types.at(i));
        const int typeId = QMetaType::type(base.constData());
        if (typeId == QMetaType::UnknownType)
            return false;
        QVariant value = args.at(i);
        const bool passVariant = typeId == QMetaType::QVariant;
        if (!passVariant && value.userType() != typeId && !value.convert(typeId))
            return false;
        call->args.append(value);
        call->typeNames.append(types.at(i));
        call->passVariant.append(passVariant);
    }
    return true;
}

// The method with exactly this normalised signature, or else the first one
// with the same name and parameter count whose parameters accept `args` (a
// caller may write "QString" where the slot declares "QString&").
bool findMethod(const QMetaObject* meta, const QByteArray& sig, const QList<QVariant>& args,
                PendingCall* call)
{
    const int exact = meta->indexOfMethod(sig.constData());
    if (exact >= 0) {
        call->method = meta->method(exact);
        return bindArguments(call->method, args, call);
    }
    const QByteArray name = methodName(sig);
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod candidate = meta->method(i);
        if (candidate.name() != name || candidate.parameterCount() != args.size())
            continue;
        PendingCall attempt;
        if (bindArguments(candidate, args, &attempt)) {
            call->method = candidate;
            call->args = attempt.args;
            call->typeNames = attempt.typeNames;
            call->passVariant = attempt.passVariant;
            return true;
        }
    }
    return false;
}

// Runs on the receiver's thread, in a later event-loop turn than post().
void deliver(const PendingCall& call)
{
    QObject* receiver = call.receiver.data();
    if (!receiver)
        return;
    QGenericArgument argv[MaxArguments];
    for (int i = 0; i < call.args.size(); ++i) {
        const QVariant& value = call.args.at(i);
        const void* data = call.passVariant.at(i) ? static_cast<const void*>(&value)
                                                  : value.constData();
        argv[i] = QGenericArgument(call.typeNames.at(i).constData(), data);
    }
    const bool invoked = call.method.invoke(receiver, Qt::DirectConnection, argv[0], argv[1],
                                            argv[2], argv[3], argv[4], argv[5], argv[6], argv[7],
                                            argv[8], argv[9]);
    if (!invoked) {
        qWarning() << "UlvoCallback: could not call" << call.method.methodSignature() << "on"
                   << receiver;
    }
}

} // namespace

bool UlvoCallback::post(QObject* receiver, const char* member, const QList<QVariant>& args)
{
    const QByteArray sig = signature(member);
    if (!receiver || sig.isEmpty()) {
        qWarning() << "UlvoCallback::post: no receiver or no signature:" << receiver
                   << (member ? member : "(null)");
        return false;
    }
    auto call = std::make_shared<PendingCall>();
    call->receiver = receiver;
    if (!findMethod(receiver->metaObject(), sig, args, call.get())) {
        qWarning() << "UlvoCallback::post:" << receiver->metaObject()->className()
                   << "has no method" << sig << "taking" << args;
        return false;
    }
    // Queued on the receiver itself: Qt drops the event if the receiver goes
    // first, and the QPointer covers a deletion between dispatch and call.
    QMetaObject::invokeMethod(
        receiver, [call]() { deliver(*call); }, Qt::QueuedConnection);
    return true;
}

QByteArray UlvoCallback::signature(const char* member)
{
    if (!member || !*member)
        return QByteArray();
    QByteArray text(member);
    if (text.at(0) >= '0' && text.at(0) <= '2')
        text.remove(0, 1);
    const QByteArray sig = QMetaObject::normalizedSignature(text.constData());
    return isSignature(sig) ? sig : QByteArray();
}
