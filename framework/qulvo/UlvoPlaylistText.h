#pragma once

#include <QByteArray>
#include <QString>
#include <QStringRef>

// The text of a line-based playlist file (PLS, M3U): UTF-8 with or without a
// byte-order mark, UTF-16 with one, else the legacy Windows code page such
// files were written in. Framework-internal.
class UlvoPlaylistText
{
public:
    static QString decode(const QByteArray& bytes);
    // The first line that is not blank, trimmed; empty when there is none.
    static QString firstLine(const QString& text);

    // Walks the lines of a text; "\n", "\r\n" and "\r" each end one.
    class Lines
    {
    public:
        explicit Lines(const QString& text);
        bool next(QStringRef* line);

    private:
        const QString& m_text;
        int m_position;
    };
};
