#pragma once

#include "UlvoContent.h"
#include "UlvoError.h"
#include "UlvoItemMetadata.h"
#include "UlvoRenderer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

class QTimer;
class UlvoGUIMain;
class UlvoMainWindow;
class UlvoPlaylist;
class UlvoRegistry;

// The playback half of the GUI and the only object that talks to renderers.
// It follows the registry's renderers, drives the current one from the
// window's transport controls, polls its position, and turns what it reports
// (state, item, metadata, properties, errors) into window calls.
//
// GUI thread only. Renderers belong to the framework, which may withdraw the
// current one at any moment and delete it later: the controller holds it
// through a guarded pointer and never keeps a list of renderers.
class UlvoRendererController : public QObject
{
    Q_OBJECT
public:
    UlvoRendererController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow);
    ~UlvoRendererController() override;

    // The renderer commands go to, or null.
    UlvoRenderer* currentRenderer();

    // Remembers a URI to play on every renderer named `rendererName` that is
    // announced from now on.
    void setPendingPlayback(const QUrl& uri, const QString& contentType,
                            const QString& rendererName);

private slots:
    void rendererAdded(const QString& uuid, const QString& name);
    void rendererRemoved(const QString& uuid, const QString& name);
    void rendererChanged(const QString& uuid);
    void rendererMediaChanged(int index, const UlvoContent& content);
    void rendererPlaylistChanged(UlvoPlaylist* playlist);
    void rendererMediaMetadataChanged(const QString& key, const QList<QVariant>& values);
    void rendererMediaPositionChanged(uint position);
    void rendererStateChanged(UlvoRenderer::State state);
    void rendererPropertyChanged(const QString& name, const QVariant& value);
    void rendererNameChanged(const QString& name);
    void rendererStatusChanged(const QString& playlistId, uint index, int playbackState,
                               const QString& objectId);
    void rendererBuffering(float status);
    void rendererScanning(float status);
    void rendederOperationFailed(const UlvoError& error);
    void videoScreenXIDChanged(uint xid);
    void handlePlay();
    void play();
    void playUri(const QUrl& item, const QString& contentType);
    void pause();
    void pauseAt(uint position);
    void resume();
    void stop();
    void next();
    void prev();
    void goToIndex(uint index);
    void seekBack();
    void seekForw();
    void seek(int position);
    void startFastRewind();
    void startFastForward();
    void stopFastPlayback();
    void adjustVolume();
    void showPauseFrame();
    void setAutoAdvance(bool enabled);
    void invokeGetPosition();

private:
    void initRenderers();
    void connectRendererSignals(UlvoRenderer* renderer);
    void getRendererProperties(UlvoRenderer* renderer);
    void handleVideoPlayback();

    // Both the renderer's stateChanged and the status answer (a plain int)
    // land here, so an unknown state is kept without forming an enum value
    // outside the enumeration.
    void applyState(int state);
    void takeIntoUse(UlvoRenderer* renderer);
    void seekBy(int step);
    void startFastPlayback(double speed, const char* expirySlot);
    UlvoPlaylist* currentPlaylist();
    void showItemOutsidePlaylist(const UlvoContent& content);
    void clearItemMetadata();
    void showItemMetadata(const QString& key, const QString& value);
    static QString listedName(const QString& name, int rendererCount);

    UlvoGUIMain* m_guiMain;
    UlvoRegistry* m_registry;
    UlvoMainWindow* m_mainWindow;
    QPointer<UlvoRenderer> m_renderer;
    // A UlvoRenderer::State value, or whatever other number a renderer reported.
    int m_state;
    quint32 m_volume;
    bool m_pauseFrame;
    quint32 m_colorKey;
    QTimer* m_positionTimer;
    bool m_swallowNextSeek;
    bool m_fastPending;
    bool m_fastActive;
    QString m_currentItemUuid;
    // What the metadata fields show of that item.
    UlvoItemMetadata m_itemMetadata;
    QUrl m_pendingUri;
    QString m_pendingContentType;
    QString m_pendingRendererName;
    // The renderer whose status answer is awaited (asked at start-up), empty
    // when none is: an answer that arrives after that renderer has gone or
    // been switched away from is its state, not the current renderer's.
    QString m_statusAskedOf;
    // The 700 ms press-and-hold delay. One timer for both directions, stopped
    // by stopFastPlayback(), so the expiry of a released hold can never start
    // fast playback for a later press.
    QTimer* m_fastHoldTimer;
};
