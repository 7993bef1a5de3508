#pragma once

#include "UlvoContent.h"
#include "UlvoError.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

class UlvoPlaylist;

// A player. Commands return at once and report their effect later through the
// signals; requests with a receiver and a member (Qt's member-string form,
// e.g. "1rendererStatusChanged(QString, uint, int, QString)") answer later from
// the event loop by calling that member:
//   requestStatus           member(QString playlistId, uint index, int state, QString objectId)
//   requestPosition         member(uint seconds)
//   requestRendererProperty member(QString name, QVariant value)
class UlvoRenderer : public QObject
{
    Q_OBJECT
public:
    enum State { Stopped = 0, Playing = 1, Paused = 2, Transitioning = 3 };
    Q_ENUM(State)

    enum SeekMode { SeekAbsolute = 0, SeekRelative = 1 };

    // Property names beside the textual ones ("volume", "colorkey", ...).
    static constexpr const char* ULVO_RENDERER_PROPERTY_POLICY_OVERRIDE = "policy-override";
    static constexpr const char* ULVO_RENDERER_PROPERTY_AUTO_ADVANCE = "auto-advance";

    UlvoRenderer(const QString& uuid, const QString& name, QObject* parent = nullptr);
    ~UlvoRenderer() override;

    QString uuid() const;
    QString name() const;

    virtual bool play() = 0;
    virtual bool playUri(const QUrl& uri, int flags) = 0;
    virtual bool playUriWithType(const QUrl& uri, const QString& contentType) = 0;
    virtual bool stop() = 0;
    virtual bool pause() = 0;
    virtual bool pauseAt(uint seconds) = 0;
    virtual bool resume() = 0;
    virtual bool next() = 0;
    virtual bool previous() = 0;
    virtual bool goToIndex(uint index) = 0;
    virtual bool seek(int position, int mode) = 0;
    virtual bool assignPlaylist(UlvoPlaylist* playlist) = 0;

    virtual bool requestStatus(QObject* receiver, const char* member) = 0;
    virtual bool requestPosition(QObject* receiver, const char* member) = 0;
    virtual bool setRendererProperty(const QString& name, const QVariant& value) = 0;
    virtual bool requestRendererProperty(const QString& name, QObject* receiver,
                                         const char* member) = 0;

signals:
    void stateChanged(UlvoRenderer::State state);
    void mediaChanged(int index, const UlvoContent& content);
    void playbackCompleted();
    void playlistChanged(UlvoPlaylist* playlist);
    void metadataChanged(const QString& key, const QList<QVariant>& values);
    void ulvoPropertyChanged(const QString& name, const QVariant& value);
    void bufferingInfo(float status);
    void scanningInfo(float status);
    void error(const UlvoError& error);
    void nameChanged(const QString& name);

protected:
    // Renames the renderer and emits nameChanged when the name differs.
    void setName(const QString& name);

private:
    QString m_uuid;
    QString m_name;
};

Q_DECLARE_METATYPE(UlvoRenderer::State)
