#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// The item a renderer has moved to, as carried by mediaChanged.
class UlvoContent
{
public:
    UlvoContent();
    UlvoContent(const QString& uuid, const QUrl& uri, const QString& title);

    bool isValid() const;
    QString uuid() const;
    QUrl uri() const;
    QString title() const;

private:
    QString m_uuid;
    QUrl m_uri;
    QString m_title;
};

Q_DECLARE_METATYPE(UlvoContent)
