#pragma once

#include "UlvoRegistry.h"
#include "UlvoScriptPerformer.h"
#include "UlvoScriptRun.h"
#include "UlvoScriptSection.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class UlvoPluginInterface;
class UlvoScriptedRenderer;
class UlvoScriptedSource;

// One section of a script brought to life: announces its renderer or source
// to the registry, runs the section's timed lines, and runs its "on" lines
// when the object is asked for something. The device outlives the objects it
// announces: a withdrawn object is deleted by the registry, and announcing
// again makes a fresh one with the same uuid and the name it had last.
// Lives on the GUI thread; owned by the plug-in.
class UlvoScriptedDevice : public QObject, public UlvoScriptPerformer
{
    Q_OBJECT
public:
    // What the lines for one request do to it.
    struct Reaction
    {
        bool refused = false;
        // A line reports the state (renderer) or the sign-in (source) itself.
        bool reportsEffect = false;
        // A line answers the request itself, later or never.
        bool answers = false;
    };

    UlvoScriptedDevice(const UlvoScriptSection& section, UlvoRegistry* registry,
                       UlvoPluginInterface* owner, QObject* parent = nullptr);
    ~UlvoScriptedDevice() override;

    // Announces the object (unless the section says later) and starts the
    // timed lines; they count from now.
    void start();
    // Stops every line and withdraws the object.
    void stop();

    const UlvoScriptSection& section() const;
    QObject* object() const;

    // Runs the section's lines for `event` (and `subject`), from the event
    // loop. A transport command first stops what the lines of the commands
    // before it still had to do. `answer` is what an "answer" step calls.
    Reaction react(const QString& event, const QString& subject = QString(),
                   const UlvoScriptRun::Answer& answer = UlvoScriptRun::Answer());

    void perform(const UlvoScriptAction& action) override;
    void performProgress(UlvoScriptAction::Kind kind, float value) override;

    // Commands that end what the commands before them set going.
    static bool isTransport(const QString& event);

private:
    void announce();
    void withdraw();
    void rename(const QString& name);
    QObject* makeObject();
    void cancelTransport();
    static bool reportsEffect(const UlvoScriptRule& rule);

    UlvoScriptSection m_section;
    // Guarded: at the end of the process the registry may go first.
    QPointer<UlvoRegistry> m_registry;
    UlvoPluginInterface* m_owner;
    QString m_name;
    QPointer<UlvoScriptedRenderer> m_renderer;
    QPointer<UlvoScriptedSource> m_source;
    QList<QPointer<UlvoScriptRun>> m_transportRuns;
};
