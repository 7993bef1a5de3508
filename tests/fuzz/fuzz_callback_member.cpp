// Requests with callback: a member string from outside (first input line) and
// up to ten arguments (the other lines, each typed by its first byte) through
// UlvoCallback, then the queued answer delivered.
#include "UlvoCallback.h"
#include "UlvoFuzzReceiver.h"
#include "UlvoFuzzSupport.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QVariant>

namespace {

QVariant argument(const QByteArray& field)
{
    if (field.isEmpty())
        return QVariant();
    const QByteArray text = field.mid(1);
    switch (field.at(0) % 6) {
    case 0:
        return QString::fromUtf8(text);
    case 1:
        return text.toInt();
    case 2:
        return text.toUInt();
    case 3:
        return text.toDouble();
    case 4:
        return !text.isEmpty();
    default:
        return QVariant::fromValue(QVariant(QString::fromUtf8(text)));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UlvoFuzzSupport::silenceLogging();
    UlvoFuzzSupport::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray rest = UlvoFuzzSupport::bytes(data, size);
    // NUL ends a member string, as it does for the char* the framework gets.
    const QByteArray member = UlvoFuzzSupport::takeField(&rest).split('\0').first();
    QList<QVariant> args;
    while (!rest.isEmpty() && args.size() < 12)
        args.append(argument(UlvoFuzzSupport::takeField(&rest)));

    const QByteArray signature = UlvoCallback::signature(member.constData());
    if (!signature.isEmpty() && (!signature.contains('(') || !signature.endsWith(')')))
        UlvoFuzzSupport::fail("signature without a parameter list", QString(signature));

    // On the heap: "deleteLater()" is a method of every receiver, and may be
    // named.
    QPointer<UlvoFuzzReceiver> receiver = new UlvoFuzzReceiver;
    const bool posted = UlvoCallback::post(receiver, member.constData(), args);
    if (receiver->calls != 0)
        UlvoFuzzSupport::fail("answered inside the request");
    if (posted && signature.isEmpty())
        UlvoFuzzSupport::fail("posted without a signature");
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // QObject's own members ("destroyed()", "deleteLater()") are not counted.
    const QByteArray name = signature.left(signature.indexOf('('));
    const QMetaObject& own = UlvoFuzzReceiver::staticMetaObject;
    const bool ownSlot = own.indexOfMethod(signature) >= own.methodOffset()
        || QByteArrayList{ "none", "status", "position", "property", "values", "many" }.contains(
            name);
    if (receiver && receiver->calls != (posted && ownSlot ? 1 : 0))
        UlvoFuzzSupport::fail("posted answer not delivered exactly once");
    delete receiver;

    // A receiver gone before the event loop turns gets nothing.
    auto* doomed = new UlvoFuzzReceiver;
    UlvoCallback::post(doomed, member.constData(), args);
    delete doomed;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
