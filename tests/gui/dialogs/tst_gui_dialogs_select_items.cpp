/*
 * Tests a dialog that moves list items between an available and a selected list, and tracks which
 * item objects it deletes. The tests fill both lists with tracked items, whose destructor records
 * their full string in a set shared through a global pointer. That set tells a moved item from a
 * deleted one, which the visible texts alone cannot do. The selected list is filled before the
 * available one, because the second fill drops what is already selected.
 */
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoSelectItemsDialog.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace {

// Points at the running test's set between init() and cleanup(), and is null otherwise, so that
// items destroyed outside a test record nothing.
QSet<QString>* g_deleted = nullptr;

// An item that notes its full string when it is deleted.
class TrackedItem : public QListWidgetItem
{
public:
    explicit TrackedItem(const QString& full)
        : QListWidgetItem(full)
    {
        // The full string is stored apart from the text because the dialog may shorten the text:
        // "/p/libfoo.so" is shown as "libfoo" while this role keeps the path.
        setData(Qt::UserRole, full);
    }
    ~TrackedItem() override
    {
        if (g_deleted)
            g_deleted->insert(data(Qt::UserRole).toString());
    }
};

// Returns bare pointers that nothing here deletes; the dialog takes the items over when they are
// passed to one of its set methods.
QList<QListWidgetItem*> items(const QStringList& fullStrings)
{
    QList<QListWidgetItem*> out;
    for (const QString& full : fullStrings)
        out << new TrackedItem(full);
    return out;
}

QStringList texts(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Reads the stored role, not the text, so items with the same short name can still be told apart.
QStringList fullStrings(const QList<QListWidgetItem*>& list)
{
    QStringList out;
    for (QListWidgetItem* item : list)
        out << item->data(Qt::UserRole).toString();
    return out;
}

} // namespace

class TestSelectItemsDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void shortName_data();
    void shortName();
    void availableDropsWhatIsSelectedByFullString();
    void refillDeletesTheOldItems();
    void loadAndUnloadMoveTheClickedItemToTheEnd();
    void loadWithNothingCurrentMovesNothing();
    void titleAndLogLines();

private:
    void clickItem(QListWidget* list, int row);

    QSet<QString> m_deleted;
};

// Qt Test runs this before each test function, and before each data row, so deletions from an
// earlier run do not count.
void TestSelectItemsDialog::init()
{
    m_deleted.clear();
    g_deleted = &m_deleted;
}

void TestSelectItemsDialog::cleanup()
{
    g_deleted = nullptr;
}

// Clicks go to the viewport, the child widget that receives a list's mouse events, and the item
// rectangle is in viewport coordinates. The list should be shown first, so that its rows are laid
// out.
void TestSelectItemsDialog::clickItem(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void TestSelectItemsDialog::shortName_data()
{
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("shortName");

    QTest::newRow("plug-in path") << "/usr/lib/plugins/libfoo-source.so"
                                  << "libfoo-source";
    // The name ends at the first dot, not the last: "libbar.so.1" gives "libbar", not "libbar.so".
    QTest::newRow("several dots") << "libbar.so.1"
                                  << "libbar";
    QTest::newRow("plain name") << "plain"
                                << "plain";
    // Nothing follows the last slash, so the name is empty.
    QTest::newRow("trailing slash") << "/usr/lib/"
                                    << "";
    // The first dot of ".hidden.so" is at position 0, which leaves nothing in front of it.
    QTest::newRow("leading dot") << "/p/.hidden.so"
                                 << "";
    // The folder is cut off before the dot is looked for; the other order would stop at "/a".
    QTest::newRow("dotted folder") << "/a.b/c"
                                   << "c";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSelectItemsDialog::shortName()
{
    QFETCH(QString, filename);
    QFETCH(QString, shortName);
    LogCapture log;
    UlvoSelectItemsDialog dialog(QStringLiteral("Load plugins"), nullptr);

    QCOMPARE(dialog.getItemNameFromFilename(filename), shortName);
    QVERIFY(log.contains(QStringLiteral("UlvoSelectItemsDialog::getItemNameFromFilename")));
}

void TestSelectItemsDialog::availableDropsWhatIsSelectedByFullString()
{
    UlvoSelectItemsDialog dialog(QStringLiteral("Load plugins"), nullptr);
    // This call must come first, since setAvailableItems() compares its items with the selected
    // list as it stands.
    dialog.setSelectedItems(items({ "/p/libfoo.so" }), true);
    dialog.setAvailableItems(
        items({ "/p/libbar.so", "/p/libfoo.so", "/q/libfoo.so", "/p/libfoo-extra.so" }), true);

    // Four candidates become three. "/p/libfoo.so" matches a selected full string and is dropped;
    // "/q/libfoo.so" stays although its short name is the same, and "/p/libfoo-extra.so" stays
    // although it begins alike.
    QCOMPARE(texts(dialog.m_selectedItemsList), QStringList({ "libfoo" }));
    QCOMPARE(texts(dialog.m_availableItemsList),
             QStringList({ "libbar", "libfoo", "libfoo-extra" }));
    QCOMPARE(fullStrings(dialog.selectedItems()), QStringList({ "/p/libfoo.so" }));
    // The dropped candidate is deleted, not just left out. The selected item with the same string
    // is still readable in the check above.
    QCOMPARE(m_deleted, QSet<QString>({ "/p/libfoo.so" }));
    QCOMPARE(dialog.m_availableItemsList->item(1)->data(Qt::UserRole).toString(),
             QStringLiteral("/q/libfoo.so"));
}

void TestSelectItemsDialog::refillDeletesTheOldItems()
{
    UlvoSelectItemsDialog dialog(QStringLiteral("Load plugins"), nullptr);
    dialog.setSelectedItems(items({ "/old/a.so" }), true);
    dialog.setAvailableItems(items({ "/old/b.so" }), true);

    // With false as the second argument the full string stays as the text, so the new entries are
    // shown as "/new/c.so" and not as "c".
    dialog.setSelectedItems(items({ "/new/c.so" }), false);
    dialog.setAvailableItems(items({ "/new/d.so" }), false);
    // Each refill deletes what its own list held. Neither new string may be in the set while the
    // dialog is still alive.
    QCOMPARE(m_deleted, QSet<QString>({ "/old/a.so", "/old/b.so" }));
    QCOMPARE(texts(dialog.m_selectedItemsList), QStringList({ "/new/c.so" }));
    QCOMPARE(texts(dialog.m_availableItemsList), QStringList({ "/new/d.so" }));
}

void TestSelectItemsDialog::loadAndUnloadMoveTheClickedItemToTheEnd()
{
    LogCapture log;
    UlvoSelectItemsDialog dialog(QStringLiteral("Load plugins"), nullptr);
    dialog.setSelectedItems(items({ "/p/s1.so" }), true);
    dialog.setAvailableItems(items({ "/p/a.so", "/p/b.so", "/p/c.so" }), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The pointer is kept so that later checks can compare the object itself and not just its
    // text; a copy with equal text would fail.
    QListWidgetItem* b = dialog.m_availableItemsList->item(1);

    clickItem(dialog.m_availableItemsList, 1);
    QTest::mouseClick(dialog.m_loadButton, Qt::LeftButton);
    QCOMPARE(texts(dialog.m_availableItemsList), QStringList({ "a", "c" }));
    QCOMPARE(dialog.selectedItems(),
             QList<QListWidgetItem*>({ dialog.m_selectedItemsList->item(0), b }));

    // The item was appended behind "s1", so it is now row 1 of the selected list.
    clickItem(dialog.m_selectedItemsList, 1);
    QTest::mouseClick(dialog.m_unloadButton, Qt::LeftButton);
    // Unloading appends as well: "b" comes back at the end and does not return to its old place
    // between "a" and "c".
    QCOMPARE(texts(dialog.m_availableItemsList), QStringList({ "a", "c", "b" }));
    QCOMPARE(dialog.m_availableItemsList->item(2), b);
    QCOMPARE(texts(dialog.m_selectedItemsList), QStringList({ "s1" }));
    QVERIFY(m_deleted.isEmpty());
    // Clicking a row and pressing a button log separately, so the four names follow the two
    // click-then-press rounds.
    QVERIFY(log.containsInOrder(
        { "UlvoSelectItemsDialog::selectItem", "UlvoSelectItemsDialog::loadItem",
          "UlvoSelectItemsDialog::deSelectItem", "UlvoSelectItemsDialog::unloadItems" }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestSelectItemsDialog::loadWithNothingCurrentMovesNothing()
{
    UlvoSelectItemsDialog dialog(QStringLiteral("Load plugins"), nullptr);
    dialog.setSelectedItems(items({ "/p/s1.so" }), true);
    dialog.setAvailableItems(items({ "/p/a.so" }), true);

    // Filling the lists makes no row current, so both buttons have nothing to move. click() works
    // without showing the dialog.
    dialog.m_loadButton->click();
    dialog.m_unloadButton->click();
    QCOMPARE(texts(dialog.m_availableItemsList), QStringList({ "a" }));
    QCOMPARE(texts(dialog.m_selectedItemsList), QStringList({ "s1" }));

    // With both lists empty, a press on the load button must add nothing either.
    dialog.setSelectedItems({}, true);
    dialog.setAvailableItems({}, true);
    dialog.m_loadButton->click();
    QVERIFY(dialog.selectedItems().isEmpty());
}

void TestSelectItemsDialog::titleAndLogLines()
{
    LogCapture log;
    {
        UlvoSelectItemsDialog dialog(QStringLiteral("Choose"), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose"));
        dialog.setSelectedItems({}, false);
        dialog.selectedItems();
    }
    QVERIFY(log.containsInOrder({ "UlvoSelectItemsDialog::UlvoSelectItemsDialog",
                                  "UlvoSelectItemsDialog::setSelectedItems",
                                  "UlvoSelectItemsDialog::selectedItems",
                                  "UlvoSelectItemsDialog::~UlvoSelectItemsDialog" }));
}

ULVO_TEST_MAIN(TestSelectItemsDialog)
#include "tst_gui_dialogs_select_items.moc"
