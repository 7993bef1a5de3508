/*
 * Runs the real renderer controller against fake renderers and playlists placed in the
 * process-wide registry. Uuids announced through the harness are remembered, so the destructor can
 * remove what a test left behind. start() goes through ProgramLaunch and replaces the log capture
 * afterwards, while startWithoutHub() keeps the one made by the constructor; either sets the
 * window and the controller that the accessors rely on. Answers arrive as queued calls, which
 * deliverAnswers() runs without an event loop.
 */
#include "RendererHarness.h"

#include "ProgramLaunch.h"

#include "UlvoGUIMain.h"
#include "UlvoPlaylist.h"
#include "UlvoRegistry.h"
#include "UlvoRendererController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

RendererHarness::RendererHarness()
    : m_log(new LogCapture)
    , m_hub(nullptr)
    , m_bareController(nullptr)
    , m_controller(nullptr)
{
}

RendererHarness::~RendererHarness()
{
    // As at the program's end: the window goes first, then the hub with its
    // controllers, whose destructors must not reach the window.
    delete m_window;
    // start() sets the hub and startWithoutHub() the bare controller; deleting the pointer that
    // stayed null does nothing.
    delete m_hub;
    delete m_bareController;
    UlvoRegistry* registry = UlvoRegistry::instance();
    // Some were withdrawn or destroyed by the test itself.
    for (const QString& uuid : qAsConst(m_renderers)) {
        if (registry->renderer(uuid))
            registry->removeRenderer(uuid);
    }
    for (const QString& uuid : qAsConst(m_playlists)) {
        if (registry->playlist(uuid))
            registry->removePlaylist(uuid);
    }
    // Queued calls run before the deferred deletions, while objects waiting to be deleted still
    // exist.
    deliverAnswers();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

FakeRenderer* RendererHarness::announce(const QString& uuid, const QString& name)
{
    auto* renderer = new FakeRenderer(uuid, name);
    // A refused renderer still belongs to the harness, so it is deleted here and its uuid is not
    // recorded.
    if (!UlvoRegistry::instance()->addRenderer(renderer)) {
        delete renderer;
        qWarning("RendererHarness: renderer %s refused", qPrintable(uuid));
        return nullptr;
    }
    m_renderers << uuid;
    return renderer;
}

void RendererHarness::withdraw(const QString& uuid)
{
    m_renderers.removeAll(uuid);
    UlvoRegistry::instance()->removeRenderer(uuid);
}

void RendererHarness::announcePlaylist(UlvoPlaylist* playlist)
{
    m_playlists << playlist->id();
    UlvoRegistry::instance()->addPlaylist(playlist);
}

void RendererHarness::start()
{
    m_hub = ProgramLaunch::start(nullptr, &m_window);
    m_controller = m_hub->renderers();
    // The old capture goes first: it restores the handler it displaced.
    m_log.reset();
    m_log.reset(new LogCapture);
}

void RendererHarness::startWithoutHub()
{
    m_window = new UlvoMainWindow(nullptr);
    m_window->show();
    m_bareController = new UlvoRendererController(nullptr, m_window);
    m_controller = m_bareController;
}

FakeRenderer* RendererHarness::startWithRenderer()
{
    // Announced before start(), so it is in the registry when the controller is built. The
    // start-up answers must be delivered before the records are cleared, or they would mix with
    // the calls the test itself causes.
    FakeRenderer* renderer = announce(QStringLiteral("renderer-0"), QStringLiteral("Alpha"));
    start();
    deliverAnswers();
    renderer->clearCalls();
    m_log->clear();
    return renderer;
}

LogCapture& RendererHarness::log() const
{
    return *m_log;
}

UlvoGUIMain* RendererHarness::hub() const
{
    return m_hub;
}

UlvoMainWindow* RendererHarness::window() const
{
    return m_window;
}

UlvoRendererController* RendererHarness::controller() const
{
    return m_controller;
}

QTimer* RendererHarness::positionTimer() const
{
    // The controller's timers are told apart only by isSingleShot(), and the first match is
    // returned; a second repeating timer in the controller would make this ambiguous.
    for (QTimer* timer : controller()->findChildren<QTimer*>()) {
        if (!timer->isSingleShot())
            return timer;
    }
    return nullptr;
}

QTimer* RendererHarness::holdTimer() const
{
    for (QTimer* timer : controller()->findChildren<QTimer*>()) {
        if (timer->isSingleShot())
            return timer;
    }
    return nullptr;
}

void RendererHarness::chooseRenderer(const QString& uuid)
{
    auto* combo = widget<QComboBox>("m_music_rendererCombo");
    // For an unknown uuid findData() gives -1, which leaves the combo without a current entry.
    combo->setCurrentIndex(combo->findData(uuid));
}

QStringList RendererHarness::rendererComboTexts() const
{
    return comboTexts(widget<QComboBox>("m_music_rendererCombo"));
}

QColor RendererHarness::videoKeyColour() const
{
    return widget<QLabel>("m_video_videoLabel")->palette().color(QPalette::Window);
}

void RendererHarness::invoke(const char* slot) const
{
    // The slot is given by bare name and takes no arguments; if the controller has no such slot,
    // the test fails with that name as its message.
    QVERIFY2(QMetaObject::invokeMethod(controller(), slot), slot);
}

void RendererHarness::deliverAnswers()
{
    // An answer may itself ask for more; two rounds cover every chain here.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

QStringList finishHarness(std::unique_ptr<RendererHarness>& harness)
{
    // Must be read before the reset, which destroys the log along with the harness.
    const QStringList warnings = harness->log().connectWarnings();
    harness.reset();
    return warnings;
}
