#pragma once

#include <UlvoContent.h>
#include <UlvoRenderer.h>

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <functional>

// A renderer that plays nothing: it "plays" each item of its playlist for the
// item's duration (10 s when the playlist does not know it), counting the
// position by a one-second timer, and reports what a real renderer reports:
// state, current item, metadata, position, properties, the end of the list.
// Lives on the GUI thread, like every renderer.
//
// Commands return at once; their effects are reported from the event loop,
// never from inside the call, as the framework's clients expect.
class UlvoTimerRenderer : public UlvoRenderer
{
    Q_OBJECT
public:
    static constexpr const char* Uuid = "UlvoTimerRenderer-0";
    static constexpr const char* Name = "UlvoTimerRenderer";
    static const uint UnknownDuration = 10;

    explicit UlvoTimerRenderer(QObject* parent = nullptr);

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
    void tick();
    void playlistContentsChanged(uint from, uint removed, uint added);

private:
    int itemCount() const;
    int indexOfUuid(const QString& uuid) const;
    UlvoContent item(int index) const;
    uint duration(int index) const;
    bool start(int index);
    void finishItem();
    void setState(State state);
    void reportLater(const std::function<void()>& report);

    QPointer<UlvoPlaylist> m_playlist;
    QList<UlvoContent> m_uris; // what playUri gave; played instead of the playlist
    int m_index; // the playlist's index of the current item
    QString m_currentUuid; // that item's uuid, to find it again after edits
    uint m_position;
    State m_state;
    QTimer m_clock;
    QVariantMap m_properties;
};
