/*
 * Declares a renderer and a source that tests can pass where a dialog wants a device. The renderer
 * keeps the property writes it receives, in order, for a test to compare; its other operations
 * have no effect.
 */
#pragma once

#include "UlvoRenderer.h"
#include "UlvoSource.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// A renderer that only records the properties it is given.
class RecordingRenderer : public UlvoRenderer
{
public:
    using Property = QPair<QString, QVariant>;

    // The default uuid is the same for every instance, so a test that must tell two renderers
    // apart has to pass its own.
    explicit RecordingRenderer(const QString& uuid = QStringLiteral("renderer-1"));

    // Returns the list by value, so a snapshot taken here is not changed by later writes or by
    // clearProperties().
    QList<Property> properties() const;
    void clearProperties();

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

private:
    // Grows with each setRendererProperty() call until cleared, duplicates included.
    QList<Property> m_properties;
};

// A source known only by its uuid and name; it refuses every property.
class NamedSource : public UlvoSource
{
public:
    explicit NamedSource(const QString& name);

    bool setSourceProperty(const QString& key, const QVariant& value) override;
    bool requestSourceProperty(const QString& key, QObject* receiver,
                               const char* member) override;
};
