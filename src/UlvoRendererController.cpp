#include "UlvoRendererController.h"

#include "UlvoMainWindow.h"

#include <QDebug>

UlvoRendererController::UlvoRendererController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow)
    : QObject(nullptr)
    , m_guiMain(guiMain)
    , m_mainWindow(mainWindow)
{
    qDebug() << "UlvoRendererController::UlvoRendererController";
    // Wiring the window is the last step of construction.
    m_mainWindow->connectRendererSignals(this);
}

UlvoRendererController::~UlvoRendererController()
{
    qDebug() << "UlvoRendererController::~UlvoRendererController";
}

void UlvoRendererController::setPendingPlayback(const QUrl& uri, const QString& contentType,
                                                const QString& rendererName)
{
    m_pendingUri = uri;
    m_pendingContentType = contentType;
    m_pendingRendererName = rendererName;
}

QUrl UlvoRendererController::pendingUri() const
{
    return m_pendingUri;
}

QString UlvoRendererController::pendingContentType() const
{
    return m_pendingContentType;
}

QString UlvoRendererController::pendingRendererName() const
{
    return m_pendingRendererName;
}

void UlvoRendererController::rendererChanged(const QString& uuid)
{
    qDebug() << "UlvoRendererController::rendererChanged" << uuid;
}

void UlvoRendererController::handlePlay()
{
    qDebug() << "UlvoRendererController::handlePlay";
}

void UlvoRendererController::stop()
{
    qDebug() << "UlvoRendererController::stop";
}

void UlvoRendererController::next()
{
    qDebug() << "UlvoRendererController::next";
}

void UlvoRendererController::prev()
{
    qDebug() << "UlvoRendererController::prev";
}

void UlvoRendererController::seekBack()
{
    qDebug() << "UlvoRendererController::seekBack";
}

void UlvoRendererController::seekForw()
{
    qDebug() << "UlvoRendererController::seekForw";
}

void UlvoRendererController::playUri(const QUrl& uri, const QString& contentType)
{
    qDebug() << "UlvoRendererController::playUri" << uri << contentType;
}

void UlvoRendererController::goToIndex(uint index)
{
    qDebug() << "UlvoRendererController::goToIndex" << index;
}

void UlvoRendererController::videoScreenXIDChanged(uint xid)
{
    qDebug() << "UlvoRendererController::videoScreenXIDChanged" << xid;
}

void UlvoRendererController::adjustVolume()
{
    qDebug() << "UlvoRendererController::adjustVolume";
}

void UlvoRendererController::showPauseFrame()
{
    qDebug() << "UlvoRendererController::showPauseFrame";
}

void UlvoRendererController::setAutoAdvance(bool on)
{
    qDebug() << "UlvoRendererController::setAutoAdvance" << on;
}

void UlvoRendererController::seek(int position)
{
    qDebug() << "UlvoRendererController::seek" << position;
}

void UlvoRendererController::pauseAt(uint position)
{
    qDebug() << "UlvoRendererController::pauseAt" << position;
}
