#pragma once

#include <QByteArray>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QAbstractItemModel;
class UlvoBrowseController;
class UlvoGUIMain;
class UlvoMainWindow;
class UlvoQueryController;
class UlvoRegistry;
class UlvoSource;
class UlvoThumbnailDownloader;

// The content side of the window: knows the framework's sources through the
// registry, keeps the sources chosen for queries, walks a source's properties
// one request at a time, signs a source in and out, and owns the query and
// browse engines and the thumbnail downloader. Its slots are reached from the
// query and browse tabs and the source menu actions. GUI thread only.
class UlvoSourceController : public QObject
{
    Q_OBJECT
public:
    UlvoSourceController(UlvoGUIMain* guiMain, UlvoMainWindow* window);
    ~UlvoSourceController() override;

    QAbstractItemModel* queryModel();

public slots:
    void selectSources();
    void showSourceProperties();
    void invokeGetProperties(const QString& source);
    void invokeSignIn();
    void invokeSignOut();
    void setNewQueryProperties(int firstBlockSize, int streamingBlockSize);
    void mediaArtsUpdatedSlot();

    void search();
    void executeQuery();
    void extendQuery();
    void addQueryToPlaylist();
    bool playableItemsInQueryModel();

    void executeBrowse();
    void clearBrowseResults();
    void browseResultItemActivated(const QModelIndex& index);
    void addBrowseToPlaylist();
    bool playableItemsInBrowseModel(int index);

private slots:
    void sourcePropertyCallback(QString& key, QVariant& value);
    void thumbnailReady(QByteArray array);
    void browseItemDetails(QString itemId, QVariantMap details);
    void detailsSourceGone();

private:
    void getNextSourceProperty();
    void activateBrowseItem(int row);
    void showSourceRow(int row);
    void showRowOnly(int row);
    void showNoThumbnail();
    void forgetActivation();
    QList<UlvoSource*> querySources() const;
    void setSourceSignedIn(bool signedIn);

    UlvoGUIMain* m_guiMain;
    UlvoRegistry* m_registry;
    UlvoMainWindow* m_mainWindow;
    UlvoQueryController* m_queryController;
    UlvoBrowseController* m_browseController;
    UlvoThumbnailDownloader* m_thumbnailDownloader;
    // Guarded: a chosen source may be withdrawn before the next query.
    QList<QPointer<UlvoSource>> m_selectedSources;
    bool m_sourcesSelected;
    // Set from a browse item's details request until its picture (or the
    // word that it has none) is shown: activations meanwhile wait.
    bool m_mediaArtsPending;
    bool m_activating;
    int m_pendingActivationRow;
    // The browse item whose details are awaited; emptied when the browse tab
    // moves on, so a late answer for it is let go.
    QString m_detailsItemId;
    QPointer<UlvoSource> m_detailsSource;
    bool m_thumbnailLoading;
    bool m_discardThumbnail;
    QStringList m_propertyKeys;
    // The walk's source is looked up again by uuid before every request, so
    // a source withdrawn mid-walk is never touched.
    QString m_propertySourceUuid;
    int m_propertyIndex;
};
