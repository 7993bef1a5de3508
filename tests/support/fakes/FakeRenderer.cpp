/*
 * Stands in for a playback device by logging commands as text and returning a result the test
 * chooses. Commands go through record(), which does nothing but log and return; requests go
 * through answer(), which also posts the preset values to the receiver's slot. The emit methods
 * raise signals on their own and leave the preset values alone, so a test that wants both to agree
 * has to set both.
 */
#include "FakeRenderer.h"

#include "UlvoCallback.h"
#include "UlvoPlaylist.h"

namespace {

// Gives a value's text for the log, or its type name when it cannot become a string: a map is
// logged as "QVariantMap".
QString text(const QVariant& value)
{
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromLatin1(value.typeName());
}

} // namespace

FakeRenderer::FakeRenderer(const QString& uuid, const QString& name, QObject* parent)
    : UlvoRenderer(uuid, name, parent)
    , m_result(true)
    , m_statusIndex(0)
    , m_statusState(UlvoRenderer::Stopped)
    , m_position(0)
{
}

FakeRenderer::~FakeRenderer() = default;

bool FakeRenderer::play()
{
    return record(QStringLiteral("play()"));
}

bool FakeRenderer::playUri(const QUrl& uri, int flags)
{
    return record(QStringLiteral("playUri(%1,%2)").arg(uri.toString()).arg(flags));
}

bool FakeRenderer::playUriWithType(const QUrl& uri, const QString& contentType)
{
    // Both texts go into a single arg() call, so a percent sign and digit inside the URL are not
    // taken for the second placeholder.
    return record(QStringLiteral("playUriWithType(%1,%2)").arg(uri.toString(), contentType));
}

bool FakeRenderer::stop()
{
    return record(QStringLiteral("stop()"));
}

bool FakeRenderer::pause()
{
    return record(QStringLiteral("pause()"));
}

bool FakeRenderer::pauseAt(uint seconds)
{
    return record(QStringLiteral("pauseAt(%1)").arg(seconds));
}

bool FakeRenderer::resume()
{
    return record(QStringLiteral("resume()"));
}

bool FakeRenderer::next()
{
    return record(QStringLiteral("next()"));
}

bool FakeRenderer::previous()
{
    return record(QStringLiteral("previous()"));
}

bool FakeRenderer::goToIndex(uint index)
{
    return record(QStringLiteral("goToIndex(%1)").arg(index));
}

bool FakeRenderer::seek(int position, int mode)
{
    return record(QStringLiteral("seek(%1,%2)").arg(position).arg(mode));
}

bool FakeRenderer::assignPlaylist(UlvoPlaylist* playlist)
{
    // Kept even when the command is set to return false. The QPointer turns null when the playlist
    // is destroyed, so assignedPlaylist() does not dangle.
    m_playlist = playlist;
    const QString id = playlist ? playlist->id() : QStringLiteral("null");
    return record(QStringLiteral("assignPlaylist(%1)").arg(id));
}

bool FakeRenderer::requestStatus(QObject* receiver, const char* member)
{
    // The list follows the parameter order of the receiving slot, with the index as uint and the
    // state as int. The values are those set at the time of the request.
    const QList<QVariant> args{ m_statusPlaylistId, m_statusIndex, m_statusState,
                                m_statusObjectId };
    return answer(QStringLiteral("requestStatus(%1)").arg(QLatin1String(member)), receiver, member,
                  args);
}

bool FakeRenderer::requestPosition(QObject* receiver, const char* member)
{
    return answer(QStringLiteral("requestPosition(%1)").arg(QLatin1String(member)), receiver,
                  member, { m_position });
}

bool FakeRenderer::setRendererProperty(const QString& name, const QVariant& value)
{
    // Stored whatever the result, so a command that returns false still changes what later
    // property requests answer.
    m_properties.insert(name, value);
    return record(QStringLiteral("setRendererProperty(%1,%2)").arg(name, text(value)));
}

bool FakeRenderer::requestRendererProperty(const QString& name, QObject* receiver,
                                           const char* member)
{
    const QString call = QStringLiteral("requestRendererProperty(%1,%2)")
                             .arg(name, QLatin1String(member));
    return answer(call, receiver, member, { name, m_properties.value(name) });
}

QStringList FakeRenderer::calls() const
{
    return m_calls;
}

void FakeRenderer::clearCalls()
{
    m_calls.clear();
}

int FakeRenderer::callCount(const QString& prefix) const
{
    int n = 0;
    for (const QString& call : m_calls) {
        // A plain prefix match: "play" also counts playUri(...) calls, while "play()" counts only
        // the bare command.
        if (call.startsWith(prefix))
            ++n;
    }
    return n;
}

QString FakeRenderer::lastCall() const
{
    // last() must not be called on an empty list, so no calls yet gives a null string.
    return m_calls.isEmpty() ? QString() : m_calls.last();
}

UlvoPlaylist* FakeRenderer::assignedPlaylist() const
{
    return m_playlist;
}

QVariant FakeRenderer::rendererProperty(const QString& name) const
{
    return m_properties.value(name);
}

void FakeRenderer::setResult(bool result)
{
    m_result = result;
}

void FakeRenderer::setStatus(const QString& playlistId, uint index, int state,
                             const QString& objectId)
{
    m_statusPlaylistId = playlistId;
    m_statusIndex = index;
    m_statusState = state;
    m_statusObjectId = objectId;
}

void FakeRenderer::setPosition(uint seconds)
{
    m_position = seconds;
}

void FakeRenderer::setPropertyValue(const QString& name, const QVariant& value)
{
    // Writes to the same map as setRendererProperty() but logs no call and emits nothing;
    // emitPropertyChanged() announces a change.
    m_properties.insert(name, value);
}

void FakeRenderer::emitStateChanged(UlvoRenderer::State state)
{
    // Only the signal is raised: requestStatus() goes on answering with the state last given to
    // setStatus().
    emit stateChanged(state);
}

void FakeRenderer::emitMediaChanged(int index, const UlvoContent& content)
{
    emit mediaChanged(index, content);
}

void FakeRenderer::emitPlaybackCompleted()
{
    emit playbackCompleted();
}

void FakeRenderer::emitPlaylistChanged(UlvoPlaylist* playlist)
{
    emit playlistChanged(playlist);
}

void FakeRenderer::emitMetadataChanged(const QString& key, const QList<QVariant>& values)
{
    emit metadataChanged(key, values);
}

void FakeRenderer::emitPropertyChanged(const QString& name, const QVariant& value)
{
    emit ulvoPropertyChanged(name, value);
}

void FakeRenderer::emitBufferingInfo(float status)
{
    emit bufferingInfo(status);
}

void FakeRenderer::emitScanningInfo(float status)
{
    emit scanningInfo(status);
}

void FakeRenderer::emitError(const UlvoError& error)
{
    // The parameter has the same name as the signal and hides it, so the signal has to be reached
    // through this.
    emit this->error(error);
}

bool FakeRenderer::record(const QString& call)
{
    m_calls << call;
    return m_result;
}

bool FakeRenderer::answer(const QString& call, QObject* receiver, const char* member,
                          const QList<QVariant>& args)
{
    // Logged before the refusal, so a refused request is still seen in calls(). With the result
    // set to false nothing is posted and the receiver gets no answer; otherwise the outcome of the
    // post is returned.
    m_calls << call;
    if (!m_result)
        return false;
    return UlvoCallback::post(receiver, member, args);
}
