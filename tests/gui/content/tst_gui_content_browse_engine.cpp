/*
 * Drives the browse controller directly against a real main window and fake sources. A test first
 * hands over the source list, then opens a source's top level by row, then moves on through model
 * indexes, where row 0 of a level is the ".." entry. Levels finish through the event loop, so the
 * tests check the ongoing state straight after a call and wait for the button to read "Browse"
 * again. The fake sources record their calls, and the captured log shows the order in which the
 * controller's methods ran.
 */
#include "FakeBrowseLevel.h"
#include "FakeSource.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoBrowseController.h"
#include "UlvoMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

// The browse engine on its own, over a real window: the source model it
// builds, the descent into a source's levels and back up, and the ongoing
// state that turns the browse button into "Cancel".
class TestBrowseEngine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sourceModelListsNamesInColumnOne();
    void emptySourceListGivesNoResults();
    void descendsIntoContainersAndClimbsBack();
    void cancelStopsTheLevel();
    void sourceThatCannotBrowseGivesAnEmptyLevel();

private:
    QAbstractButton* browseButton() const;
    QString errorText() const;
    static QStringList texts(const QAbstractItemModel* model);

    // Turns null when cleanup() deletes the window, so no stale window pointer is left between
    // tests.
    QPointer<UlvoMainWindow> m_window;
    // Not deleted by cleanup(), which deletes the window alone; init() sets it anew before each
    // test.
    UlvoBrowseController* m_engine = nullptr;
};

void TestBrowseEngine::init()
{
    m_window = new UlvoMainWindow(nullptr);
    m_engine = new UlvoBrowseController(m_window, m_window);
}

void TestBrowseEngine::cleanup()
{
    delete m_window;
}

QAbstractButton* TestBrowseEngine::browseButton() const
{
    return m_window->findChild<QAbstractButton*>(QStringLiteral("m_browse_executeButton"));
}

void TestBrowseEngine::sourceModelListsNamesInColumnOne()
{
    FakeSource x(QStringLiteral("uuid-x"), QStringLiteral("X"));
    FakeSource y(QStringLiteral("uuid-y"), QStringLiteral("Y"));
    FakeSource z(QStringLiteral("uuid-z"), QStringLiteral("Z"));
    LogCapture log;

    // The engine keeps the model it built.
    QAbstractItemModel* model = m_engine->browseSources({ &x, &y, &z });

    QVERIFY(model);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 2);
    const QStringList names{ QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z") };
    for (int row = 0; row < names.size(); ++row) {
        QCOMPARE(model->data(model->index(row, 1), Qt::DisplayRole).toString(), names.at(row));
        QCOMPARE(model->data(model->index(row, 1), Qt::EditRole).toString(), names.at(row));
        // Column 0 must give no display value, as the names belong to column 1 alone.
        QVERIFY(!model->data(model->index(row, 0), Qt::DisplayRole).isValid());
    }
    QVERIFY(log.containsInOrder(
        { QStringLiteral("QAbstractItemModel* UlvoBrowseController::browseSources"
                         "(QList<UlvoSource*>)"),
          QStringLiteral("QStandardItemModel* UlvoBrowseController::generateSourceModel"
                         "(QList<UlvoSource*>)") }));
}

void TestBrowseEngine::emptySourceListGivesNoResults()
{
    QAbstractItemModel* model = m_engine->browseSources({});
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 0);
    // Even with no rows the model keeps both columns, so views set to column 1 still fit it.
    QCOMPARE(model->columnCount(), 2);
}

QString TestBrowseEngine::errorText() const
{
    return m_window->findChild<QLabel*>(QStringLiteral("m_browse_errorLabel"))->text();
}

// Reads column 1, where sources and levels both keep their visible text. A null model gives an
// empty list rather than a crash.
QStringList TestBrowseEngine::texts(const QAbstractItemModel* model)
{
    QStringList shown;
    for (int row = 0; model && row < model->rowCount(); ++row)
        shown << model->index(row, 1).data().toString();
    return shown;
}

namespace {

UlvoBrowseLevel::Item container(const char* id, const char* text)
{
    // The closing true marks an entry that can be descended into; its id is the key under which
    // the test registers the child level with setLevel().
    return { QLatin1String(id), QLatin1String(text), QString(), 0, true };
}

UlvoBrowseLevel::Item playable(const char* id, const char* text)
{
    // The closing false marks an entry with nothing below it, so browsing it must leave the level
    // as it is.
    return { QLatin1String(id), QLatin1String(text), QStringLiteral("file:///x.ogg"), 3, false };
}

} // namespace

// Sources, then the source's top level, a container in it, and back up by
// "..": to the top level, then to the sources.
void TestBrowseEngine::descendsIntoContainersAndClimbsBack()
{
    FakeSource x(QStringLiteral("uuid-x"), QStringLiteral("X"));
    // The empty id stands for the source's top level, the one browseRootNodeFromSource() asks for.
    x.setLevel(QString(),
               { UlvoBrowseLevel::parentItem(), container("music", "Music"),
                 playable("song:1", "Loose Song") });
    x.setLevel(QStringLiteral("music"),
               { UlvoBrowseLevel::parentItem(), playable("song:2", "Deep Song") });
    LogCapture log;
    QCOMPARE(texts(m_engine->browseSources({ &x })), QStringList{ "X" });
    QVERIFY(m_engine->showsSources());
    QVERIFY(m_engine->isContainerItem(0));

    QAbstractItemModel* top = m_engine->browseRootNodeFromSource({ &x }, 0);
    QCOMPARE(texts(top), (QStringList{ "..", "Music", "Loose Song" }));
    // The rows are already readable here, yet the browse counts as ongoing until the event loop
    // has run.
    QCOMPARE(browseButton()->text(), QStringLiteral("Cancel"));
    QVERIFY(m_engine->isOngoing());
    QTRY_COMPARE_WITH_TIMEOUT(browseButton()->text(), QStringLiteral("Browse"), 10000);
    QVERIFY(!m_engine->isOngoing());
    // The ".." entry counts as a container, just as "Music" does; the loose song does not.
    QCOMPARE((QList<bool>{ m_engine->isContainerItem(0), m_engine->isContainerItem(1),
                           m_engine->isContainerItem(2) }),
             (QList<bool>{ true, true, false }));

    QAbstractItemModel* music = m_engine->browseSelectedItem(top->index(1, 1));
    QCOMPARE(texts(music), (QStringList{ "..", "Deep Song" }));
    // A playable item holds nothing to browse: the level stays, and says so.
    QCOMPARE(m_engine->browseSelectedItem(music->index(1, 1)), music);
    QVERIFY2(errorText().contains(QLatin1String("Deep Song")), qPrintable(errorText()));
    // Row 0 is "..", so this climbs from "Music" to the top level, and the successful step clears
    // the error left by the playable item.
    QCOMPARE(texts(m_engine->browseSelectedItem(music->index(0, 1))),
             (QStringList{ "..", "Music", "Loose Song" }));
    QVERIFY(errorText().isEmpty());
    // Asks for currentLevel() instead of reusing `top`, because climbing back fetched the top
    // level again. From there ".." leads to the sources.
    QCOMPARE(texts(m_engine->browseSelectedItem(m_engine->currentLevel()->index(0, 1))),
             QStringList{ "X" });
    QVERIFY(m_engine->showsSources());
    // The third call is the climb back to the top level. Neither the refused playable item nor the
    // return to the source list asks the source for a level.
    QCOMPARE(x.calls(), (QStringList{ "browse()", "browse(music)", "browse()" }));
    QVERIFY(log.containsInOrder(
        { QStringLiteral("QAbstractItemModel* UlvoBrowseController::browseRootNodeFromSource"
                         "(QList<UlvoSource*>, int)"),
          QStringLiteral("void UlvoBrowseController::modelUpdatedSlot()"),
          QStringLiteral("QAbstractItemModel* UlvoBrowseController::browseSelectedItem"
                         "(QModelIndex)") }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestBrowseEngine::cancelStopsTheLevel()
{
    FakeSource x(QStringLiteral("uuid-x"), QStringLiteral("X"));
    x.setLevel(QString(), { UlvoBrowseLevel::parentItem(), playable("song:1", "One") });
    // Keeps the browse ongoing, so that there is something left to cancel.
    x.setHoldLevels(true);
    m_engine->browseSources({ &x });
    QAbstractItemModel* level = m_engine->browseRootNodeFromSource({ &x }, 0);
    QVERIFY(m_engine->isOngoing());
    // Capture starts after the browse, so the update found below was caused by the cancel.
    LogCapture log;

    m_engine->cancelOngoingBrowse();

    QVERIFY(x.lastLevel()->wasCancelled());
    QVERIFY(!m_engine->isOngoing());
    QCOMPARE(browseButton()->text(), QStringLiteral("Browse"));
    // Cancelling keeps the rows that had already arrived.
    QCOMPARE(texts(level), (QStringList{ "..", "One" }));
    QVERIFY(
        log.containsInOrder({ QStringLiteral("UlvoBrowseController::cancelOngoingBrowse"),
                              QStringLiteral("void UlvoBrowseController::modelUpdatedSlot()") }));
    // Clear while ongoing cancels as well, and lets the level go.
    m_engine->browseRootNodeFromSource({ &x }, 0);
    // A guarded pointer, because clearing releases the level: it can still be asked for its
    // cancelled state right after the call, and turns null once the event loop has deleted it.
    QPointer<FakeBrowseLevel> second = x.lastLevel();
    m_engine->clearBrowseResults();
    QVERIFY(second->wasCancelled());
    QVERIFY(!m_engine->isOngoing());
    QCOMPARE(m_engine->currentLevel(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 10000);
}

void TestBrowseEngine::sourceThatCannotBrowseGivesAnEmptyLevel()
{
    // No level is registered for this source, so browsing it gives an empty model and an error
    // instead of a null pointer.
    FakeSource x(QStringLiteral("uuid-x"), QStringLiteral("Plain"));
    m_engine->browseSources({ &x });
    QAbstractItemModel* level = m_engine->browseRootNodeFromSource({ &x }, 0);
    QVERIFY(level);
    QCOMPARE(level->rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_engine->isOngoing(), 10000);
    QCOMPARE(browseButton()->text(), QStringLiteral("Browse"));
    QCOMPARE(errorText(), QStringLiteral("Plain cannot be browsed"));
    // The empty level has no row 0, and the answer for a missing row is false.
    QVERIFY(!m_engine->isContainerItem(0));
}

ULVO_TEST_MAIN(TestBrowseEngine)
#include "tst_gui_content_browse_engine.moc"
