/*
 * Pairs an error code with a message and maps codes to fixed English text. The code alone decides
 * whether there is an error, and the message is kept exactly as given.
 */
#include "UlvoError.h"

UlvoError::UlvoError()
    : m_code(NoError)
{
}

UlvoError::UlvoError(int code, const QString& message)
    : m_code(code)
    , m_message(message)
{
}

int UlvoError::code() const
{
    return m_code;
}

QString UlvoError::message() const
{
    return m_message;
}

bool UlvoError::isError() const
{
    // A message stored with NoError still counts as no error, while a code unknown to
    // codeToString() counts as one.
    return m_code != NoError;
}

// Works from the code alone and never sees the message of an instance, so callers wanting the
// specific detail need message().
QString UlvoError::codeToString(int code)
{
    switch (code) {
    case NoError:
        return QStringLiteral("No error");
    case UnknownError:
        return QStringLiteral("Unknown error");
    case ResourceNotFound:
        return QStringLiteral("Resource not found");
    case UnsupportedType:
        return QStringLiteral("Unsupported type");
    case DecodeError:
        return QStringLiteral("Decode error");
    case NetworkError:
        return QStringLiteral("Network error");
    case PlaylistFileUnreadable:
        return QStringLiteral("Playlist file unreadable");
    case PlaylistFileEmpty:
        return QStringLiteral("Playlist file empty");
    case NoVideoOutput:
        return QStringLiteral("No video output");
    case NoAudioOutput:
        return QStringLiteral("No audio output");
    case InvalidArgument:
        return QStringLiteral("Invalid argument");
    case StoreError:
        return QStringLiteral("Store error");
    case PluginError:
        return QStringLiteral("Plugin error");
    case NotSupported:
        return QStringLiteral("Not supported");
    case NoPlaylistAssigned:
        return QStringLiteral("No playlist assigned");
    case PlaybackSpeedNotSupported:
        return QStringLiteral("Playback speed not supported");
    }
    // Codes without a case end here and give a null string, which callers can test with isEmpty().
    return QString();
}
