#pragma once

#include "UlvoScriptedDevice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class UlvoScriptedRenderer;
class UlvoScriptedSource;

// Brings the sections of a short script to life in the process-wide
// registry, as the plug-in does, and takes them away again.
class ScriptedFixture
{
public:
    ScriptedFixture() = default;
    ~ScriptedFixture();
    ScriptedFixture(const ScriptedFixture&) = delete;
    ScriptedFixture& operator=(const ScriptedFixture&) = delete;

    // False with `mistakes` set when the script has any.
    bool start(const QString& script, QString* mistakes);
    UlvoScriptedRenderer*
    renderer(const QString& uuid = QStringLiteral("scripted-renderer-1")) const;
    UlvoScriptedSource* source(const QString& uuid = QStringLiteral("scripted-source-1")) const;
    // Stops every device and deletes what the registry withdrew.
    void finish();

private:
    QList<QPointer<UlvoScriptedDevice>> m_devices;
};

// Receives the answers to requests with callback, as the window's
// controllers do.
class AnswerProbe : public QObject
{
    Q_OBJECT
public:
    QList<QVariantList> answers;

public slots:
    void status(QString playlistId, uint index, int state, QString objectId);
    void position(uint seconds);
    void property(QString name, QVariant value);
    void sourceProperty(QString& key, QVariant& value);
};
