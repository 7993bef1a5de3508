#pragma once

#include "UlvoViewPlace.h"
#include "UlvoX11ErrorFilter.h"
#include "ui_MainWindow.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QUrl>

#include <array>

class QAbstractItemModel;
class QByteArray;
class QDialog;
class QListWidgetItem;
class QMouseEvent;
class UlvoFullScreenVideoWidget;
class UlvoGUIMain;
class UlvoHelpDialog;
class UlvoInputContext;
class UlvoPlaylistController;
class UlvoPluginController;
class UlvoRenderer;
class UlvoRendererController;
class UlvoSource;
class UlvoSourceController;

// The dialogs the window hosts.
class UlvoPlaylistDialog;
class UlvoPlayUriDialog;
class UlvoQueryPropertiesDialog;
class UlvoRendererErrorLogDialog;
class UlvoSearchDialog;
class UlvoSelectItemsDialog;
class UlvoSourceDialog;
class UlvoSourcePropertiesDialog;
class UlvoVolumeDialog;

// The program's only main window. It displays what the controllers tell it and
// emits what the user does; it never calls the media framework. Controllers
// wire its widgets to their slots through the connect...Signals operations,
// each called once from the controller's constructor. GUI thread only.
class UlvoMainWindow : public QMainWindow, private Ui::MainWindow
{
    Q_OBJECT
public:
    explicit UlvoMainWindow(UlvoGUIMain* guiMain, QWidget* parent = nullptr);
    ~UlvoMainWindow() override;

    void connectPlaylistSignals(UlvoPlaylistController* controller);
    void connectRendererSignals(UlvoRendererController* controller);
    void connectSourceSignals(UlvoSourceController* controller);
    void connectPluginSignals(UlvoPluginController* controller);

    // Renderer combo.
    void showRendererName(const QString& name, const QString& uuid, bool add);
    void changeRendererName(const QString& uuid, const QString& newName);

    // Playlist combos and the playlist view.
    void showPlaylistName(QString uuid, QString name, bool add);
    void updateCurrentPlaylist(const QString& uuid);
    void showPlaylist(QAbstractItemModel* model);
    void clearPlaylist();
    void updateCurrentPlaylistIndex(int index);
    int getCurrentPlaylistIndex();
    int firstSelectedPlaylistIndex();
    int lastSelectedPlaylistIndex();

    // Transport and playback display.
    void showPolicyOverride(bool on);
    void showDuration(int duration);
    void showPosition(int position);
    void showProgress(float status, const QString& text);
    void showMetadata(const QString& key, const QString& value);
    void clearMetadata();

    // Video area.
    uint getVideoXID();
    QRect videoRectangle();
    void setVideoLabelColorKey(uint colorKey);

    // Query and browse results.
    int getQuery();
    void showQueryResults(QAbstractItemModel* model);
    int selectedQueryResultItemIndex();
    void updateQueryErrorLabel(QString text);
    void showCancelQueryButton();
    void showExecuteQueryButton();
    void showBrowseResults(QAbstractItemModel* model);
    int selectedBrowseResultItemIndex();
    int browseResultCount();
    void clearBrowseResults();
    void clearBrowseMetadata();
    void setBrowseButtonsEnabled(bool enabled);
    void showBrowseButton();
    void showCancelBrowseButton();
    void showBrowseResultThumbnail(QByteArray array);
    void showBrowseResultThumbnail(QString text);
    void showBrowseResultMetadata(const QString& key, const QString& value);
    void updateBrowseErrorLabel(const QString& text);
    // Puts a result with the same items in place of the one shown (a video
    // result run again), keeping the current row and the scroll position on
    // the same items, found by their URL.
    void replaceQueryResults(QAbstractItemModel* model);

    // Dialog hosting: each runs or shows one of the window's dialogs for a
    // controller. The exec-based ones block in a nested event loop.
    int showAdjustVolumeDialog(uint volume, UlvoRenderer* renderer);
    void showRendererErrorLog(int code, QString text);
    int showSearchDialog();
    void getSearchConditions(QString& term, int& type);
    bool showSelectSourcesDialog(const QList<UlvoSource*>& sources, QList<bool>& selection);
    void showSourcePropertiesDialog(UlvoSourceController* controller,
                                    const QList<UlvoSource*>& sources);
    void showSourceProperty(const QString& key, const QString& value);
    bool showCreatePlaylistDialog(QString& name);
    void addPlayUri(const QString& uri);
    QList<QListWidgetItem*> showLoadPluginsDialog(QList<QListWidgetItem*> available,
                                                  QList<QListWidgetItem*> selected);

signals:
    void playUri(QUrl url, QString contentType = QString());
    void seek(int position);
    void videoScreenXIDChanged(uint xid);
    void itemDoubleClicked(uint index);
    void queryResultsAvailable();
    void browseResultsAvailable();
    void currentPlaylistChanged(QString uuid);
    void currentRendererChanged(const QString& uuid);
    void immediateSeek(uint position);

public slots:
    void showShowPauseFrame(bool on);
    void showShuffled(bool on);
    void showRepeated(QString repeatActionName);
    void showPlayButton();
    void showPauseButton();
    void showResumeButton();
    void showFetchRestButton();
    void setQueryButtonsEnabled(bool enabled);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void showHelpDialog();
    void showQueryPropertiesDialog();
    void showPlayUriDialog();
    void playUriDialogAccepted();
    void showPlaybackCompletedDialog();
    void syncPlaylists(int index);
    void emitIndex(QModelIndex item);
    void emitPosition();
    void currentRendererChanged(int index);
    void immediateSeekRequest();
    void hideFullScreenVideo();
    void moveVideoToFullScreen();
    void startQueryDebugTimer();
    void stopQueryDebugTimer();
    void updateQueryResultLabel();
    void updateBrowseResultLabel();
    void saveQueryViewPlace();
    void restoreQueryViewPlace();
    void launchBrowser();

private:
    void logBuildStamps();
    UlvoInputContext* createInputContext();
    void createDialogs(UlvoInputContext* inputContext);
    bool execHosted(QDialog* dialog, bool& accepted);
    void showOutsideTextAsPlainText();
    void connectConstructionSignals();
    void connectPauseAtEntries();
    void connectSeekHolds(UlvoRendererController* controller);
    void showFullScreenVideo();
    uint mainVideoWindowId() const;
    QList<QToolButton*> transportButtons() const;
    void followQueryResult(QAbstractItemModel* model);

    // The display widgets the "Play music" and the "Play video" tab both
    // carry: a display change applies to both tabs through these.
    struct PlaybackTab
    {
        QToolButton* playButton;
        QLabel* durationLabel;
        QSlider* durationSlider;
        QStackedWidget* progressStack;
        QProgressBar* rendererProgress;
        QTextEdit* metadataField;
    };
    std::array<PlaybackTab, 2> playbackTabs() const;

    UlvoHelpDialog* m_helpDialog;
    UlvoPlaylistDialog* m_playlistDialog = nullptr;
    UlvoPlayUriDialog* m_playUriDialog = nullptr;
    UlvoRendererErrorLogDialog* m_errorLogDialog = nullptr;
    UlvoSearchDialog* m_searchDialog = nullptr;
    UlvoSourceDialog* m_sourceDialog = nullptr;
    UlvoSourcePropertiesDialog* m_sourcePropertiesDialog = nullptr;
    UlvoVolumeDialog* m_volumeDialog = nullptr;
    UlvoSelectItemsDialog* m_pluginsDialog = nullptr;
    // Made at first use.
    UlvoQueryPropertiesDialog* m_queryPropertiesDialog;
    bool m_videoFullScreen;
    UlvoFullScreenVideoWidget* m_fullScreenVideo;
    UlvoX11ErrorFilter m_x11ErrorFilter;
    // Invalid until the execute button is first pressed.
    QElapsedTimer m_queryDebugTime;
    // The query view's place while its result refreshes itself.
    UlvoViewPlace m_queryViewPlace;
    UlvoGUIMain* m_guiMain;
    // The uuid currentRendererChanged(int) emitted last, so a combo index that
    // moves only because another renderer went away emits nothing.
    QString m_emittedRendererUuid;
    bool m_rendererUuidEmitted = false;
};
