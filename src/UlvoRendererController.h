#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class UlvoGUIMain;
class UlvoMainWindow;

// Drives the current renderer from the window's transport controls and
// follows what it reports. Until playback control lands, this is the wiring
// alone: the window's widgets reach these slots, which only log.
class UlvoRendererController : public QObject
{
    Q_OBJECT
public:
    UlvoRendererController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow);
    ~UlvoRendererController() override;

    // Remembers a playlist to play on the renderer named `rendererName` once
    // such a renderer is announced.
    void setPendingPlayback(const QUrl& uri, const QString& contentType,
                            const QString& rendererName);
    QUrl pendingUri() const;
    QString pendingContentType() const;
    QString pendingRendererName() const;

public slots:
    void rendererChanged(const QString& uuid);
    void handlePlay();
    void stop();
    void next();
    void prev();
    void seekBack();
    void seekForw();
    void playUri(const QUrl& uri, const QString& contentType);
    void goToIndex(uint index);
    void videoScreenXIDChanged(uint xid);
    void adjustVolume();
    void showPauseFrame();
    void setAutoAdvance(bool on);
    void seek(int position);
    void pauseAt(uint position);

private:
    UlvoGUIMain* m_guiMain;
    UlvoMainWindow* m_mainWindow;
    QUrl m_pendingUri;
    QString m_pendingContentType;
    QString m_pendingRendererName;
};
