#include "UlvoPlaylistController.h"

#include "UlvoGUIMain.h"
#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylist.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"
#include "UlvoRendererController.h"
#include "UlvoShared.h"
#include "UlvoSourceController.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QList>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {

// Every playlist the GUI creates takes its items from the media index.
const QString kTrackerSourceUuid = QStringLiteral("UlvoTrackerSource");

const char* const kTitleKey = "title";
const char* const kDurationKey = "duration";

const char* const kWrongTypeText = "Playlist or its model has wrong type.";
const char* const kAddToPlaylistSignature =
    "void UlvoPlaylistController::addToPlaylist(const QAbstractItemModel&, int, int)";

// Repeat modes as the Repeat action cycles them: off -> all -> one -> off.
// A mode outside the cycle stays as it is.
int nextRepeatMode(int mode)
{
    switch (mode) {
    case UlvoPlaylist::RepeatOff:
        return UlvoPlaylist::RepeatAll;
    case UlvoPlaylist::RepeatAll:
        return UlvoPlaylist::RepeatOne;
    case UlvoPlaylist::RepeatOne:
        return UlvoPlaylist::RepeatOff;
    default:
        return mode;
    }
}

} // namespace

UlvoPlaylistController::UlvoPlaylistController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow,
                                               UlvoShared* shared)
    : QObject(nullptr)
    , m_guiMain(guiMain)
    , m_registry(nullptr)
    , m_mainWindow(mainWindow)
    , m_shared(shared)
{
    qDebug() << "UlvoPlaylistController::UlvoPlaylistController";
    m_registry = UlvoRegistry::instance();
    // The window's widgets reach this controller only after the initial walk,
    // so the combo changes it causes are not taken for the user's choices.
    initPlaylists();
    connect(m_registry,
            SIGNAL(playlistAdded(const QString&, const QString&)), this,
                   SLOT(playlistAdded(const QString&, const QString&)));
    connect(m_registry,
            SIGNAL(playlistRemoved(const QString&, const QString&)), this,
                   SLOT(playlistRemoved(const QString&, const QString&)));
    m_mainWindow->connectPlaylistSignals(this);
}

UlvoPlaylistController::~UlvoPlaylistController()
{
    // The playlists are the framework's and the window may already be gone.
    qDebug() << "UlvoPlaylistController::~UlvoPlaylistController";
}

UlvoPlaylist* UlvoPlaylistController::currentPlaylist()
{
    qDebug() << "UlvoPlaylistController::currentPlaylist";
    return m_currentPlaylist.data();
}

// ---- Tracking the registry's playlists ------------------------------------

void UlvoPlaylistController::initPlaylists()
{
    qDebug() << "UlvoPlaylistController::initPlaylists";
    const QList<UlvoPlaylist*> list = m_registry->playlists();
    for (int i = 0; i < list.count(); ++i) {
        Q_ASSERT_X(list.at(i), "UlvoPlaylistController::initPlaylists", "playlists.at(i)");
        playlistAdded(list.at(i)->id(), list.at(i)->name());
    }
    m_currentPlaylist = list.isEmpty() ? nullptr : list.first();
    if (m_currentPlaylist)
        qDebug() << "Playlist (id=" << m_currentPlaylist->id() << ") set as current";
    else
        qDebug() << "No current playlist set";
    showCurrentPlaylist();
    assignToCurrentRenderer();
}

void UlvoPlaylistController::playlistAdded(const QString& uuid, const QString& name)
{
    qDebug() << "UlvoPlaylistController::playlistAdded" << uuid << name;
    UlvoPlaylist* playlist = m_registry->playlist(uuid);
    // An unknown uuid is reported here rather than by a failing connect, which
    // would only warn about a null sender.
    if (!playlist
        || !connect(playlist,
                    SIGNAL(contentsChanged(uint, uint, uint)), this,
                           SLOT(playlistContentsChanged(uint, uint, uint)))) {
        qCritical() << "Not able to connect to playlist " << uuid << ", " << name
                    << " contentsChanged signal.";
        return;
    }
    m_mainWindow->showPlaylistName(uuid, name, true);
}

void UlvoPlaylistController::playlistRemoved(const QString& uuid, const QString& name)
{
    qDebug() << "UlvoPlaylistController::playlistRemoved" << uuid;
    // Removing the entry moves the combos when it was current; the window then
    // reports the new choice to playlistChanged.
    m_mainWindow->showPlaylistName(uuid, name, false);
}

void UlvoPlaylistController::playlistChanged(const QString& uuid)
{
    qDebug() << "UlvoPlaylistController::playlistChanged" << uuid;
    m_currentPlaylist = m_registry->playlist(uuid);
    if (!m_currentPlaylist) {
        qDebug() << "No current playlist set";
        return;
    }
    qDebug() << "Playlist (id=" << m_currentPlaylist->id() << ") set as current";
    showCurrentPlaylist();
    assignToCurrentRenderer();
}

void UlvoPlaylistController::playlistContentsChanged(uint from, uint remove, uint get)
{
    Q_UNUSED(from)
    Q_UNUSED(remove)
    Q_UNUSED(get)
    qDebug() << "UlvoPlaylistController::playlistContentsChanged";
    if (m_currentPlaylist && sender() == m_currentPlaylist.data())
        showCurrentPlaylist();
}

void UlvoPlaylistController::showCurrentPlaylist()
{
    qDebug() << "UlvoPlaylistController::showCurrentPlaylist";
    // Read before the view loses its model; the same row number is selected
    // again, whatever item now sits there.
    const int row = m_mainWindow->getCurrentPlaylistIndex();
    m_mainWindow->clearPlaylist();
    if (!m_currentPlaylist)
        return;
    m_mainWindow->showPlaylist(m_currentPlaylist->model());
    m_mainWindow->showShuffled(m_currentPlaylist->isShuffled());
    m_mainWindow->showRepeated(showRepeatActionName(m_currentPlaylist->repeat()));
    if (row != -1)
        m_mainWindow->updateCurrentPlaylistIndex(row);
}

QString UlvoPlaylistController::showRepeatActionName(int repeatMode)
{
    qDebug() << "UlvoPlaylistController::showRepeatActionName()";
    switch (repeatMode) {
    case UlvoPlaylist::RepeatAll:
        return QStringLiteral("Repeat all");
    case UlvoPlaylist::RepeatOff:
        return QStringLiteral("Repeat off");
    case UlvoPlaylist::RepeatOne:
        return QStringLiteral("Repeat one");
    default:
        return QString();
    }
}

UlvoRendererController* UlvoPlaylistController::renderers() const
{
    return m_guiMain ? m_guiMain->renderers() : nullptr;
}

UlvoSourceController* UlvoPlaylistController::sources() const
{
    return m_guiMain ? m_guiMain->sources() : nullptr;
}

void UlvoPlaylistController::assignToCurrentRenderer()
{
    UlvoRendererController* controller = renderers();
    UlvoRenderer* renderer = controller ? controller->currentRenderer() : nullptr;
    if (renderer && m_currentPlaylist)
        renderer->assignPlaylist(m_currentPlaylist.data());
}

// ---- Creating and publishing ----------------------------------------------

QString UlvoPlaylistController::defaultPlaylistName() const
{
    return QStringLiteral("pl%1").arg(m_registry->playlists().count() + 1);
}

void UlvoPlaylistController::createNewModelPlaylist()
{
    qDebug() << "UlvoPlaylistController::createNewModelPlaylist";
    const QString id = UlvoPlaylist::getNewPlaylistId();
    const QString name = defaultPlaylistName();
    UlvoSourceController* controller = sources();
    if (!controller)
        return;
    if (!controller->playableItemsInQueryModel()) {
        qDebug() << "Playlist will be created only of playable items!";
        return;
    }
    qDebug() << "Showing create playlist dialog disabled until VKB works!";
    createPlaylist(id, name, controller->queryModel());
}

void UlvoPlaylistController::createNewEmptyPlaylist()
{
    qDebug() << "UlvoPlaylistController::createNewEmptyPlaylist";
    // Taken before the dialog; a cancelled dialog simply drops it.
    const QString id = UlvoPlaylist::getNewPlaylistId();
    QString name = defaultPlaylistName();
    if (m_mainWindow->showCreatePlaylistDialog(name))
        createPlaylist(id, name, nullptr);
}

void UlvoPlaylistController::createPlaylist(const QString& id, const QString& name,
                                            QAbstractItemModel* model)
{
    qDebug() << "UlvoPlaylistController::createPlaylist (id=" << id << " name=" << name << ")";
    if (name.isEmpty())
        return;
    auto* playlist = new UlvoGeneralSourcePlaylist(id, name, kTrackerSourceUuid);
    // A playlist made from a query result reads the engine's model, which the
    // engine may delete later; the playlist mirrors its items and keeps them.
    // An empty playlist owns its model, so the model goes with it.
    if (!model)
        model = new QStandardItemModel(playlist);
    playlist->setUnderlyingModel(model);
    // Once published the playlist is the framework's and reaches the combos
    // through the registry's announcement. Only a refused one is still ours.
    if (!m_shared || !m_shared->publishPlaylist(playlist))
        delete playlist;
}

// ---- Editing the current playlist -----------------------------------------

void UlvoPlaylistController::addToPlaylist(const QAbstractItemModel& model, int from, int to)
{
    qDebug() << "UlvoPlaylistController::addToPlaylist" << from << to;
    auto* playlist = qobject_cast<UlvoGeneralSourcePlaylist*>(m_currentPlaylist.data());
    QStandardItemModel* target = playlist
        ? qobject_cast<QStandardItemModel*>(playlist->underlyingModel())
        : nullptr;
    if (!target) {
        qWarning() << kAddToPlaylistSignature
                   << "playlist is not UlvoGeneralSourcePlaylist or underlying model is not "
                      "QStandardItemModel";
        m_mainWindow->showRendererErrorLog(0, QString::fromLatin1(kWrongTypeText));
        return;
    }
    // Display texts only: the playlist reads its items by column position, so
    // copied rows still play.
    for (int row = from; row <= to; ++row) {
        QList<QStandardItem*> items;
        for (int column = 0; column < model.columnCount(QModelIndex()); ++column)
            items.append(new QStandardItem(model.data(model.index(row, column)).toString()));
        target->appendRow(items);
    }
}

void UlvoPlaylistController::deletePlaylist()
{
    qDebug() << "UlvoPlaylistController::deletePlaylist";
    if (!m_currentPlaylist)
        return;
    qDebug() << "Deleting current playlist, id=" << m_currentPlaylist->id();
    // The registry withdraws it and deletes it later; its removal signal takes
    // it out of the combos and the window's new choice replaces it here.
    if (m_shared)
        m_shared->unPublishPlaylist(m_currentPlaylist->id());
}

void UlvoPlaylistController::clearPlaylist()
{
    qDebug() << "UlvoPlaylistController::clearPlaylist";
    if (m_currentPlaylist)
        m_currentPlaylist->clear();
}

void UlvoPlaylistController::removeCurrentItem()
{
    qDebug() << "UlvoPlaylistController::removeCurrentItem";
    // -1 (no current row) is passed on; the playlist decides what it means.
    if (m_currentPlaylist)
        m_currentPlaylist->removeItem(m_mainWindow->getCurrentPlaylistIndex());
}

void UlvoPlaylistController::removeSeveralItems()
{
    qDebug() << "UlvoPlaylistController::removeSeveralItems";
    if (!m_currentPlaylist)
        return;
    // The view allows one contiguous selection, and the window names its
    // lowest and highest rows, however it was selected.
    const int first = m_mainWindow->firstSelectedPlaylistIndex();
    const int last = m_mainWindow->lastSelectedPlaylistIndex();
    if (first < 0 || last < 0)
        return;
    m_currentPlaylist->removeItems(first, last);
}

void UlvoPlaylistController::shufflePlaylist()
{
    qDebug() << "UlvoPlaylistController::shufflePlaylist";
    if (!m_currentPlaylist)
        return;
    if (!m_currentPlaylist->isShuffled())
        m_currentPlaylist->shuffle();
    else
        m_currentPlaylist->unshuffle();
    // The state the playlist reports, not the one asked for.
    m_mainWindow->showShuffled(m_currentPlaylist->isShuffled());
}

void UlvoPlaylistController::repeatPlaylist()
{
    qDebug() << "UlvoPlaylistController::repeatPlaylist";
    if (!m_currentPlaylist)
        return;
    const int mode = nextRepeatMode(m_currentPlaylist->repeat());
    m_currentPlaylist->setRepeat(mode);
    m_mainWindow->showRepeated(showRepeatActionName(mode));
}

void UlvoPlaylistController::sortPlaylist(const QString& key, int order)
{
    if (!m_currentPlaylist)
        return;
    m_currentPlaylist->sort(key, order);
    m_mainWindow->showShuffled(m_currentPlaylist->isShuffled());
}

void UlvoPlaylistController::sortPlaylistAtoZ()
{
    sortPlaylist(QString::fromLatin1(kTitleKey), UlvoPlaylist::AtoZ);
}

void UlvoPlaylistController::sortPlaylistZtoA()
{
    sortPlaylist(QString::fromLatin1(kTitleKey), UlvoPlaylist::ZtoA);
}

void UlvoPlaylistController::sortPlaylistShortToLong()
{
    sortPlaylist(QString::fromLatin1(kDurationKey), UlvoPlaylist::ShortToLong);
}

void UlvoPlaylistController::sortPlaylistLongToShort()
{
    sortPlaylist(QString::fromLatin1(kDurationKey), UlvoPlaylist::LongToShort);
}

// ---- Stored playlists -----------------------------------------------------

// Keeping playlists is the framework's business; these entries do no work.
void UlvoPlaylistController::showLoadPlaylistDialog()
{
    qDebug() << "UlvoPlaylistController::showLoadPlaylistDialog";
}

void UlvoPlaylistController::deletePersistentPlaylist()
{
    qDebug() << "void UlvoPlaylistController::deletePersistentPlaylist()";
}

// ---- Playlist URIs --------------------------------------------------------

void UlvoPlaylistController::invokeGetPlaylistUris()
{
    // No request is sent: the play-URI list holds what the tester adds in the
    // dialog. The two callbacks below are what such a request would feed.
    qDebug() << "UlvoPlaylistController::invokeGetPlaylistUris";
}

void UlvoPlaylistController::getUriCallback(uint metaId, QStringList metaKeys,
                                            QStringList metaValues)
{
    Q_UNUSED(metaId)
    Q_UNUSED(metaKeys)
    // An answer without values carries no URI; it is dropped.
    if (metaValues.isEmpty())
        return;
    m_mainWindow->addPlayUri(metaValues.first());
}

void UlvoPlaylistController::getUriErrorCallback(uint metaId, QString error)
{
    Q_UNUSED(metaId)
    qWarning() << "UlvoPlaylistController::getUriErrorCallback error" << error;
}
