#pragma once

#include "UlvoError.h"
#include "UlvoGstDeferredSink.h"
#include "UlvoGstVideoOutput.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class UlvoGstStateWorker;

#include <gst/gst.h>

// One playbin, driven from the GUI thread. Bus messages are handed over in
// the bus sync handler (on whichever thread posted them) as events to this
// object, so they arrive on the GUI thread in order, whatever Qt's event
// dispatcher is. The one thing the sync handler answers itself is the video
// sink's request for a window handle, from what the video output holds.
//
// State changes are carried out by a thread of the pipeline's own, in the
// order asked for, and their outcome comes back as an event after the bus
// messages they caused: no state change waits on the GUI thread. Until the
// outcome is back the pipeline counts as unsettled, and seeks wait for it.
// A teardown (READY or NULL) asked for while the item prerolls waits on that
// thread until the preroll has ended: playsink cannot be taken down safely
// while its streams are on their way to the sinks.
//
// Every load or teardown starts a new generation: messages the previous item
// posted before it was torn down are dropped unseen, so a late error or
// end-of-stream never lands on the next item. The state thread moves the
// bus's generation on once the item is down, in step with this object's.
//
// Both sinks are deferred: each is chosen and built the first time a stream
// needs it, and kept for every later item (a song never sets up the video
// sink).
//
// Seeks and rate changes asked for before the item has prerolled wait for it;
// while one is outstanding position() answers its target.
//
// Each playbin has a state thread of its own. A network item that has
// started is not taken down in place: its teardown may take as long as a
// server that stalls. The playbin goes down on its own thread, cut off from
// this object first, and a fresh playbin with fresh sinks (same volume,
// window, sink settings and sink choice) and a fresh thread takes the next
// item. playbin() is then another element.
class UlvoGstPipeline : public QObject
{
    Q_OBJECT
public:
    // What the deferred sinks build, on a streaming or the state thread: the
    // same for the first playbin and for each fresh one.
    struct SinkFactories
    {
        UlvoGstDeferredSink::Factory audio;
        UlvoGstDeferredSink::Factory video;
    };

    UlvoGstPipeline(const SinkFactories& sinks, bool windowHandlesAllowed,
                    QObject* parent = nullptr);
    ~UlvoGstPipeline() override;

    GstElement* playbin() const;

    // Tears the current item down to READY and sets the next URI; the caller
    // then asks for PAUSED or PLAYING. Like every state change, carried out
    // on the state thread.
    void load(const QUrl& uri);
    // Releases everything (NULL): devices, the window, the item.
    void unload();
    QUrl uri() const;
    bool isLoaded() const;

    void setTargetState(GstState state);
    GstState currentState() const;
    // False while the pipeline is on its way to the target (a state change
    // asked for and not yet carried out included), is buffering, or is
    // carrying out a seek.
    bool isSettled() const;
    bool isSeeking() const;
    bool isBuffering() const;

    qint64 position() const; // nanoseconds; -1 when unknown
    qint64 duration() const; // nanoseconds; -1 when unknown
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
    static void releaseLink(gpointer link);
    // A fresh playbin for the next item; this one goes down on its own.
    void replacePlaybin();
    void attachPlaybin();
    void handOverPlaybin();
    bool teardownMayBlock() const;
    // Asks the state thread for `state`; `teardown` moves the bus on to the
    // next generation once the playbin is there, and `uri` (when given) is
    // set after it.
    void requestState(GstState state, bool teardown = false, const QUrl& uri = QUrl());
    void stateChangeDone(quint64 generation, GstState state, GstStateChangeReturn result);
    bool hasStateChangesQueued() const;
    bool applyPendingSeek();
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

    SinkFactories m_sinkFactories;
    std::unique_ptr<UlvoGstStateWorker> m_worker;
    GstElement* m_playbin;
    GstElement* m_audioSink;
    std::shared_ptr<BusLink> m_link;
    int m_stateChangesQueued;
    UlvoGstVideoOutput m_video;
    QUrl m_uri;
    // A network item was taken down on this playbin, perhaps mid-preroll
    // without waiting for it: the next item gets a fresh playbin.
    bool m_freshPlaybinNeeded = false;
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

    quint64 m_generation;
};
