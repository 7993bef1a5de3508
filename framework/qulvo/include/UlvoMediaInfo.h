#pragma once

#include "qulvo_export.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

// What a playlist tells about one of its items. An info for an index out of
// range is empty: isValid() is false and uuid() is an empty string.
class QULVO_EXPORT UlvoMediaInfo
{
public:
    UlvoMediaInfo();
    UlvoMediaInfo(const QString& uuid, const QUrl& uri, const QString& title, int duration);

    bool isValid() const;
    QString uuid() const;
    QUrl uri() const;
    QString title() const;
    int duration() const; // whole seconds, 0 when not known

private:
    QString m_uuid;
    QUrl m_uri;
    QString m_title;
    int m_duration;
};

Q_DECLARE_METATYPE(UlvoMediaInfo)
