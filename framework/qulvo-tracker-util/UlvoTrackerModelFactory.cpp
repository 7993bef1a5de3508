/*
 * Creates tracker models that share one query engine, and reports when the media index is open and
 * when its contents change. init() opens the engine and starts the watcher; the outcome of opening
 * arrives later through initCompleted(). The getModel() and getSearchModel() calls all end in
 * makeModel(), which fills in a request and starts it at once, so a model is returned before its
 * rows arrive.
 */
#include "UlvoTrackerModelFactory.h"

#include "UlvoTrackerModelPrivate.h"

#include "UlvoIndexWatcher.h"
#include "UlvoMediaStore.h"
#include "UlvoQueryCatalog.h"

#include <QSharedPointer>
#include <QtDebug>

class UlvoTrackerModelFactory::Private
{
public:
    QString unknownAlbum;
    QString unknownArtist;
    int streamingBlockSize = 0;
    // False until the engine reports a successful opening, so it is also false between init() and
    // that report.
    bool ready = false;
    // Shared with the models: a model may outlive its factory (the query
    // engine keeps results after rebuilding the factory) and still fetch.
    QSharedPointer<UlvoQueryEngine> engine;
    UlvoIndexWatcher* watcher = nullptr;
};

UlvoTrackerModelFactory::UlvoTrackerModelFactory(const QString& unknownAlbum,
                                                 const QString& unknownArtist,
                                                 int streamingBlockSize, QObject* parent)
    : QObject(parent)
    , d(new Private)
{
    d->unknownAlbum = unknownAlbum;
    d->unknownArtist = unknownArtist;
    d->streamingBlockSize = streamingBlockSize;
    d->engine.reset(new UlvoQueryEngine(UlvoMediaStore::defaultPath()));
    // With this as the context object, the lambda runs on the factory's thread and is disconnected
    // when the factory is destroyed. It stores ready before emitting, so slots of initCompleted()
    // find isReady() up to date.
    connect(
        d->engine.data(), &UlvoQueryEngine::opened, this,
        [this](bool ok, const QString& error) {
            d->ready = ok;
            if (!ok)
                qWarning().noquote()
                    << "UlvoTrackerModelFactory: media index unavailable:" << error;
            emit initCompleted(ok);
        },
        Qt::QueuedConnection);
    d->watcher = new UlvoIndexWatcher(UlvoMediaStore::defaultPath(),
                                      UlvoIndexWatcher::DefaultIntervalMs, this);
    // Emitted on the watcher's thread: queued to this factory's.
    connect(d->watcher, &UlvoIndexWatcher::subjectsAdded, this,
            &UlvoTrackerModelFactory::subjectsAdded);
    connect(d->watcher, &UlvoIndexWatcher::subjectsRemoved, this,
            &UlvoTrackerModelFactory::subjectsRemoved);
    connect(d->watcher, &UlvoIndexWatcher::subjectsChanged, this,
            &UlvoTrackerModelFactory::subjectsChanged);
}

UlvoTrackerModelFactory::~UlvoTrackerModelFactory()
{
    // As a child the watcher would be deleted only in the QObject destructor, after d is gone.
    // Deleting it here ends it first and also takes it off the list of children. The engine lives
    // on as long as a model still holds it.
    delete d->watcher;
    delete d;
}

void UlvoTrackerModelFactory::init()
{
    d->engine->open();
    d->watcher->start();
}

bool UlvoTrackerModelFactory::isReady() const
{
    return d->ready;
}

UlvoTrackerModel* UlvoTrackerModelFactory::getModel(UlvoTrackerModel::QueryType type,
                                                    int firstBlockSize, int id)
{
    return makeModel(type, firstBlockSize, id, QString());
}

UlvoTrackerModel* UlvoTrackerModelFactory::getSearchModel(UlvoTrackerModel::QueryType type,
                                                          int firstBlockSize, const QString& term)
{
    // A search has no id, so 0 is passed; getModel() likewise passes an empty term.
    return makeModel(type, firstBlockSize, 0, term);
}

UlvoTrackerModel* UlvoTrackerModelFactory::makeModel(UlvoTrackerModel::QueryType type,
                                                     int firstBlockSize, int id,
                                                     const QString& term)
{
    // The model has no parent, so the caller owns it until it is given one, as
    // UlvoTrackerBrowseLevel does.
    auto* model = new UlvoTrackerModel(type, UlvoQueryCatalog::headers(type));
    UlvoQueryRequest request;
    request.type = type;
    request.id = id;
    request.term = term;
    request.unknownAlbum = d->unknownAlbum;
    request.unknownArtist = d->unknownArtist;
    // The request is copied into the model's opener, so later refreshes use the same id, term and
    // placeholder names.
    model->d->start(d->engine, request, firstBlockSize, d->streamingBlockSize);
    return model;
}

UlvoTrackerModel* UlvoTrackerModelFactory::getModel(int type, int firstBlockSize, int id)
{
    // The number is cast without a range check, so callers must pass a value of QueryType.
    return getModel(static_cast<UlvoTrackerModel::QueryType>(type), firstBlockSize, id);
}
