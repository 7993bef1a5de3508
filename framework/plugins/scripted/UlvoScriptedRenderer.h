#pragma once

#include "UlvoRenderer.h"
#include "UlvoScriptAction.h"
#include "UlvoScriptedClock.h"
#include "UlvoScriptedDevice.h"
#include "UlvoScriptedPlayCursor.h"
#include "UlvoScriptedRendererProperties.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

// A renderer that plays nothing but behaves as the script says. On its own
// it behaves as a well-made renderer does: it plays the assigned playlist's
// items in their play order (each as long as its duration, an item without
// one until the tester moves on), follows next, previous, go-to-index,
// repeat and auto-advance, keeps a position, a volume and the window's
// other properties, reports each item's metadata, and completes the list.
//
// A script line "on COMMAND" replaces the part of the command's reaction it
// scripts: a "state" step the state the command reports, an "answer" step the
// answer to a request; "refuse" refuses the command. Every report comes from
// the event loop, never inside a command; error() and playbackCompleted(),
// which may open modal dialogs, from a turn of their own.
class UlvoScriptedRenderer : public UlvoRenderer
{
    Q_OBJECT
public:
    UlvoScriptedRenderer(const QString& uuid, const QString& name, UlvoScriptedDevice* device,
                         QObject* parent = nullptr);
    ~UlvoScriptedRenderer() override;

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

    State reportedState() const;
    uint positionSeconds() const;
    void setStartingProperty(const QString& name, const QVariant& value);
    void rename(const QString& name);
    // What the script does; from the event loop.
    void perform(const UlvoScriptAction& action);
    void performProgress(UlvoScriptAction::Kind kind, float value);

private slots:
    void itemEnded();
    void rewoundToStart();
    void currentIndexMoved(int index);
    void playlistDestroyed();

private:
    UlvoScriptedDevice::Reaction react(const char* event, const QString& subject = QString(),
                                       const UlvoScriptRun::Answer& answer = {});
    bool startCommand(const char* event, int index, State state);
    void startItem(int index);
    void reportItem();
    void reportState(State state);
    void reportLater(State state);
    void reportProperty(const QString& name, const QVariant& value);
    void reportMetadata(const QString& key, const QVariant& value);
    void resetSpeed();
    void failLater(int code, const QString& message);
    void completeLater();
    void later(const std::function<void()>& report);

    QPointer<UlvoScriptedDevice> m_device;
    UlvoScriptedPlayCursor m_cursor;
    UlvoScriptedClock m_clock;
    UlvoScriptedRendererProperties m_properties;
    State m_state;
    // Counts the transport commands: a default report still on its way when
    // the next command comes is dropped.
    quint64 m_commandSerial;
    quint64 m_itemSerial;
    QMap<QString, QVariant> m_metadata;
};
