#include "FakeSource.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoBrowseController.h"
#include "UlvoMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

// The browse engine on its own, over a real window: the source model it
// builds and the ongoing state that turns the browse button into "Cancel".
class TestBrowseEngine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sourceModelListsNamesInColumnOne();
    void emptySourceListGivesNoResults();
    void rootBrowseIsOngoingUntilTheModelReports();
    void browseYieldsNoModel();

private:
    QAbstractButton* browseButton() const;

    QPointer<UlvoMainWindow> m_window;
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
    QAbstractItemModel* model = m_engine->browseSources({&x, &y, &z});

    QVERIFY(model);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 2);
    const QStringList names{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    for (int row = 0; row < names.size(); ++row) {
        QCOMPARE(model->data(model->index(row, 1), Qt::DisplayRole).toString(), names.at(row));
        QCOMPARE(model->data(model->index(row, 1), Qt::EditRole).toString(), names.at(row));
        QVERIFY(!model->data(model->index(row, 0), Qt::DisplayRole).isValid());
    }
    QVERIFY(log.containsInOrder(
        {QStringLiteral("QAbstractItemModel* UlvoBrowseController::browseSources"
                        "(QList<UlvoSource*>)"),
         QStringLiteral("QStandardItemModel* UlvoBrowseController::generateSourceModel"
                        "(QList<UlvoSource*>)")}));
}

void TestBrowseEngine::emptySourceListGivesNoResults()
{
    QAbstractItemModel* model = m_engine->browseSources({});
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 2);
}

void TestBrowseEngine::rootBrowseIsOngoingUntilTheModelReports()
{
    LogCapture log;
    QVERIFY(!m_engine->isOngoing());

    QCOMPARE(m_engine->browseRootNodeFromSource({}, 0), nullptr);
    QCOMPARE(browseButton()->text(), QStringLiteral("Cancel"));
    QVERIFY(m_engine->isOngoing());

    // Clearing while ongoing asks for a cancel, which only logs.
    m_engine->clearBrowseResults();
    QVERIFY(log.contains(QStringLiteral("UlvoBrowseController::cancelOngoingBrowse")));
    QVERIFY(m_engine->isOngoing());

    QVERIFY(QMetaObject::invokeMethod(m_engine, "modelUpdatedSlot"));
    QCOMPARE(browseButton()->text(), QStringLiteral("Browse"));
    QVERIFY(!m_engine->isOngoing());

    log.clear();
    m_engine->clearBrowseResults();
    QVERIFY(log.contains(QStringLiteral("void UlvoBrowseController::clearBrowseResults()")));
    QVERIFY(!log.contains(QStringLiteral("UlvoBrowseController::cancelOngoingBrowse")));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestBrowseEngine::browseYieldsNoModel()
{
    FakeSource x(QStringLiteral("uuid-x"), QStringLiteral("X"));
    QCOMPARE(m_engine->browse({&x}), nullptr);
    QCOMPARE(m_engine->browseSelectedItem(QModelIndex()), nullptr);
    QVERIFY(!m_engine->isContainerItem(0));
}

ULVO_TEST_MAIN(TestBrowseEngine)
#include "tst_gui_content_browse_engine.moc"
