#pragma once

#include "UlvoRenderer.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

class UlvoPlaylist;

// A renderer for controller tests. Every command and request is recorded in
// call order as text ("play()", "seek(5,1)", "setRendererProperty(volume,50)",
// "requestPosition(1rendererMediaPositionChanged(uint))"); requests answer
// through UlvoCallback from the event loop with the values set here; each
// signal can be emitted on demand.
class FakeRenderer : public UlvoRenderer
{
    Q_OBJECT
public:
    FakeRenderer(const QString& uuid, const QString& name, QObject* parent = nullptr);
    ~FakeRenderer() override;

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

    // Answers member(QString playlistId, uint index, int state, QString objectId).
    bool requestStatus(QObject* receiver, const char* member) override;
    // Answers member(uint seconds).
    bool requestPosition(QObject* receiver, const char* member) override;
    // Remembers the value; requestRendererProperty answers with it.
    bool setRendererProperty(const QString& name, const QVariant& value) override;
    // Answers member(QString name, QVariant value); an invalid value when unknown.
    bool requestRendererProperty(const QString& name, QObject* receiver,
                                 const char* member) override;

    QStringList calls() const;
    void clearCalls();
    // Calls whose text starts with `prefix`, e.g. "seek(" or "play()".
    int callCount(const QString& prefix) const;
    QString lastCall() const;

    UlvoPlaylist* assignedPlaylist() const;
    QVariant rendererProperty(const QString& name) const;

    // What commands and requests return (true by default).
    void setResult(bool result);
    void setStatus(const QString& playlistId, uint index, int state, const QString& objectId);
    void setPosition(uint seconds);
    void setPropertyValue(const QString& name, const QVariant& value);

    using UlvoRenderer::setName;

    void emitStateChanged(UlvoRenderer::State state);
    void emitMediaChanged(int index, const UlvoContent& content);
    void emitPlaybackCompleted();
    void emitPlaylistChanged(UlvoPlaylist* playlist);
    void emitMetadataChanged(const QString& key, const QList<QVariant>& values);
    void emitPropertyChanged(const QString& name, const QVariant& value);
    void emitBufferingInfo(float status);
    void emitScanningInfo(float status);
    void emitError(const UlvoError& error);

private:
    bool record(const QString& call);
    bool answer(const QString& call, QObject* receiver, const char* member,
                const QList<QVariant>& args);

    QStringList m_calls;
    bool m_result;
    QPointer<UlvoPlaylist> m_playlist;
    QString m_statusPlaylistId;
    uint m_statusIndex;
    int m_statusState;
    QString m_statusObjectId;
    uint m_position;
    QMap<QString, QVariant> m_properties;
};
