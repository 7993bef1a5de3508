/*
 * Ties a script section to the object it describes. start() announces the object and launches the
 * timed lines; later react() picks the "on" lines that match a request, launches a run for each
 * and tells the caller at once what they will do to it. The runs come back through perform() and
 * performProgress(), which handle device-level actions here and pass the rest to the current
 * renderer or source. At most one object is current, and the lines may go on while there is none.
 */
#include "UlvoScriptedDevice.h"

#include "UlvoScriptedRenderer.h"
#include "UlvoScriptedSource.h"

#include <QtDebug>

#include <memory>

namespace {

// Compared letter for letter with the event names given to react(); a command missing here would
// leave the runs of earlier commands going.
const char* const TransportEvents[] = { "play",        "play-uri",       "pause", "pause-at",
                                        "resume",      "stop",           "next",  "previous",
                                        "go-to-index", "assign-playlist" };

QString eventText(const QString& event, const QString& subject)
{
    return subject.isEmpty() ? event : event + QLatin1Char(' ') + subject;
}

} // namespace

UlvoScriptedDevice::UlvoScriptedDevice(const UlvoScriptSection& section, UlvoRegistry* registry,
                                       UlvoPluginInterface* owner, QObject* parent)
    : QObject(parent)
    , m_section(section)
    , m_registry(registry)
    , m_owner(owner)
    , m_name(section.name)
{
}

UlvoScriptedDevice::~UlvoScriptedDevice()
{
    // The runs are children that call back into this device, so they are cancelled while its
    // members still exist.
    stop();
}

void UlvoScriptedDevice::start()
{
    if (!m_section.announceLater)
        announce();
    if (m_section.announceTwice)
        announce();
    for (const UlvoScriptRule& rule : qAsConst(m_section.rules)) {
        // The "on" lines wait for react(); the other lines start here, each after its own time.
        if (rule.trigger == UlvoScriptRule::On)
            continue;
        (new UlvoScriptRun(rule.steps, this, this))->start(rule.atMs);
    }
}

void UlvoScriptedDevice::stop()
{
    // findChildren() returns a list of its own, so runs may go away while it is walked. Direct
    // children are enough, because every run is created with the device as its parent.
    for (UlvoScriptRun* run : findChildren<UlvoScriptRun*>(QString(), Qt::FindDirectChildrenOnly))
        run->cancel();
    m_transportRuns.clear();
    if (object())
        withdraw();
}

const UlvoScriptSection& UlvoScriptedDevice::section() const
{
    return m_section;
}

QObject* UlvoScriptedDevice::object() const
{
    if (m_renderer)
        return m_renderer.data();
    return m_source.data();
}

UlvoScriptedDevice::Reaction UlvoScriptedDevice::react(const QString& event, const QString& subject,
                                                       const UlvoScriptRun::Answer& answer)
{
    // Done before the new runs are created, or they would be cancelled with the old ones.
    if (isTransport(event))
        cancelTransport();
    Reaction reaction;
    // Several lines may answer; the first answer reached is the one given.
    auto once = std::make_shared<UlvoScriptRun::Answer>(answer);
    // Each run gets a copy of this function, but all copies share one stored answer, so using it
    // in one line spends it for the others.
    const UlvoScriptRun::Answer answerOnce = [once]() {
        if (!*once)
            return;
        // The answer is taken out before it is called, so a call that leads back here finds it
        // spent.
        const UlvoScriptRun::Answer call = *once;
        *once = UlvoScriptRun::Answer();
        call();
    };
    for (const UlvoScriptRule& rule : qAsConst(m_section.rules)) {
        if (!rule.matches(event, subject))
            continue;
        QVector<UlvoScriptStep> steps = rule.steps;
        // A refusal counts only as the first step of a line, and every matching line must have at
        // least one step. It is taken off because it is a verdict for the caller, not something to
        // perform; the steps after it still run.
        if (steps.first().action.kind == UlvoScriptAction::Refuse) {
            reaction.refused = true;
            steps.removeFirst();
        }
        for (const UlvoScriptStep& step : qAsConst(steps)) {
            const UlvoScriptAction::Kind kind = step.action.kind;
            if (kind == UlvoScriptAction::Answer || kind == UlvoScriptAction::AnswerNever)
                reaction.answers = true;
        }
        // One such line is enough, whatever the other matching lines do.
        reaction.reportsEffect = reaction.reportsEffect || reportsEffect(rule);
        qDebug().noquote() << "UlvoScripted:" << m_name << "runs line" << rule.line
                           << QStringLiteral("(on %1)").arg(eventText(event, subject));
        // The line held nothing but its refusal.
        if (steps.isEmpty())
            continue;
        auto* run = new UlvoScriptRun(steps, this, this);
        run->setAnswer(answerOnce);
        // Remembered so that the next transport command or a withdrawal can cancel it. Runs for
        // other events are left alone by both.
        if (isTransport(event))
            m_transportRuns << run;
        // No step runs inside start(), so the caller has the reaction in hand before the first
        // effect shows.
        run->start();
    }
    if (reaction.refused)
        qInfo().noquote() << "UlvoScripted:" << m_name << "refuses" << eventText(event, subject);
    return reaction;
}

void UlvoScriptedDevice::perform(const UlvoScriptAction& action)
{
    // These four are handled by the device because they must work with no object announced; a
    // withdrawn device can still announce itself again.
    switch (action.kind) {
    case UlvoScriptAction::Withdraw:
        withdraw();
        return;
    case UlvoScriptAction::Announce:
        announce();
        return;
    case UlvoScriptAction::Rename:
        rename(action.text);
        return;
    case UlvoScriptAction::Log:
        qInfo().noquote() << "UlvoScripted:" << m_name + QLatin1Char(':') << action.text;
        return;
    default:
        break;
    }
    // With no current object the action is dropped and the line goes on.
    if (m_renderer)
        m_renderer->perform(action);
    else if (m_source)
        m_source->perform(action);
}

void UlvoScriptedDevice::performProgress(UlvoScriptAction::Kind kind, float value)
{
    // Progress goes to renderers alone; for a source it is dropped.
    if (m_renderer)
        m_renderer->performProgress(kind, value);
}

// Announcing what is announced already is left to the registry, which
// refuses it: that is what "announce twice" shows.
void UlvoScriptedDevice::announce()
{
    if (!m_registry)
        return;
    if (m_renderer) {
        m_registry->addRenderer(m_renderer, m_owner);
        return;
    }
    if (m_source) {
        m_registry->addSource(m_source, m_owner);
        return;
    }
    // The object is kept as current only once the registry has taken it. After a refusal the
    // pointers stay null, so a later announcement tries again with a fresh object.
    QObject* made = makeObject();
    // makeObject() chooses the class by the same section kind, which is what makes these casts
    // valid.
    const bool taken = m_section.kind == UlvoScriptSection::Renderer
        ? m_registry->addRenderer(static_cast<UlvoScriptedRenderer*>(made), m_owner)
        : m_registry->addSource(static_cast<UlvoScriptedSource*>(made), m_owner);
    if (!taken) {
        qWarning().noquote() << "UlvoScripted:" << m_name << "was not announced";
        delete made;
        return;
    }
    if (m_section.kind == UlvoScriptSection::Renderer)
        m_renderer = static_cast<UlvoScriptedRenderer*>(made);
    else
        m_source = static_cast<UlvoScriptedSource*>(made);
}

// The registry deletes the object later; the lines go on with no object
// until it is announced again. What the transport commands had still to do
// goes with the object.
void UlvoScriptedDevice::withdraw()
{
    if (!object()) {
        qDebug().noquote() << "UlvoScripted:" << m_name << "is not announced; nothing to withdraw";
        return;
    }
    // Timed lines are not touched, so one of them can announce the device again.
    cancelTransport();
    // The kind is noted before the pointers are cleared. They are cleared before the registry is
    // called, so code reached from the removal already sees no object.
    const bool renderer = m_renderer;
    m_renderer = nullptr;
    m_source = nullptr;
    if (!m_registry)
        return;
    if (renderer)
        m_registry->removeRenderer(m_section.uuid);
    else
        m_registry->removeSource(m_section.uuid);
}

void UlvoScriptedDevice::rename(const QString& name)
{
    // Kept even with no object, for the next one to be made with. A source that is already
    // announced keeps its name until then.
    m_name = name;
    if (m_renderer)
        m_renderer->rename(name);
}

QObject* UlvoScriptedDevice::makeObject()
{
    if (m_section.kind == UlvoScriptSection::Source)
        return new UlvoScriptedSource(m_section, m_name, this);
    auto* renderer = new UlvoScriptedRenderer(m_section.uuid, m_name, this);
    // Applied in script order, before the renderer is announced.
    for (const auto& property : qAsConst(m_section.properties))
        renderer->setStartingProperty(property.first, property.second);
    return renderer;
}

void UlvoScriptedDevice::cancelTransport()
{
    // Finished runs have deleted themselves and left null pointers behind; they stay in the list
    // until it is cleared here or in stop().
    for (const QPointer<UlvoScriptRun>& run : qAsConst(m_transportRuns)) {
        if (run)
            run->cancel();
    }
    m_transportRuns.clear();
}

bool UlvoScriptedDevice::isTransport(const QString& event)
{
    for (const char* name : TransportEvents) {
        if (event == QLatin1String(name))
            return true;
    }
    return false;
}

// Looks at the whole line, so a state reported only after a long wait counts as well.
bool UlvoScriptedDevice::reportsEffect(const UlvoScriptRule& rule)
{
    for (const UlvoScriptStep& step : rule.steps) {
        if (step.action.kind == UlvoScriptAction::State
            || step.action.kind == UlvoScriptAction::SignedIn)
            return true;
    }
    return false;
}
