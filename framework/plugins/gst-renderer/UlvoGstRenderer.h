#pragma once

#include "UlvoGstPlayQueue.h"
#include "UlvoGstProperties.h"
#include "UlvoRenderer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

#include <gst/gst.h>

class UlvoGstPipeline;
class UlvoGstPlaylistFileReader;

// The renderer "UlvoGstRenderer": one playbin, driven on the GUI thread.
//
// Reported states follow what was asked for and where the pipeline is:
// Stopped when nothing is asked, Playing or Paused once the pipeline has
// settled there, Transitioning on the way (loading, prerolling, buffering,
// reading a playlist file). A seek does not count as a transition.
//
// error() and playbackCompleted() may open modal dialogs in the GUI, so they
// are emitted from a turn of the event loop of their own, never inside a
// command; a command given while such a report is shown overrides what the
// renderer would have done after it.
class UlvoGstRenderer : public UlvoRenderer
{
    Q_OBJECT
public:
    static const char* const DefaultUuid;
    static const char* const DefaultName;

    // Told the URI of every item that starts playing, once per item. Items
    // that came from the media index update their play count there.
    using PlayRecorder = std::function<void(const QUrl& uri)>;

    explicit UlvoGstRenderer(QObject* parent = nullptr);
    UlvoGstRenderer(const QString& uuid, const QString& name, QObject* parent = nullptr);
    ~UlvoGstRenderer() override;

    void setPlayRecorder(const PlayRecorder& recorder);
    // For diagnostics and tests: the pipeline's playbin.
    GstElement* playbin() const;
    // For diagnostics and tests: every state change asked of the pipeline has
    // had its outcome handled, and no seek or rate change is under way.
    bool isSettled() const;

    bool play() override;
    bool playUri(const QUrl& uri, int flags) override;
    bool playUriWithType(const QUrl& uri, const QString& contentType) override;
    bool stop() override;
    bool pause() override;
    bool pauseAt(uint seconds) override;
    bool resume() override;
    bool next() override;
    bool previous() override;
    bool goToIndex(uint index) override;
    bool seek(int position, int mode) override;
    bool assignPlaylist(UlvoPlaylist* playlist) override;

    bool requestStatus(QObject* receiver, const char* member) override;
    bool requestPosition(QObject* receiver, const char* member) override;
    bool setRendererProperty(const QString& name, const QVariant& value) override;
    bool requestRendererProperty(const QString& name, QObject* receiver,
                                 const char* member) override;

private slots:
    void updateState();
    void pipelinePrerolled();
    void itemEnded();
    void itemFailed(const UlvoError& error);
    void tagsReceived(const QMap<QString, QList<QVariant>>& tags);
    void reportDuration();
    void reportBuffering(int percent);
    void playlistFileRead(const QList<UlvoContent>& entries);
    void playlistFileFailed(const UlvoError& error);
    void currentIndexMoved(int index);
    void playlistDestroyed();
    void speedRefused(double rate);

private:
    enum Intent { IntentStopped, IntentPaused, IntentPlaying };

    void startItem(int index, Intent intent);
    void startNext(bool afterFailure);
    void finishList(bool completed);
    void restartAtNormalSpeed();
    void setIntent(Intent intent);
    void halt();
    void failLater(const UlvoError& error);
    void reportMetadata(const QString& key, const QList<QVariant>& values);
    void reportSpeedIfReset();
    void reportEnteringPlaying();
    State computeState() const;
    uint positionSeconds() const;
    static QUrl playableUri(const QUrl& uri);

    UlvoGstPipeline* m_pipeline;
    UlvoGstPlaylistFileReader* m_reader;
    UlvoGstPlayQueue m_queue;
    UlvoGstProperties m_properties;
    PlayRecorder m_recorder;

    Intent m_intent;
    State m_reported;
    quint64 m_commandSerial;
    quint64 m_itemSerial;
    int m_failedInRow;
    bool m_itemRecorded;
    bool m_colorKeyReported;
    uint m_reportedColorKey;
    double m_reportedSpeed;
    float m_reportedBuffering;
    QMap<QString, QList<QVariant>> m_metadata;
};
