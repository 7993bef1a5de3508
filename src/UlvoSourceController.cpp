#include "UlvoSourceController.h"

#include "UlvoMainWindow.h"

#include <QDebug>

UlvoSourceController::UlvoSourceController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow)
    : QObject(nullptr)
    , m_guiMain(guiMain)
    , m_mainWindow(mainWindow)
{
    qDebug() << "UlvoSourceController::UlvoSourceController";
    // Wiring the window is the last step of construction.
    m_mainWindow->connectSourceSignals(this);
}

UlvoSourceController::~UlvoSourceController()
{
    qDebug() << "UlvoSourceController::~UlvoSourceController";
}

void UlvoSourceController::executeQuery()
{
    qDebug() << "UlvoSourceController::executeQuery";
}

void UlvoSourceController::extendQuery()
{
    qDebug() << "UlvoSourceController::extendQuery";
}

void UlvoSourceController::addQueryToPlaylist()
{
    qDebug() << "UlvoSourceController::addQueryToPlaylist";
}

void UlvoSourceController::addBrowseToPlaylist()
{
    qDebug() << "UlvoSourceController::addBrowseToPlaylist";
}

void UlvoSourceController::executeBrowse()
{
    qDebug() << "UlvoSourceController::executeBrowse";
}

void UlvoSourceController::clearBrowseResults()
{
    qDebug() << "UlvoSourceController::clearBrowseResults";
}

void UlvoSourceController::selectSources()
{
    qDebug() << "UlvoSourceController::selectSources";
}

void UlvoSourceController::search()
{
    qDebug() << "UlvoSourceController::search";
}

void UlvoSourceController::showSourceProperties()
{
    qDebug() << "UlvoSourceController::showSourceProperties";
}

void UlvoSourceController::browseResultItemActivated(const QModelIndex& index)
{
    qDebug() << "UlvoSourceController::browseResultItemActivated" << index;
}

void UlvoSourceController::invokeGetProperties(QString source)
{
    qDebug() << "UlvoSourceController::invokeGetProperties" << source;
}

void UlvoSourceController::invokeSignIn()
{
    qDebug() << "void UlvoSourceController::invokeSignIn()";
}

void UlvoSourceController::invokeSignOut()
{
    qDebug() << "void UlvoSourceController::invokeSignOut()";
}

void UlvoSourceController::setNewQueryProperties(int firstBlockSize, int streamingBlockSize)
{
    qDebug() << "void UlvoSourceController::setNewQueryProperties(int, int)" << firstBlockSize
             << streamingBlockSize;
}
