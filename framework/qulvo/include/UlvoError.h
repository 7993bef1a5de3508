#pragma once

#include <QMetaType>
#include <QString>

// A failure reported by a framework object: a numeric code and a message for
// the tester. The codes are stable; codeToString gives each one a short name.
class UlvoError
{
public:
    enum Code {
        NoError = 0,
        UnknownError = 1,
        ResourceNotFound = 2,
        UnsupportedType = 3,
        DecodeError = 4,
        NetworkError = 5,
        PlaylistFileUnreadable = 6,
        PlaylistFileEmpty = 7,
        NoVideoOutput = 8,
        NoAudioOutput = 9,
        InvalidArgument = 10,
        StoreError = 11,
        PluginError = 12,
        NotSupported = 13,
        NoPlaylistAssigned = 14,
        PlaybackSpeedNotSupported = 15
    };

    UlvoError();
    UlvoError(int code, const QString& message);

    int code() const;
    QString message() const;
    bool isError() const;

    // Short English name of a code ("Resource not found"); an empty text for a
    // code without a name, where the message says what went wrong.
    static QString codeToString(int code);

private:
    int m_code;
    QString m_message;
};

Q_DECLARE_METATYPE(UlvoError)
