#pragma once

#include <QList>
#include <QVariant>

class QObject;

// Answers a request with callback: calls `member` (Qt's member-string form,
// with or without the leading method-code digit) on `receiver` with `args`,
// from a later turn of the receiver's event loop, never inside this call.
// Reference parameters ("QString&") get a reference to the stored argument.
// A receiver deleted meanwhile gets nothing. Returns false, with a warning,
// when the receiver has no such method or the arguments do not fit it.
class UlvoCallback
{
public:
    static bool post(QObject* receiver, const char* member, const QList<QVariant>& args);

    // Normalised signature without the method-code digit: "1foo(QString, int)"
    // gives "foo(QString,int)". Empty for a string that is not a signature.
    static QByteArray signature(const char* member);
};
