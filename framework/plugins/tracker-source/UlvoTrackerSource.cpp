/*
 * Serves a browse tree over the media index, a set of descriptive properties, and item details.
 * browse() builds the top level from a table and turns other container ids into queries through
 * queryLevel(), whose model factory is made on first use and then shared. requestItemDetails()
 * files the receiver under a ticket and posts a job to a store thread; the job queues its result
 * back to answerDetails(), which takes the ticket out and calls the receiver. The job itself never
 * touches the request table.
 */
#include "UlvoTrackerSource.h"

#include "UlvoBrowseLevel.h"
#include "UlvoCallback.h"
#include "UlvoMediaStore.h"
#include "UlvoSchema.h"
#include "UlvoStoreThread.h"
#include "UlvoTrackerBrowseLevel.h"
#include "UlvoTrackerItemDetails.h"
#include "UlvoTrackerModel.h"
#include "UlvoTrackerModelFactory.h"

#include <QUrl>
#include <QtDebug>

namespace {

// A level's first rows show at once; the rest stream behind them.
constexpr int FirstBlockRows = 200;
constexpr int StreamingBlockRows = 2000;

// The top level's containers.
struct TopContainer
{
    const char* id;
    const char* title;
};
// The titles are only marked for translation here and go through tr() at each use. Each id needs
// its own test in browse(), or opening that container would show the "nothing to browse" level.
const TopContainer TopContainers[] = {
    { "artists", QT_TRANSLATE_NOOP("UlvoTrackerSource", "Artists") },
    { "albums", QT_TRANSLATE_NOOP("UlvoTrackerSource", "Albums") },
    { "playlists", QT_TRANSLATE_NOOP("UlvoTrackerSource", "Playlists") },
    { "videos", QT_TRANSLATE_NOOP("UlvoTrackerSource", "Videos") },
};

} // namespace

// The factory and the details thread are both left out until first needed, so a source that is
// only asked for properties starts no thread of its own.
UlvoTrackerSource::UlvoTrackerSource(QObject* parent)
    : UlvoSource(QString::fromLatin1(Uuid), tr("Media index (local music and videos)"), parent)
    , m_signedIn(true)
    , m_factory(nullptr)
    , m_nextDetailsTicket(1)
{
}

UlvoTrackerSource::~UlvoTrackerSource()
{
    // Its jobs post their answers to this object, which is still whole here.
    if (m_detailsThread)
        m_detailsThread->finish();
}

bool UlvoTrackerSource::setSourceProperty(const QString& key, const QVariant& value)
{
    if (key != QLatin1String("signIn") || !value.canConvert<bool>()) {
        qWarning().noquote() << "UlvoTrackerSource: cannot set property" << key;
        return false;
    }
    // The flag is all that changes: browsing and item details do not look at it.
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
    // The index's schema version, as text.
    if (key == QLatin1String("modelNumber"))
        return QString::number(UlvoSchema::currentVersion());
    if (key == QLatin1String("presentationURL"))
        return QUrl::fromLocalFile(UlvoMediaStore::defaultPath()).toString();
    if (key == QLatin1String("supportQuery"))
        return true;
    // An invalid QVariant marks a key without a value, which requestSourceProperty() turns into a
    // refusal. A false "signedIn" is still a valid QVariant and gets answered.
    return QVariant();
}

bool UlvoTrackerSource::requestSourceProperty(const QString& key, QObject* receiver,
                                              const char* member)
{
    // The value is read at the time of the request, so a sign-out before the answer arrives does
    // not change it.
    const QVariant value = property(key);
    if (!value.isValid() || !receiver || !member)
        return false;
    return UlvoCallback::post(receiver, member, { key, value });
}

// Gives a title just for the fixed containers. For "artist:5" it is empty, and the details then
// get their title from the index.
QString UlvoTrackerSource::containerTitle(const QString& containerId) const
{
    // The parent item has no title of its own, so its id serves as one.
    if (containerId == QLatin1String(UlvoBrowseModel::ParentId))
        return containerId;
    for (const TopContainer& top : TopContainers) {
        if (containerId == QLatin1String(top.id))
            return tr(top.title);
    }
    return QString();
}

UlvoBrowseModel* UlvoTrackerSource::browse(const QString& containerId)
{
    qDebug().noquote() << "UlvoTrackerSource: browse" << containerId;
    // An empty id stands for the top level, which is built from the table alone and needs no
    // query.
    if (containerId.isEmpty()) {
        QVector<UlvoBrowseLevel::Item> items{ UlvoBrowseLevel::parentItem() };
        for (const TopContainer& top : TopContainers)
            items.append({ QLatin1String(top.id), tr(top.title), QString(), 0, true });
        return new UlvoBrowseLevel(items);
    }
    const QString kind = containerId.section(QLatin1Char(':'), 0, 0);
    bool numbered = false;
    // For "album:12" this gives 12 and sets numbered; for "album:" or "album:x" numbered stays
    // false, so the id falls through to the last return instead of querying for row 0.
    const qint64 id = containerId.section(QLatin1Char(':'), 1).toLongLong(&numbered);
    using T = UlvoTrackerModel;
    // The third argument is the id prefix of the level's rows, and the last says whether they are
    // containers. The prefixes "artist", "album" and "playlist" are the kinds tested below, which
    // is how one level leads to the next; "song" and "video" rows end the tree.
    if (containerId == QLatin1String("artists"))
        return queryLevel(T::AllArtists, 0, QStringLiteral("artist"), true);
    if (containerId == QLatin1String("albums"))
        return queryLevel(T::AllAlbums, 0, QStringLiteral("album"), true);
    if (containerId == QLatin1String("playlists"))
        return queryLevel(T::AllPlaylists, 0, QStringLiteral("playlist"), true);
    if (containerId == QLatin1String("videos"))
        return queryLevel(T::AllVideos, 0, QStringLiteral("video"), false);
    if (numbered && kind == QLatin1String("artist"))
        return queryLevel(T::AlbumsOfArtist, id, QStringLiteral("album"), true);
    if (numbered && kind == QLatin1String("album"))
        return queryLevel(T::SongsOfAlbum, id, QStringLiteral("song"), false);
    if (numbered && kind == QLatin1String("playlist"))
        return queryLevel(T::SongsOfPlaylist, id, QStringLiteral("song"), false);
    // An unknown id still gives a level, with the parent item and a message, so the caller gets a
    // model and the user a way back.
    return new UlvoBrowseLevel({ UlvoBrowseLevel::parentItem() },
                               tr("%1 holds nothing to browse").arg(containerId));
}

UlvoBrowseModel* UlvoTrackerSource::queryLevel(int queryType, qint64 id, const QString& idPrefix,
                                               bool containers)
{
    // One factory serves all the levels. Being a child of the source, it is deleted along with it.
    if (!m_factory) {
        // Its queries open the index when they first run, off this thread.
        m_factory = new UlvoTrackerModelFactory(tr("Unknown album"), tr("Unknown artist"),
                                                StreamingBlockRows, this);
    }
    UlvoTrackerModel* rows = m_factory->getModel(queryType, FirstBlockRows, int(id));
    return new UlvoTrackerBrowseLevel({ UlvoBrowseLevel::parentItem() }, rows, idPrefix,
                                      containers);
}

bool UlvoTrackerSource::requestItemDetails(const QString& itemId, QObject* receiver,
                                           const char* member)
{
    // All refusals come before a ticket is taken, so a false return leaves nothing in the table.
    if (!receiver || UlvoCallback::signature(member).isEmpty() || itemId.isEmpty())
        return false;
    // The job carries just this number, while the receiver's QPointer stays in the table on the
    // source's side. The number also keeps apart two requests for the same item.
    const quint64 ticket = m_nextDetailsTicket++;
    m_detailsRequests.insert(ticket, { receiver, QByteArray(member), itemId });
    if (!m_detailsThread)
        m_detailsThread = std::make_unique<UlvoStoreThread>();
    // Looked up before the job is posted, so that the store thread need not call into the source
    // for it.
    const QString title = containerTitle(itemId);
    // The job uses the cache through a plain pointer into this object. That relies on the
    // destructor finishing the thread before the members are destroyed.
    const UlvoArtCache* cache = &m_artCache;
    m_detailsThread->post([this, ticket, itemId, title, cache](UlvoMediaStore& store) {
        QVariantMap details;
        if (store.ensureOpen(UlvoMediaStore::defaultPath(), UlvoMediaStore::Reader))
            details = UlvoTrackerItemDetails::read(store, *cache, itemId, title);
        else
            qWarning().noquote() << "UlvoTrackerSource: the media index cannot be opened:"
                                 << store.lastError();
        // This is for an index that could not be opened: read() did not run then, and a fixed
        // container can still be given its title.
        if (details.isEmpty() && !title.isEmpty())
            details.insert(QString::fromLatin1("title"), title);
        // Queued, so that answerDetails() runs on the source's thread, where the request table is
        // used.
        QMetaObject::invokeMethod(
            this, [this, ticket, details] { answerDetails(ticket, details); },
            Qt::QueuedConnection);
    });
    return true;
}

void UlvoTrackerSource::answerDetails(quint64 ticket, const QVariantMap& details)
{
    // take() removes the entry as it reads it, so a ticket is answered at most once and the table
    // does not grow.
    const DetailsRequest request = m_detailsRequests.take(ticket);
    // Null when the receiver was destroyed while the job ran; the result is then dropped. Empty
    // details are still delivered, so a living receiver is not left waiting.
    if (request.receiver) {
        UlvoCallback::post(request.receiver, request.member.constData(),
                           { request.itemId, details });
    }
}
