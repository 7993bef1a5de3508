#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// A content provider. Property requests answer later, from the event loop, by
// calling `member` on `receiver` with (QString& key, QVariant& value).
class UlvoSource : public QObject
{
    Q_OBJECT
public:
    UlvoSource(const QString& uuid, const QString& name, QObject* parent = nullptr);
    ~UlvoSource() override;

    QString uuid() const;
    QString name() const;

    virtual bool setSourceProperty(const QString& key, const QVariant& value) = 0;
    // True when the request is accepted and an answer will follow.
    virtual bool requestSourceProperty(const QString& key, QObject* receiver,
                                       const char* member) = 0;

private:
    QString m_uuid;
    QString m_name;
};
