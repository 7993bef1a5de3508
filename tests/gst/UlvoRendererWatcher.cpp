/*
 * Turns a renderer's signals into lists that a test can inspect afterwards. The constructor
 * connects each signal to a lambda that appends to its list, or replaces an entry in the case of
 * metadata; the query methods derive their results from those lists. Answers to requests come in
 * separately, through the slots at the end.
 */
#include "UlvoRendererWatcher.h"

#include "UlvoPlaylist.h"

UlvoRendererWatcher::UlvoRendererWatcher(UlvoRenderer* renderer, QObject* parent)
    : QObject(parent)
    , m_renderer(renderer)
{
    connect(renderer, &UlvoRenderer::stateChanged, this,
            [this](UlvoRenderer::State state) { states.append(state); });
    connect(renderer, &UlvoRenderer::error, this,
            [this](const UlvoError& error) { errors.append(error); });
    // Both lists grow together, so the same position in each belongs to the same report.
    connect(renderer, &UlvoRenderer::mediaChanged, this,
            [this](int index, const UlvoContent& content) {
                mediaIndexes.append(index);
                media.append(content);
            });
    // A key reported again replaces its earlier values, so the map holds the latest and not the
    // history.
    connect(renderer, &UlvoRenderer::metadataChanged, this,
            [this](const QString& key, const QList<QVariant>& values) {
                metadata.insert(key, values);
            });
    connect(renderer, &UlvoRenderer::ulvoPropertyChanged, this,
            [this](const QString& name, const QVariant& value) {
                properties.append({ name, value });
            });
    connect(renderer, &UlvoRenderer::playlistChanged, this,
            [this](UlvoPlaylist* playlist) { playlists.append(playlist); });
    connect(renderer, &UlvoRenderer::bufferingInfo, this,
            [this](float status) { buffering.append(status); });
    connect(renderer, &UlvoRenderer::nameChanged, this,
            [this](const QString& name) { names.append(name); });
    // The state is copied at this moment because later state reports would change what state()
    // returns. A second completion overwrites it.
    connect(renderer, &UlvoRenderer::playbackCompleted, this, [this]() {
        ++completed;
        stateAtCompletion = state();
    });
}

UlvoRenderer::State UlvoRendererWatcher::state() const
{
    // Before the first report the renderer counts as Stopped.
    return states.isEmpty() ? UlvoRenderer::Stopped : states.last();
}

int UlvoRendererWatcher::lastErrorCode() const
{
    return errors.isEmpty() ? -1 : errors.last().code();
}

QString UlvoRendererWatcher::lastUri() const
{
    return media.isEmpty() ? QString() : media.last().uri().toString();
}

QStringList UlvoRendererWatcher::uris() const
{
    QStringList played;
    for (const UlvoContent& content : media)
        played << content.uri().toString();
    return played;
}

QVariant UlvoRendererWatcher::lastProperty(const QString& name) const
{
    // Searching from the end finds the newest report: after volume 10, mute, volume 20, asking for
    // volume gives 20. A name that was not reported gives an invalid QVariant.
    for (int i = properties.size() - 1; i >= 0; --i) {
        if (properties.at(i).first == name)
            return properties.at(i).second;
    }
    return QVariant();
}

int UlvoRendererWatcher::stateCount(UlvoRenderer::State state) const
{
    return int(states.count(state));
}

void UlvoRendererWatcher::positionAnswered(uint seconds)
{
    positions.append(seconds);
}

void UlvoRendererWatcher::propertyAnswered(const QString& name, const QVariant& value)
{
    answers.append({ name, value });
}

void UlvoRendererWatcher::statusAnswered(QString playlistId, uint index, int state,
                                         QString objectId)
{
    statuses.append({ playlistId, index, state, objectId });
}
