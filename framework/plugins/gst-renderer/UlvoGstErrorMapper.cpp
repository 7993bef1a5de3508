/*
 * Chooses an error code by asking first where the error arose and then what it says. Sink origins
 * decide alone, even with no GError; next come network sources, and only then the error's domain
 * and code, through one helper per domain. The message is built up front, so each outcome carries
 * the same text, with the password removed.
 */
#include "UlvoGstErrorMapper.h"

UlvoError UlvoGstErrorMapper::map(const GError* error, Origin origin, const QUrl& uri)
{
    const QString text = error ? withoutPassword(QString::fromUtf8(error->message), uri)
                               : QString();
    // toDisplayString() leaves the password out. Both values go into one arg() call, so a "%2"
    // inside the error text is not mistaken for a placeholder.
    const QString message = uri.isEmpty()
        ? text
        : QStringLiteral("%1 (%2)").arg(text, uri.toDisplayString());
    if (origin == FromVideoSink)
        return UlvoError(UlvoError::NoVideoOutput, message);
    if (origin == FromAudioSink)
        return UlvoError(UlvoError::NoAudioOutput, message);
    if (!error)
        return UlvoError(UlvoError::UnknownError, message);

    // A missing resource stays apart from a broken connection: a source's NOT_FOUND on an http
    // address ends as ResourceNotFound, while its other errors there become NetworkError.
    const bool notFound = error->domain == GST_RESOURCE_ERROR
        && error->code == GST_RESOURCE_ERROR_NOT_FOUND;
    if (origin == FromSource && isNetworkUri(uri) && !notFound)
        return UlvoError(UlvoError::NetworkError, message);

    int code = UlvoError::UnknownError;
    if (error->domain == GST_RESOURCE_ERROR)
        code = resourceCode(error->code, uri);
    else if (error->domain == GST_STREAM_ERROR)
        code = streamCode(error->code);
    else if (error->domain == GST_CORE_ERROR)
        code = coreCode(error->code);
    return UlvoError(code, message);
}

QString UlvoGstErrorMapper::withoutPassword(const QString& text, const QUrl& uri)
{
    QString result = text;
    // As typed, as Qt prints it, as it goes over the wire.
    const QUrl::ComponentFormattingOptions forms[] = { QUrl::FullyDecoded, QUrl::PrettyDecoded,
                                                       QUrl::FullyEncoded };
    // A password "a@b" may appear in the text as typed or as "a%40b", so each spelling is tried.
    // Matching the ":" before and the "@" after leaves the same word alone elsewhere in the
    // message.
    for (const QUrl::ComponentFormattingOptions form : forms) {
        const QString password = uri.password(form);
        // An empty password would match a bare ":@", so it is skipped.
        if (!password.isEmpty())
            result.replace(QLatin1Char(':') + password + QLatin1Char('@'), QLatin1String("@"));
    }
    return result;
}

bool UlvoGstErrorMapper::isNetworkUri(const QUrl& uri)
{
    const QString scheme = uri.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("rtsp") || scheme == QLatin1String("mms")
        || scheme == QLatin1String("ftp");
}

int UlvoGstErrorMapper::resourceCode(int code, const QUrl& uri)
{
    // Tested before the network check, or a missing remote file would be reported as a network
    // failure.
    if (code == GST_RESOURCE_ERROR_NOT_FOUND)
        return UlvoError::ResourceNotFound;
    if (isNetworkUri(uri))
        return UlvoError::NetworkError;
    switch (code) {
    case GST_RESOURCE_ERROR_OPEN_READ:
    case GST_RESOURCE_ERROR_READ:
    case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
        // For local files, one that can't be opened, read or accessed for lack of permission is
        // reported like a missing one.
        return UlvoError::ResourceNotFound;
    default:
        return UlvoError::UnknownError;
    }
}

int UlvoGstErrorMapper::streamCode(int code)
{
    // The first group means nothing here can handle the format; the second means the data was
    // recognised but processing it failed.
    switch (code) {
    case GST_STREAM_ERROR_TYPE_NOT_FOUND:
    case GST_STREAM_ERROR_CODEC_NOT_FOUND:
    case GST_STREAM_ERROR_WRONG_TYPE:
    case GST_STREAM_ERROR_NOT_IMPLEMENTED:
        return UlvoError::UnsupportedType;
    case GST_STREAM_ERROR_DECODE:
    case GST_STREAM_ERROR_DEMUX:
    case GST_STREAM_ERROR_FORMAT:
    case GST_STREAM_ERROR_FAILED:
    case GST_STREAM_ERROR_DECRYPT:
        return UlvoError::DecodeError;
    default:
        return UlvoError::UnknownError;
    }
}

int UlvoGstErrorMapper::coreCode(int code)
{
    // A missing plugin means the media can't be handled on this installation, so it shares the
    // code for unsupported formats.
    if (code == GST_CORE_ERROR_MISSING_PLUGIN)
        return UlvoError::UnsupportedType;
    return UlvoError::UnknownError;
}
