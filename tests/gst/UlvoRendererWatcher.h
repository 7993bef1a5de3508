#pragma once

#include "UlvoContent.h"
#include "UlvoError.h"
#include "UlvoRenderer.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// Records what a renderer reports and receives its answers to requests with
// callback (the members are given to the renderer as Qt member strings).
class UlvoRendererWatcher : public QObject
{
    Q_OBJECT
public:
    explicit UlvoRendererWatcher(UlvoRenderer* renderer, QObject* parent = nullptr);

    UlvoRenderer::State state() const;
    QList<UlvoRenderer::State> states;
    QList<UlvoError> errors;
    QList<int> mediaIndexes;
    QList<UlvoContent> media;
    QMap<QString, QList<QVariant>> metadata;
    QList<QPair<QString, QVariant>> properties;
    QList<UlvoPlaylist*> playlists;
    QList<float> buffering;
    QStringList names;
    int completed = 0;
    // The state last reported when playbackCompleted came.
    UlvoRenderer::State stateAtCompletion = UlvoRenderer::Transitioning;

    QList<uint> positions;
    QList<QPair<QString, QVariant>> answers;
    struct Status
    {
        QString playlistId;
        uint index;
        int state;
        QString objectId;
    };
    QList<Status> statuses;

    // Last error code, or -1.
    int lastErrorCode() const;
    QString lastUri() const;
    // The URIs of every item reported by mediaChanged, in order.
    QStringList uris() const;
    QVariant lastProperty(const QString& name) const;
    int stateCount(UlvoRenderer::State state) const;

public slots:
    void positionAnswered(uint seconds);
    void propertyAnswered(const QString& name, const QVariant& value);
    void statusAnswered(QString playlistId, uint index, int state, QString objectId);

private:
    UlvoRenderer* m_renderer;
};
