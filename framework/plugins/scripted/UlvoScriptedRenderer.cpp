/*
 * Simulates playback: commands choose an item through the cursor, run a clock in place of a
 * decoder, and report back through signals. A transport command typically checks its
 * preconditions, asks the device through react() whether the script refuses it or reports the
 * state itself, and only then starts an item or moves the clock. Its default state report is
 * posted to the event loop, so m_state still holds the old state when the command returns. When
 * the clock reaches an item's end, itemEnded() starts the next item or stops. Serial numbers drop
 * posted reports that a newer command or item has overtaken.
 */
#include "UlvoScriptedRenderer.h"

#include "UlvoPlaylist.h"
#include "UlvoScriptedReply.h"

#include <QTimer>
#include <QUuid>
#include <QtDebug>

namespace {
const QString SpeedProperty = QStringLiteral("playback-speed");
const QString AutoAdvance = QString::fromLatin1(UlvoRenderer::ULVO_RENDERER_PROPERTY_AUTO_ADVANCE);
const QString PolicyOverride = QString::fromLatin1(
    UlvoRenderer::ULVO_RENDERER_PROPERTY_POLICY_OVERRIDE);
// The clock counts in milliseconds, while commands, script actions and reports use whole seconds;
// this factor converts between them.
constexpr qint64 Second = 1000;
} // namespace

UlvoScriptedRenderer::UlvoScriptedRenderer(const QString& uuid, const QString& name,
                                           UlvoScriptedDevice* device, QObject* parent)
    : UlvoRenderer(uuid, name, parent)
    , m_device(device)
    , m_state(Stopped)
    , m_commandSerial(0)
    , m_itemSerial(0)
{
    connect(&m_clock, &UlvoScriptedClock::reachedEnd, this, &UlvoScriptedRenderer::itemEnded);
    connect(&m_clock, &UlvoScriptedClock::reachedStart, this,
            &UlvoScriptedRenderer::rewoundToStart);
    connect(&m_cursor, &UlvoScriptedPlayCursor::currentIndexMoved, this,
            &UlvoScriptedRenderer::currentIndexMoved);
    connect(&m_cursor, &UlvoScriptedPlayCursor::playlistDestroyed, this,
            &UlvoScriptedRenderer::playlistDestroyed);
}

UlvoScriptedRenderer::~UlvoScriptedRenderer() = default;

bool UlvoScriptedRenderer::play()
{
    qDebug().noquote() << "UlvoScriptedRenderer::play" << name();
    // A paused renderer goes through resume(), so the script sees the event "resume" and not
    // "play", and the item is not started again.
    if (m_state == Paused)
        return resume();
    if (!m_cursor.usePlaylist() && !m_cursor.playsUri()) {
        failLater(UlvoError::NoPlaylistAssigned, QStringLiteral("No playlist assigned"));
        return false;
    }
    if (m_cursor.size() == 0) {
        failLater(UlvoError::InvalidArgument, QStringLiteral("The playlist is empty"));
        return false;
    }
    // The bounds keep a stale index inside the list: with three items, index 5 becomes 2 and -1
    // becomes 0. The empty list was turned away above, so the upper bound is at least 0.
    return startCommand("play", qBound(0, m_cursor.currentIndex(), m_cursor.size() - 1), Playing);
}

bool UlvoScriptedRenderer::playUri(const QUrl& uri, int flags)
{
    qDebug().noquote() << "UlvoScriptedRenderer::playUri" << name()
                       << uri.toString(QUrl::RemovePassword) << flags;
    if (!uri.isValid() || uri.isEmpty()) {
        failLater(UlvoError::ResourceNotFound,
                  QStringLiteral("Not a valid URI: %1").arg(uri.toString(QUrl::RemovePassword)));
        return false;
    }
    // The script is asked before the cursor changes, so a refused play-uri leaves the current item
    // as it was.
    const UlvoScriptedDevice::Reaction reaction = react("play-uri");
    if (reaction.refused)
        return false;
    // The item gets a new uuid on each call, so the same URI played twice counts as two different
    // items.
    m_cursor.setUri(
        UlvoContent(QUuid::createUuid().toString(QUuid::WithoutBraces), uri, QString()));
    startItem(0);
    if (!reaction.reportsEffect)
        reportLater(Playing);
    return true;
}

// A playlist file is played as the one item it names: nothing is read.
bool UlvoScriptedRenderer::playUriWithType(const QUrl& uri, const QString& contentType)
{
    Q_UNUSED(contentType);
    return playUri(uri, 0);
}

bool UlvoScriptedRenderer::stop()
{
    qDebug().noquote() << "UlvoScriptedRenderer::stop" << name();
    const UlvoScriptedDevice::Reaction reaction = react("stop");
    if (reaction.refused)
        return false;
    // The position drops to 0 at once, but the state follows with the report, and reportState() is
    // what halts the clock.
    m_clock.setPosition(0);
    if (!reaction.reportsEffect)
        reportLater(Stopped);
    return true;
}

bool UlvoScriptedRenderer::pause()
{
    qDebug().noquote() << "UlvoScriptedRenderer::pause" << name();
    // Returning before react() means the script is not asked and m_commandSerial does not move, so
    // a report already posted by an earlier command still arrives.
    if (m_state == Stopped)
        return false;
    const UlvoScriptedDevice::Reaction reaction = react("pause");
    if (reaction.refused)
        return false;
    if (!reaction.reportsEffect)
        reportLater(Paused);
    return true;
}

bool UlvoScriptedRenderer::pauseAt(uint seconds)
{
    qDebug().noquote() << "UlvoScriptedRenderer::pauseAt" << name() << seconds;
    const bool stopped = m_state == Stopped;
    // The cursor is switched to the playlist only when stopped; while something plays or is
    // paused, the position applies to that item, be it a URI or a playlist entry.
    if (stopped && ((!m_cursor.usePlaylist() && !m_cursor.playsUri()) || m_cursor.size() == 0))
        return false;
    const UlvoScriptedDevice::Reaction reaction = react("pause-at");
    if (reaction.refused)
        return false;
    // startItem() resets the clock, so it has to run before the position is set below; the other
    // way round the requested position would be lost.
    if (stopped)
        startItem(qBound(0, m_cursor.currentIndex(), m_cursor.size() - 1));
    // Held there at once: the position asked for is where it pauses.
    m_clock.setRunning(false);
    m_clock.setPosition(qint64(seconds) * Second);
    if (!reaction.reportsEffect)
        reportLater(Paused);
    return true;
}

bool UlvoScriptedRenderer::resume()
{
    qDebug().noquote() << "UlvoScriptedRenderer::resume" << name();
    if (m_state != Paused)
        return false;
    const UlvoScriptedDevice::Reaction reaction = react("resume");
    if (reaction.refused)
        return false;
    if (!reaction.reportsEffect)
        reportLater(Playing);
    return true;
}

bool UlvoScriptedRenderer::next()
{
    qDebug().noquote() << "UlvoScriptedRenderer::next" << name();
    // Only RepeatAll wraps. On the last item in play order the other modes get -1, and the command
    // fails without asking the script.
    const int index = m_cursor.nextIndex(m_cursor.repeatMode() == UlvoPlaylist::RepeatAll);
    if (index < 0)
        return false;
    return startCommand("next", index, Playing);
}

bool UlvoScriptedRenderer::previous()
{
    qDebug().noquote() << "UlvoScriptedRenderer::previous" << name();
    if (m_cursor.size() == 0)
        return false;
    int index = m_cursor.previousIndex(m_cursor.repeatMode() == UlvoPlaylist::RepeatAll);
    // With nothing before the current item, previous() starts that item again instead of failing.
    if (index < 0)
        index = qBound(0, m_cursor.currentIndex(), m_cursor.size() - 1);
    return startCommand("previous", index, Playing);
}

bool UlvoScriptedRenderer::goToIndex(uint index)
{
    qDebug().noquote() << "UlvoScriptedRenderer::goToIndex" << name() << index;
    // The switch to the playlist comes before the range check, because size() and the index must
    // both refer to the playlist and not to a URI played earlier.
    if (m_cursor.playlist())
        m_cursor.usePlaylist();
    if (index >= uint(m_cursor.size())) {
        qWarning().noquote() << "UlvoScriptedRenderer::goToIndex: no item" << index
                             << "in a list of" << m_cursor.size();
        return false;
    }
    return startCommand("go-to-index", int(index), Playing);
}

bool UlvoScriptedRenderer::seek(int position, int mode)
{
    qDebug().noquote() << "UlvoScriptedRenderer::seek" << name() << position << mode;
    if (m_state == Stopped)
        return false;
    if (react("seek").refused)
        return false;
    // Widening to qint64 before multiplying keeps large second counts from overflowing an int. A
    // relative seek of -90 at 65 s gives 65000 - 90000 = -25000, which is raised to 0. Seeking
    // reports no state.
    const qint64 step = qint64(position) * Second;
    m_clock.setPosition(qMax<qint64>(0, mode == SeekRelative ? m_clock.position() + step : step));
    return true;
}

bool UlvoScriptedRenderer::assignPlaylist(UlvoPlaylist* playlist)
{
    qDebug().noquote() << "UlvoScriptedRenderer::assignPlaylist" << name()
                       << (playlist ? playlist->id() : QString());
    // Assigning the same playlist again succeeds without asking the script, resetting the clock or
    // emitting playlistChanged.
    if (playlist == m_cursor.playlist())
        return true;
    // The report runs in a later turn, by which time the playlist may have been deleted; the weak
    // pointer then delivers null instead of a dangling address.
    QPointer<UlvoPlaylist> assigned(playlist);
    const auto reportPlaylist = [this, assigned]() {
        emit playlistChanged(assigned.data());
    };
    // A URI that plays goes on; the playlist plays on the next play(), as
    // the GStreamer renderer does.
    if (m_cursor.playsUri() && m_state != Stopped) {
        // On this path the script is not asked, and the clock and state stay with the URI.
        m_cursor.setPlaylist(playlist);
        later(reportPlaylist);
        return true;
    }
    const UlvoScriptedDevice::Reaction reaction = react("assign-playlist");
    if (reaction.refused)
        return false;
    m_cursor.setPlaylist(playlist);
    // The cursor must be on the playlist before the clock is reset, since currentDuration()
    // answers for whatever the cursor plays. The Stopped report is posted ahead of the playlist
    // report, so listeners receive them in that order.
    m_cursor.usePlaylist();
    m_clock.reset(qint64(m_cursor.currentDuration()) * Second);
    if (!reaction.reportsEffect)
        reportLater(Stopped);
    later(reportPlaylist);
    return true;
}

bool UlvoScriptedRenderer::requestStatus(QObject* receiver, const char* member)
{
    // The values are gathered when the answer is sent, not when it is requested, so an answer the
    // script delays carries the state of that later moment. Capturing this is sound because the
    // reply checks that the renderer still exists before calling.
    const auto status = [this]() {
        const UlvoPlaylist* playlist = m_cursor.playlist();
        return QList<QVariant>{ playlist ? playlist->id() : QString(),
                                uint(m_cursor.currentIndex()), int(m_state),
                                m_cursor.current().uuid() };
    };
    return UlvoScriptedReply::answer(m_device, this, QStringLiteral("status"), receiver, member,
                                     status);
}

bool UlvoScriptedRenderer::requestPosition(QObject* receiver, const char* member)
{
    const auto position = [this]() {
        return QList<QVariant>{ positionSeconds() };
    };
    return UlvoScriptedReply::answer(m_device, this, QStringLiteral("position"), receiver, member,
                                     position);
}

bool UlvoScriptedRenderer::setRendererProperty(const QString& name, const QVariant& value)
{
    qDebug().noquote() << "UlvoScriptedRenderer::setRendererProperty" << this->name() << name
                       << value.toString();
    QVariant applied;
    // accepts() only works out the value; nothing is stored until the script has had its chance to
    // refuse. A volume of 120 arrives here as 99, and 99 is what gets stored and reported.
    const UlvoScriptedRendererProperties::Result result = m_properties.accepts(name, value,
                                                                               &applied);
    if (result != UlvoScriptedRendererProperties::Applied) {
        qWarning().noquote()
            << "UlvoScriptedRenderer:"
            << (result == UlvoScriptedRendererProperties::Unknown
                    ? QStringLiteral("no property %1").arg(name)
                    : QStringLiteral("refused %1 value %2").arg(name, value.toString()));
        return false;
    }
    // The device receives this reply and may run it after the renderer is gone, hence the weak
    // pointer. It reads the property when it runs, so two quick changes to one property both
    // report the final value.
    QPointer<UlvoScriptedRenderer> self(this);
    const auto reply = [self, name]() {
        QVariant now;
        if (self && self->m_properties.get(name, &now))
            self->reportProperty(name, now);
    };
    const UlvoScriptedDevice::Reaction reaction = react("set", name, reply);
    if (reaction.refused)
        return false;
    m_properties.store(name, applied);
    if (name == SpeedProperty)
        m_clock.setSpeed(applied.toDouble());
    // When the script answers, the device sends the reply, and posting it here as well would
    // report the property twice.
    if (!reaction.answers)
        later(reply);
    return true;
}

bool UlvoScriptedRenderer::requestRendererProperty(const QString& name, QObject* receiver,
                                                   const char* member)
{
    QVariant value;
    // This first read only establishes that the name exists, so an unknown one fails without
    // reaching the script; the value sent is read afresh in the lambda below.
    if (!m_properties.get(name, &value)) {
        qWarning().noquote() << "UlvoScriptedRenderer: no property" << name;
        return false;
    }
    const auto property = [this, name]() {
        QVariant now;
        m_properties.get(name, &now);
        return QList<QVariant>{ name, now };
    };
    return UlvoScriptedReply::answer(m_device, this, name, receiver, member, property);
}

UlvoRenderer::State UlvoScriptedRenderer::reportedState() const
{
    return m_state;
}

uint UlvoScriptedRenderer::positionSeconds() const
{
    return uint(m_clock.position() / Second);
}

void UlvoScriptedRenderer::setStartingProperty(const QString& name, const QVariant& value)
{
    m_properties.setFromScript(name, value);
    // The clock keeps its own copy of the speed, so it must be updated whenever the property
    // changes. It takes the stored value, not the raw one, because setFromScript() may have
    // converted it.
    if (name == SpeedProperty)
        m_clock.setSpeed(m_properties.speed());
}

void UlvoScriptedRenderer::rename(const QString& name)
{
    setName(name);
}

void UlvoScriptedRenderer::perform(const UlvoScriptAction& action)
{
    switch (action.kind) {
    case UlvoScriptAction::State:
        // A scripted state does not advance m_commandSerial, so it does not cancel a default
        // report that is still on its way.
        reportState(State(action.number));
        break;
    case UlvoScriptAction::Position: {
        const qint64 target = qint64(action.number) * Second;
        m_clock.setPosition(
            qMax<qint64>(0, action.relative ? m_clock.position() + target : target));
        break;
    }
    case UlvoScriptAction::Duration:
        // Setting the clock's length here also moves the point where the item ends, and
        // reportItem() later reads the length back from the clock.
        m_clock.setLength(qint64(action.number) * Second);
        reportMetadata(QStringLiteral("duration"), action.number);
        break;
    case UlvoScriptAction::Metadata:
        reportMetadata(action.name, action.value);
        break;
    case UlvoScriptAction::Error:
        failLater(action.number, action.text);
        break;
    case UlvoScriptAction::PolicyOverride:
        m_properties.setFromScript(PolicyOverride, action.on);
        reportProperty(PolicyOverride, action.on);
        break;
    case UlvoScriptAction::Property: {
        setStartingProperty(action.name, action.value);
        QVariant now;
        // The value is read back so that the report shows what was stored: a scripted volume of
        // 150 is reported as 99.
        m_properties.get(action.name, &now);
        reportProperty(action.name, now);
        break;
    }
    case UlvoScriptAction::FinishItem:
        itemEnded();
        break;
    default:
        break;
    }
}

void UlvoScriptedRenderer::performProgress(UlvoScriptAction::Kind kind, float value)
{
    if (kind == UlvoScriptAction::Buffering)
        emit bufferingInfo(value);
    else if (kind == UlvoScriptAction::Scanning)
        emit scanningInfo(value);
}

// Reached from the clock or a script line, in a turn of its own.
void UlvoScriptedRenderer::itemEnded()
{
    const int repeat = m_cursor.repeatMode();
    if (m_cursor.size() == 0) {
        reportState(Stopped);
        return;
    }
    if (!m_properties.flag(AutoAdvance)) {
        // Completion is announced only after the last item with repeat off. In a list of three,
        // ending the second item just stops, and under RepeatAll or RepeatOne even the third does.
        const bool last = m_cursor.nextIndex(false) < 0 && repeat == UlvoPlaylist::RepeatOff;
        m_clock.setPosition(0);
        reportState(Stopped);
        if (last)
            completeLater();
        return;
    }
    if (repeat == UlvoPlaylist::RepeatOne) {
        startItem(m_cursor.currentIndex());
        return;
    }
    const int next = m_cursor.nextIndex(repeat == UlvoPlaylist::RepeatAll);
    if (next >= 0) {
        startItem(next);
        return;
    }
    // The cursor and clock are prepared for the first item before Stopped is emitted, so a slot
    // reacting to that signal can call play() and start from the top. Completion follows in a
    // later turn, after the state.
    m_cursor.rewind();
    m_clock.reset(qint64(m_cursor.currentDuration()) * Second);
    reportState(Stopped);
    completeLater();
}

// Rewound past the start: the item plays on from there at normal speed.
void UlvoScriptedRenderer::rewoundToStart()
{
    resetSpeed();
}

void UlvoScriptedRenderer::currentIndexMoved(int index)
{
    // The item is copied now because the cursor may have moved again by the time the report runs;
    // index and item therefore stay a matching pair.
    const UlvoContent item = m_cursor.current();
    later([this, index, item]() { emit mediaChanged(index, item); });
}

void UlvoScriptedRenderer::playlistDestroyed()
{
    later([this]() { emit playlistChanged(nullptr); });
}

UlvoScriptedDevice::Reaction UlvoScriptedRenderer::react(const char* event, const QString& subject,
                                                         const UlvoScriptRun::Answer& answer)
{
    const QString name = QLatin1String(event);
    // Advancing the serial makes the default state reports of earlier commands stale. Events that
    // are not transport, such as property changes, must leave it alone or they would swallow a
    // pending state report.
    if (UlvoScriptedDevice::isTransport(name))
        ++m_commandSerial;
    if (!m_device)
        return UlvoScriptedDevice::Reaction();
    return m_device->react(name, subject, answer);
}

bool UlvoScriptedRenderer::startCommand(const char* event, int index, State state)
{
    const UlvoScriptedDevice::Reaction reaction = react(event);
    if (reaction.refused)
        return false;
    // The item's report is posted before the state's, so listeners learn what plays before they
    // are told that it plays.
    startItem(index);
    if (!reaction.reportsEffect)
        reportLater(state);
    return true;
}

void UlvoScriptedRenderer::startItem(int index)
{
    // Each start takes a new number, and the posted report checks that it is still the latest. If
    // two starts in one turn take 4 and 5, the report for 4 finds 5 and stays silent, so only the
    // second item is announced.
    const quint64 serial = ++m_itemSerial;
    m_cursor.setCurrentIndex(index);
    m_clock.reset(qint64(m_cursor.currentDuration()) * Second);
    // Forgetting the old item's metadata makes reportMetadata() send a value again even if the new
    // item has the same one, such as an equal title.
    m_metadata.clear();
    if (m_properties.speed() != 1.0)
        later([this]() { resetSpeed(); });
    later([this, serial]() {
        if (serial == m_itemSerial)
            reportItem();
    });
}

void UlvoScriptedRenderer::reportItem()
{
    const UlvoContent item = m_cursor.current();
    emit mediaChanged(m_cursor.reportedIndex(), item);
    if (!item.title().isEmpty())
        reportMetadata(QStringLiteral("title"), item.title());
    if (!item.uri().isEmpty())
        reportMetadata(QStringLiteral("uri"), item.uri().toString(QUrl::RemovePassword));
    // The length a script line gave the item already counts.
    if (m_clock.length() > 0)
        reportMetadata(QStringLiteral("duration"), int(m_clock.length() / Second));
}

// The one place where m_state changes after construction. Reporting the current state again does
// nothing, and the clock is switched before the signal goes out, so slots find state and clock in
// agreement.
void UlvoScriptedRenderer::reportState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    m_clock.setRunning(state == Playing);
    emit stateChanged(state);
}

void UlvoScriptedRenderer::reportLater(State state)
{
    // The serial is taken when the report is posted. With play() at 7 and stop() at 8 in the same
    // turn, the Playing report finds 8 and is dropped, leaving only Stopped.
    const quint64 serial = m_commandSerial;
    later([this, serial, state]() {
        if (serial == m_commandSerial)
            reportState(state);
    });
}

void UlvoScriptedRenderer::reportProperty(const QString& name, const QVariant& value)
{
    emit ulvoPropertyChanged(name, value);
}

void UlvoScriptedRenderer::reportMetadata(const QString& key, const QVariant& value)
{
    // An unchanged value is not sent twice for one item, so a duration given by the script and
    // then found again by reportItem() is announced once.
    const auto known = m_metadata.constFind(key);
    if (known != m_metadata.constEnd() && known.value() == value)
        return;
    m_metadata.insert(key, value);
    emit metadataChanged(key, { value });
}

void UlvoScriptedRenderer::resetSpeed()
{
    // This may run from a posted call after the speed has already returned to normal; the check
    // prevents a second report.
    if (m_properties.speed() == 1.0)
        return;
    m_properties.store(SpeedProperty, 1.0);
    m_clock.setSpeed(1.0);
    reportProperty(SpeedProperty, 1.0);
}

void UlvoScriptedRenderer::failLater(int code, const QString& message)
{
    const UlvoError failure(code, message);
    QTimer::singleShot(0, this, [this, failure]() { emit error(failure); });
}

void UlvoScriptedRenderer::completeLater()
{
    QTimer::singleShot(0, this, [this]() { emit playbackCompleted(); });
}

// Reports posted now arrive in the order they were posted, each in the
// event loop's turn, and not at all once the renderer is gone.
void UlvoScriptedRenderer::later(const std::function<void()>& report)
{
    QTimer::singleShot(0, this, report);
}
