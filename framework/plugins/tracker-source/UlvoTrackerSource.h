#pragma once

#include "UlvoArtCache.h"
#include "UlvoSource.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class UlvoStoreThread;
class UlvoTrackerModelFactory;

// The source over the media index. It answers the properties that describe
// it (where the index lives, that it takes queries, whether it is signed in)
// and refuses the device properties it has no value for. "signIn" is a
// command, not a property: setting it true or false signs in or out.
//
// Its content tree: "Artists" > artist > album > songs, "Albums" > album >
// songs, "Playlists" > playlist > its entries, "Videos" > videos. Levels are
// read off the GUI thread; so are item details, on a store thread of the
// source's own, which also takes pictures out of files' tags.
class UlvoTrackerSource : public UlvoSource
{
    Q_OBJECT
public:
    static constexpr const char* Uuid = "UlvoTrackerSource";

    explicit UlvoTrackerSource(QObject* parent = nullptr);
    ~UlvoTrackerSource() override;

    bool setSourceProperty(const QString& key, const QVariant& value) override;
    bool requestSourceProperty(const QString& key, QObject* receiver, const char* member) override;

    UlvoBrowseModel* browse(const QString& containerId) override;
    bool requestItemDetails(const QString& itemId, QObject* receiver, const char* member) override;

private:
    struct DetailsRequest
    {
        QPointer<QObject> receiver;
        QByteArray member;
        QString itemId;
    };

    QVariant property(const QString& key) const;
    UlvoBrowseModel* queryLevel(int queryType, qint64 id, const QString& idPrefix, bool containers);
    QString containerTitle(const QString& containerId) const;
    void answerDetails(quint64 ticket, const QVariantMap& details);

    bool m_signedIn;
    UlvoTrackerModelFactory* m_factory;
    UlvoArtCache m_artCache;
    QHash<quint64, DetailsRequest> m_detailsRequests;
    quint64 m_nextDetailsTicket;
    std::unique_ptr<UlvoStoreThread> m_detailsThread;
};
