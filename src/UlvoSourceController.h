#pragma once

#include <QObject>
#include <QModelIndex>

class UlvoGUIMain;
class UlvoMainWindow;

// Runs queries and browsing against the sources and hosts their dialogs. Until
// the content sources land, this is the wiring alone: the window's widgets
// reach these slots, which only log.
class UlvoSourceController : public QObject
{
    Q_OBJECT
public:
    UlvoSourceController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow);
    ~UlvoSourceController() override;

public slots:
    void executeQuery();
    void extendQuery();
    void addQueryToPlaylist();
    void addBrowseToPlaylist();
    void executeBrowse();
    void clearBrowseResults();
    void selectSources();
    void search();
    void showSourceProperties();
    void browseResultItemActivated(const QModelIndex& index);
    void invokeGetProperties(QString source);
    void invokeSignIn();
    void invokeSignOut();
    void setNewQueryProperties(int firstBlockSize, int streamingBlockSize);

private:
    UlvoGUIMain* m_guiMain;
    UlvoMainWindow* m_mainWindow;
};
