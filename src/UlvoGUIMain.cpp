#include "UlvoGUIMain.h"

#include "UlvoExposeGate.h"
#include "UlvoMainWindow.h"
#include "UlvoMessageHandler.h"
#include "UlvoPlaylistController.h"
#include "UlvoPluginController.h"
#include "UlvoRegistry.h"
#include "UlvoRendererController.h"
#include "UlvoShared.h"
#include "UlvoSourceController.h"

#include <QApplication>
#include <QDebug>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {

const char* const kCommandLineRenderer = "UlvoGstRenderer";

// What start-up leaves until the window has first painted, so that it never
// delays that paint: the default plug-ins that take longer to load (the
// registry holds them until then), and, a turn after them, the dialogs'
// icons. The first dialog with standard buttons (OK, Cancel) makes Qt read
// the icon theme's index, hicolor's some 650 folders, and look the icons up:
// a stall of its own on the tester's first dialog (over a second in an
// instrumented build); done here, the dialogs open without it. `gate` must
// exist before the window is shown; it belongs to the registry, which lives
// as long as the process, so the held plug-ins are released even when this
// hub goes first.
void finishStartUpOnceShown(UlvoExposeGate* gate, UlvoRegistry* registry)
{
    gate->runWhenExposed([gate, registry]() {
        registry->releaseDefaultPlugins();
        QTimer::singleShot(0, gate, [gate]() {
            QStyle* style = QApplication::style();
            for (QStyle::StandardPixmap icon :
                 { QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton })
                style->standardIcon(icon).isNull();
            gate->deleteLater();
        });
    });
}

} // namespace

const char* const UlvoGUIMain::kBrowserScript = "/usr/lib/fennec/fennec.sh";

UlvoGUIMain::UlvoGUIMain(QObject* parent)
    : QObject(parent)
    , m_mainWindow(nullptr)
    , m_shared(nullptr)
    , m_playlistController(nullptr)
    , m_rendererController(nullptr)
    , m_sourceController(nullptr)
    , m_pluginController(nullptr)
    , m_browserProcess(nullptr)
    , m_browserScript(QString::fromLatin1(kBrowserScript))
{
    UlvoMessageHandler::initUlvoLogging(true, nullptr);
    UlvoRegistry* registry = UlvoRegistry::instance();
    registry->holdDefaultPlugins();
    qDebug() << "UlvoGUIMain::UlvoGUIMain";

    // Shown before tracking and the controllers exist; it first paints when
    // the event loop runs.
    auto* startGate = new UlvoExposeGate(registry);
    m_mainWindow = new UlvoMainWindow(this, nullptr);
    m_mainWindow->show();
    finishStartUpOnceShown(startGate, registry);

    m_shared = UlvoShared::instance();
    const bool tracking = m_shared->initTracking(registry);
    qDebug() << "initTracking success was" << tracking;

    createControllers();
}

UlvoGUIMain::~UlvoGUIMain()
{
    qDebug() << "UlvoGUIMain::~UlvoGUIMain";
    // The window is gone already (it deletes itself when closed); the
    // controllers' destructors must not reach it.
    if (m_playlistController)
        delete m_playlistController;
    if (m_rendererController)
        delete m_rendererController;
    if (m_sourceController)
        delete m_sourceController;
    if (m_pluginController)
        delete m_pluginController;
}

void UlvoGUIMain::createControllers()
{
    // Each controller wires the window as its last step, so the window's
    // widgets reach them in this order. The renderer controller must not ask
    // for playlists() while it is being built.
    m_rendererController = new UlvoRendererController(this, m_mainWindow);
    m_playlistController = new UlvoPlaylistController(this, m_mainWindow, m_shared);
    m_sourceController = new UlvoSourceController(this, m_mainWindow);
    m_pluginController = new UlvoPluginController(m_mainWindow);
}

void UlvoGUIMain::playPlaylist(const QUrl& url, const QString& contentType)
{
    qDebug() << "void UlvoGUIMain::playPlaylist(const QUrl&, const QString&)";
    if (!m_rendererController) {
        qDebug() << "UlvoGUIMain::playPlaylist: no renderer controller, nothing to play" << url;
        return;
    }
    m_rendererController->setPendingPlayback(url, contentType,
                                             QString::fromLatin1(kCommandLineRenderer));
}

UlvoPlaylistController* UlvoGUIMain::playlists()
{
    qDebug() << "UlvoGUIMain::playlists";
    return m_playlistController;
}

UlvoRendererController* UlvoGUIMain::renderers()
{
    qDebug() << "UlvoGUIMain::renderers";
    return m_rendererController;
}

UlvoSourceController* UlvoGUIMain::sources()
{
    qDebug() << "UlvoGUIMain::sources";
    return m_sourceController;
}

void UlvoGUIMain::startBrowser(const QString& url)
{
    // One browser at a time: a launch replaces the one still running.
    if (m_browserProcess.processId() != 0)
        m_browserProcess.close();
    // The address is the script's only argument; no shell sees it.
    // Nothing reads the browser's output: it goes to the null device instead of
    // piling up in memory for as long as the browser runs.
    m_browserProcess.setStandardOutputFile(QProcess::nullDevice());
    m_browserProcess.setStandardErrorFile(QProcess::nullDevice());
    m_browserProcess.start(m_browserScript, QStringList{ url }, QIODevice::ReadWrite);
}
