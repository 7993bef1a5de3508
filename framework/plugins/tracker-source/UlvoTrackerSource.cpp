#include "UlvoTrackerSource.h"

#include "UlvoCallback.h"
#include "UlvoMediaStore.h"
#include "UlvoSchema.h"

#include <QUrl>
#include <QtDebug>

UlvoTrackerSource::UlvoTrackerSource(QObject* parent)
    : UlvoSource(QString::fromLatin1(Uuid), tr("Media index (local music and videos)"), parent)
    , m_signedIn(true)
{
}

UlvoTrackerSource::~UlvoTrackerSource() = default;

bool UlvoTrackerSource::setSourceProperty(const QString& key, const QVariant& value)
{
    if (key != QLatin1String("signIn") || !value.canConvert<bool>()) {
        qWarning().noquote() << "UlvoTrackerSource: cannot set property" << key;
        return false;
    }
    m_signedIn = value.toBool();
    qDebug().noquote() << "UlvoTrackerSource: signed" << (m_signedIn ? "in" : "out");
    return true;
}

// Keys without a value here ("signIn" is write-only; the source is software,
// with no manufacturer site, serial number, product code or icon) are refused.
QVariant UlvoTrackerSource::property(const QString& key) const
{
    if (key == QLatin1String("signedIn"))
        return m_signedIn;
    if (key == QLatin1String("deviceType"))
        return QStringLiteral("MediaIndex");
    if (key == QLatin1String("manufacturer"))
        return QStringLiteral("ULVO media framework");
    if (key == QLatin1String("modelDescription"))
        return tr("SQLite index of the user's music, videos and playlists");
    if (key == QLatin1String("modelName"))
        return QString::fromLatin1(Uuid);
    if (key == QLatin1String("modelNumber"))
        return QString::number(UlvoSchema::currentVersion());
    if (key == QLatin1String("presentationURL"))
        return QUrl::fromLocalFile(UlvoMediaStore::defaultPath()).toString();
    if (key == QLatin1String("supportQuery"))
        return true;
    return QVariant();
}

bool UlvoTrackerSource::requestSourceProperty(const QString& key, QObject* receiver,
                                              const char* member)
{
    const QVariant value = property(key);
    if (!value.isValid() || !receiver || !member)
        return false;
    return UlvoCallback::post(receiver, member, { key, value });
}
