#include "GuiSession.h"

#include "BenchClock.h"
#include "EventLoopIdle.h"

#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoMessageHandler.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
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
    // the null device (eventFilter).
    setDebugLines(false);
    qApp->installEventFilter(this);
    m_hub = new UlvoGUIMain(qApp);
    qApp->removeEventFilter(this);
    setDebugLines(true);
    UlvoMessageHandler::initUlvoLogging(true, &m_log);
}

GuiSession::~GuiSession()
{
    EventLoopIdle::run(CloseTimeoutMs);
    if (m_window)
        m_window->close();
    EventLoopIdle::run(CloseTimeoutMs);
    delete m_hub;
    EventLoopIdle::run(CloseTimeoutMs);
    // Problems still reach the bench's standard error; debug lines do not.
    setDebugLines(false);
    UlvoMessageHandler::initUlvoLogging(true, nullptr);
}

bool GuiSession::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_window && event->type() == QEvent::Show) {
        if (auto* window = qobject_cast<UlvoMainWindow*>(watched)) {
            m_window = window;
            setDebugLines(true);
            UlvoMessageHandler::initUlvoLogging(true, &m_log);
        }
    }
    return QObject::eventFilter(watched, event);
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
    return widget<QAction>(name);
}

QAbstractButton* GuiSession::button(const char* name) const
{
    return widget<QAbstractButton>(name);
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
