#include "GuiSession.h"

#include "BenchClock.h"
#include "EventLoopIdle.h"
#include "ProgramLaunch.h"

#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoMessageHandler.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLoggingCategory>
#include <QTabWidget>

namespace {

constexpr int CloseTimeoutMs = 30000;

void setDebugLines(bool on)
{
    QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, on);
}

} // namespace

GuiSession::GuiSession()
    : m_nullDevice(QStringLiteral("/dev/null"))
    , m_hub(nullptr)
{
    // The bundled plug-ins stay out unless the caller asks for them: no
    // renderer means no playback to disturb a figure.
    if (qEnvironmentVariableIsEmpty("ULVO_AUTOLOAD"))
        qputenv("ULVO_AUTOLOAD", "none");
    m_nullDevice.open(QIODevice::WriteOnly);
    m_log.setDevice(&m_nullDevice);
    // The hub points the log at standard error before it builds the window;
    // the lines written until the window shows are dropped, the rest go to
    // the null device.
    const auto logToNullDevice = [this](UlvoMainWindow*) {
        setDebugLines(true);
        UlvoMessageHandler::initUlvoLogging(true, &m_log);
    };
    setDebugLines(false);
    m_hub = ProgramLaunch::start(qApp, &m_window, logToNullDevice);
    logToNullDevice(m_window);
}

GuiSession::~GuiSession()
{
    ProgramLaunch::stop(m_hub, m_window, [] { EventLoopIdle::run(CloseTimeoutMs); });
    EventLoopIdle::run(CloseTimeoutMs);
    // Problems still reach the bench's standard error; debug lines do not.
    setDebugLines(false);
    UlvoMessageHandler::initUlvoLogging(true, nullptr);
}

UlvoGUIMain* GuiSession::hub() const
{
    return m_hub;
}

UlvoMainWindow* GuiSession::window() const
{
    return m_window.data();
}

QWidget* GuiSession::windowWidget() const
{
    return m_window.data();
}

QAction* GuiSession::action(const char* name) const
{
    return formChild<QAction>(windowWidget(), name);
}

QAbstractButton* GuiSession::button(const char* name) const
{
    return formChild<QAbstractButton>(windowWidget(), name);
}

bool GuiSession::waitUntilQueryable(int timeoutMs)
{
    QAbstractButton* execute = button("m_query_executeButton");
    return execute && BenchClock::runUntil([execute] { return execute->isEnabled(); }, timeoutMs)
        && EventLoopIdle::run(timeoutMs);
}

void GuiSession::showTab(const char* name)
{
    auto* tabs = widget<QTabWidget>("m_tabs");
    auto* tab = widget<QWidget>(name);
    if (tabs && tab)
        tabs->setCurrentWidget(tab);
    EventLoopIdle::run(CloseTimeoutMs);
}

bool GuiSession::runQuery(int index, int timeoutMs)
{
    auto* combo = widget<QComboBox>("m_query_queryCombo");
    QAbstractButton* execute = button("m_query_executeButton");
    if (!combo || !execute)
        return false;
    combo->setCurrentIndex(index);
    const QString executeText = execute->text();
    execute->click();
    const QString fetchRest = QStringLiteral("Fetch\nrest");
    if (!BenchClock::runUntil(
            [&] { return execute->text() == fetchRest || execute->text() == executeText; },
            timeoutMs))
        return false;
    if (execute->text() == fetchRest)
        execute->click();
    return BenchClock::runUntil([&] { return execute->text() == executeText; }, timeoutMs)
        && EventLoopIdle::run(timeoutMs);
}
