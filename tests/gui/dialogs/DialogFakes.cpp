/*
 * Backs dialog tests with two inert devices. The renderer reports success for every operation and
 * does nothing, except that setting a property appends its name and value to a list a test can
 * read and clear; the source answers false to both property calls.
 */
#include "DialogFakes.h"

RecordingRenderer::RecordingRenderer(const QString& uuid)
    : UlvoRenderer(uuid, QStringLiteral("Recording renderer"))
{
}

QList<RecordingRenderer::Property> RecordingRenderer::properties() const
{
    return m_properties;
}

void RecordingRenderer::clearProperties()
{
    m_properties.clear();
}

bool RecordingRenderer::play() { return true; }
bool RecordingRenderer::playUri(const QUrl&, int) { return true; }
bool RecordingRenderer::playUriWithType(const QUrl&, const QString&) { return true; }
bool RecordingRenderer::stop() { return true; }
bool RecordingRenderer::pause() { return true; }
bool RecordingRenderer::pauseAt(uint) { return true; }
bool RecordingRenderer::resume() { return true; }
bool RecordingRenderer::next() { return true; }
bool RecordingRenderer::previous() { return true; }
bool RecordingRenderer::goToIndex(uint) { return true; }
bool RecordingRenderer::seek(int, int) { return true; }
bool RecordingRenderer::assignPlaylist(UlvoPlaylist*) { return true; }
bool RecordingRenderer::requestStatus(QObject*, const char*) { return true; }
bool RecordingRenderer::requestPosition(QObject*, const char*) { return true; }

bool RecordingRenderer::setRendererProperty(const QString& name, const QVariant& value)
{
    // Appended rather than keyed by name, so repeated writes of one property stay separate entries
    // in call order.
    m_properties.append(qMakePair(name, value));
    return true;
}

bool RecordingRenderer::requestRendererProperty(const QString&, QObject*, const char*)
{
    // Reports success without calling the receiver's member, so a caller waiting for an answer
    // gets none.
    return true;
}

// The uuid is derived from the name: "Radio" becomes "uuid-Radio", so two sources of the same name
// share a uuid.
NamedSource::NamedSource(const QString& name)
    : UlvoSource(QStringLiteral("uuid-") + name, name)
{
}

bool NamedSource::setSourceProperty(const QString&, const QVariant&)
{
    return false;
}

bool NamedSource::requestSourceProperty(const QString&, QObject*, const char*)
{
    return false;
}
