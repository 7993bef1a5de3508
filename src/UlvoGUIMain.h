#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

class QUrl;
class UlvoMainWindow;
class UlvoPlaylistController;
class UlvoPluginController;
class UlvoRendererController;
class UlvoShared;
class UlvoSourceController;

// The application hub: creates the main window and the four controllers and
// keeps them for the life of the process. Controllers reach one another only
// through its accessors. It also runs the external browser. GUI thread only.
class UlvoGUIMain : public QObject
{
public:
    explicit UlvoGUIMain(QObject* parent);
    ~UlvoGUIMain() override;

    // Plays `url` on the renderer "UlvoGstRenderer" once it is announced.
    void playPlaylist(const QUrl& url, const QString& contentType);

    UlvoPlaylistController* playlists();
    UlvoRendererController* renderers();
    UlvoSourceController* sources();

    // Ends a browser started earlier that still runs, then starts one on `url`.
    void startBrowser(const QString& url);

    static const char* const kBrowserScript;

private:
    void createControllers();

    UlvoMainWindow* m_mainWindow;
    UlvoShared* m_shared;
    UlvoPlaylistController* m_playlistController;
    UlvoRendererController* m_rendererController;
    UlvoSourceController* m_sourceController;
    UlvoPluginController* m_pluginController;

protected:
    // Reachable by tests, which point the script at a stand-in.
    QProcess m_browserProcess;
    QString m_browserScript;
};
