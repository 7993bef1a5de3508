#pragma once

#include "UlvoError.h"
#include "UlvoGstVideoOutput.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <functional>

class QTimer;

#include <gst/gst.h>

// One playbin, driven from the GUI thread. Bus messages are handed over in
// the bus sync handler (on whichever thread posted them) as events to this
// object, so they arrive on the GUI thread in order, whatever Qt's event
// dispatcher is. The one thing the sync handler answers itself is the video
// sink's request for a window handle, from what the video output holds.
//
// Every load or teardown starts a new generation: messages the previous item
// posted before it was torn down are dropped unseen, so a late error or
// end-of-stream never lands on the next item.
//
// Seeks and rate changes asked for before the item has prerolled wait for it;
// while one is outstanding position() answers its target.
//
// A network item that has started is never taken down on the GUI thread: its
// teardown may wait on the GUI thread's main context and would then hang for
// good. The playbin and its sinks go to the reaper instead, cut off from this
// object first, and a fresh playbin with fresh sinks (same volume, window
// and sink settings) takes the next item. playbin() is then another element.
class UlvoGstPipeline : public QObject
{
    Q_OBJECT
public:
    struct Sinks
    {
        GstElement* audio;
        GstElement* video;
    };
    // Called for the first playbin and for each fresh one; floating references.
    using SinkFactory = std::function<Sinks()>;

    UlvoGstPipeline(const SinkFactory& makeSinks, bool windowHandlesAllowed,
                    QObject* parent = nullptr);
    ~UlvoGstPipeline() override;

    GstElement* playbin() const;

    // Tears the current item down to READY and sets the next URI; the caller
    // then asks for PAUSED or PLAYING.
    void load(const QUrl& uri);
    // Releases everything (NULL): devices, the window, the item.
    void unload();
    QUrl uri() const;
    bool isLoaded() const;

    void setTargetState(GstState state);
    GstState targetState() const;
    GstState currentState() const;
    // True while the pipeline is on its way to the target, is buffering, or
    // is carrying out a seek.
    bool isSettled() const;
    bool isSeeking() const;
    bool isBuffering() const;

    qint64 position() const;   // nanoseconds; -1 when unknown
    qint64 duration() const;   // nanoseconds; -1 when unknown
    bool seek(qint64 position);
    // A rate seek from the current position. Returns false when the stream
    // refused the rate (one that cannot seek: a radio stream, a pipe); the
    // old rate then stays, and rateRefused tells so, also for a rate asked
    // for before the item had prerolled.
    bool setRate(double rate);
    double rate() const;
    // Loads the item again and plays on from `position` at `rate`, in the
    // state it was asked for.
    void reload(qint64 position, double rate);

    void setVolume(double volume);
    double volume() const;

    UlvoGstVideoOutput* videoOutput();
    const UlvoGstVideoOutput* videoOutput() const;
    // Redraws the video once there is a frame to draw.
    void expose();

    // How long a local item may go on prerolling without a message from the
    // pipeline before it counts as broken. An instrumented build runs the
    // whole process several times slower, the first GL sink set-up most.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int PrerollLimitMs = 60000;
#else
    static constexpr int PrerollLimitMs = 10000;
#endif

signals:
    void stateChanged();
    void prerolled();
    void endOfStream();
    void errorOccurred(const UlvoError& error);
    void tagsReceived(const QMap<QString, QList<QVariant>>& tags);
    void durationChanged();
    void bufferingChanged(int percent);
    void rateRefused(double rate);

protected:
    bool event(QEvent* event) override;

private:
    struct BusLink;

    static GstBusSyncReply syncHandler(GstBus* bus, GstMessage* message, gpointer link);
    // A fresh playbin for the next item, this one to the reaper.
    void replacePlaybin();
    void attachPlaybin();
    void handOverPlaybin();
    void releasePlaybinHere();
    bool teardownMayBlock() const;
    void handleMessage(GstMessage* message);
    void handleError(GstMessage* message);
    void handleAsyncDone();
    void handleBuffering(GstMessage* message);
    void handleStateChanged(GstMessage* message);
    bool doSeek(qint64 position, double rate);
    bool seekAtRate(qint64 position, double rate);
    void finishSeekIfSettled();
    void applyPlayingTarget();
    void startNewGeneration();
    void clearItemState();
    void prerollTimedOut();

    SinkFactory m_makeSinks;
    GstElement* m_playbin;
    GstElement* m_audioSink;
    BusLink* m_link;
    UlvoGstVideoOutput m_video;
    QUrl m_uri;
    GstState m_target;
    bool m_live;

    qint64 m_pendingSeek;
    double m_pendingRate;
    bool m_seeking;
    bool m_seekAsyncDone;
    qint64 m_seekTarget;
    double m_rate;
    int m_bufferPercent;
    bool m_prerolledOnce;
    QTimer* m_prerollWatchdog;

    std::atomic<quint64> m_generation;
};
