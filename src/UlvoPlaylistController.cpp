#include "UlvoPlaylistController.h"

#include "UlvoMainWindow.h"

#include <QDebug>

UlvoPlaylistController::UlvoPlaylistController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow,
                                               UlvoShared* shared)
    : QObject(nullptr)
    , m_guiMain(guiMain)
    , m_mainWindow(mainWindow)
    , m_shared(shared)
{
    qDebug() << "UlvoPlaylistController::UlvoPlaylistController";
    // Wiring the window is the last step of construction.
    m_mainWindow->connectPlaylistSignals(this);
}

UlvoPlaylistController::~UlvoPlaylistController()
{
    qDebug() << "UlvoPlaylistController::~UlvoPlaylistController";
}

void UlvoPlaylistController::playlistChanged(const QString& uuid)
{
    qDebug() << "UlvoPlaylistController::playlistChanged" << uuid;
}

void UlvoPlaylistController::createNewModelPlaylist()
{
    qDebug() << "UlvoPlaylistController::createNewModelPlaylist";
}

void UlvoPlaylistController::createNewEmptyPlaylist()
{
    qDebug() << "UlvoPlaylistController::createNewEmptyPlaylist";
}

void UlvoPlaylistController::showLoadPlaylistDialog()
{
    qDebug() << "UlvoPlaylistController::showLoadPlaylistDialog";
}

void UlvoPlaylistController::deletePersistentPlaylist()
{
    qDebug() << "UlvoPlaylistController::deletePersistentPlaylist";
}

void UlvoPlaylistController::deletePlaylist()
{
    qDebug() << "UlvoPlaylistController::deletePlaylist";
}

void UlvoPlaylistController::clearPlaylist()
{
    qDebug() << "UlvoPlaylistController::clearPlaylist";
}

void UlvoPlaylistController::removeCurrentItem()
{
    qDebug() << "UlvoPlaylistController::removeCurrentItem";
}

void UlvoPlaylistController::removeSeveralItems()
{
    qDebug() << "UlvoPlaylistController::removeSeveralItems";
}

void UlvoPlaylistController::invokeGetPlaylistUris()
{
    qDebug() << "UlvoPlaylistController::invokeGetPlaylistUris";
}

void UlvoPlaylistController::shufflePlaylist()
{
    qDebug() << "UlvoPlaylistController::shufflePlaylist";
}

void UlvoPlaylistController::repeatPlaylist()
{
    qDebug() << "UlvoPlaylistController::repeatPlaylist";
}

void UlvoPlaylistController::sortPlaylistAtoZ()
{
    qDebug() << "UlvoPlaylistController::sortPlaylistAtoZ";
}

void UlvoPlaylistController::sortPlaylistZtoA()
{
    qDebug() << "UlvoPlaylistController::sortPlaylistZtoA";
}

void UlvoPlaylistController::sortPlaylistShortToLong()
{
    qDebug() << "UlvoPlaylistController::sortPlaylistShortToLong";
}

void UlvoPlaylistController::sortPlaylistLongToShort()
{
    qDebug() << "UlvoPlaylistController::sortPlaylistLongToShort";
}
