/*
 * Drives the "Load plugins" dialog of the real program with fixture libraries, then checks the
 * registry, the renderer combo box and the log. A test describes the clicks in a DialogScript;
 * openDialog() triggers the action, and runScript() plays the clicks inside the modal dialog and
 * records what the lists held on opening. The environment is set once, before the first program is
 * built. The program is new for each test, but the registry is shared by the whole process, so
 * cleanup() unloads what a test left loaded.
 */
#include "GuiProgram.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"

#include "UlvoRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Canonical, because the tests compare whole path strings and a symbolic link or ".." in the
// variable would make equal files look different. It is empty if the directory does not exist.
QString fixtureDir()
{
    return QDir(qEnvironmentVariable("ULVO_TEST_PLUGIN_DIR")).canonicalPath();
}

// "alpha" gives libulvo-fixture-alpha.so in the fixture directory, the form in which plug-ins are
// loaded and listed.
QString fixture(const QString& name)
{
    return fixtureDir() + QStringLiteral("/libulvo-fixture-") + name + QStringLiteral(".so");
}

// Full strings (Qt::UserRole) and shown texts of a dialog list.
QStringList fullNames(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->data(Qt::UserRole).toString();
    return out;
}

QStringList shownNames(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Null when no item carries that path; click() turns this into a test failure.
QListWidgetItem* itemFor(QListWidget* list, const QString& fullName)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == fullName)
            return list->item(i);
    }
    return nullptr;
}

// What the tester does in the "Load plugins" dialog: moves plug-ins across
// with clicks and the Load/Unload buttons, then leaves with Done or Escape.
struct DialogScript
{
    // Full paths as made by fixture(), since items are looked up by their Qt::UserRole data and
    // not by the shown text.
    QStringList load;
    QStringList unload;
    // Matters when the same plug-in is in both lists: it has to be moved first from the side where
    // it starts.
    bool unloadFirst = false;
    bool done = true;
    // This and the fields below are results, filled by runScript() before it moves anything.
    QStringList available;
    QStringList selected;
    QStringList selectedShown;
    QString title;
};

// The mouse event goes to the viewport, because an item view handles clicks there and
// visualItemRect() uses its coordinates.
void click(QListWidget* list, QListWidgetItem* item)
{
    // Returns before the null item is used; the QVERIFY needs a void function.
    QVERIFY(item);
    const QPoint centre = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

void runScript(QWidget* dialog, DialogScript& script)
{
    auto* available = dialog->findChild<QListWidget*>(QStringLiteral("m_availableItemsList"));
    auto* selected = dialog->findChild<QListWidget*>(QStringLiteral("m_selectedItemsList"));
    script.title = dialog->windowTitle();
    // Taken before the first move, so the script reports the dialog as it opened and not as it was
    // left.
    script.available = fullNames(available);
    script.selected = fullNames(selected);
    script.selectedShown = shownNames(selected);
    // Moves one plug-in at a time: select it, then press the button. The item is looked up afresh
    // for each name because a move changes the lists. An empty list of names does nothing.
    auto move = [dialog](QListWidget* from, const QStringList& names, const char* button) {
        for (const QString& name : names) {
            click(from, itemFor(from, name));
            dialog->findChild<QPushButton*>(QLatin1String(button))->click();
        }
    };
    if (script.unloadFirst)
        move(selected, script.unload, "m_unloadButton");
    move(available, script.load, "m_loadButton");
    if (!script.unloadFirst)
        move(selected, script.unload, "m_unloadButton");
    // Both ways end the dialog, so that the trigger() in openDialog() can return.
    if (script.done)
        dialog->findChild<QPushButton*>(QStringLiteral("m_doneButton"))->click();
    else
        QTest::keyClick(dialog, Qt::Key_Escape);
}

} // namespace

class TestPluginController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadReachesTheOtherControllers();
    void unloadWithdraws();
    void noChangeCallsNothing_data();
    void noChangeCallsNothing();
    void loadedShownOnlyAsSelected();

private:
    // Takes the script by value and returns the copy with the recorded fields filled in; the
    // caller's own object stays unchanged.
    DialogScript openDialog(DialogScript script);
    QStringList rendererCombo() const;

    QTemporaryDir m_storeDir;
    std::unique_ptr<GuiProgram> m_program;
};

void TestPluginController::initTestCase()
{
    QVERIFY(m_storeDir.isValid());
    qputenv("ULVO_STORE", m_storeDir.filePath(QStringLiteral("store.db")).toLocal8Bit());
    qputenv("ULVO_AUTOLOAD", "none");
    // Stops at once if the fixture library is missing, instead of failing later in the dialog.
    QVERIFY(QFileInfo::exists(fixture(QStringLiteral("alpha"))));
    // Set before init() builds a program, so that the dialog can offer the fixtures.
    qputenv("ULVO_PLUGIN_PATH", fixtureDir().toLocal8Bit());
}

void TestPluginController::init()
{
    m_program = std::make_unique<GuiProgram>();
    QVERIFY(m_program->window());
}

void TestPluginController::cleanup()
{
    ULVO_VERIFY_NO_CONNECT_WARNINGS(m_program->log());
    // The program goes first, so no window is left to react while the plug-ins are unloaded.
    m_program.reset();
    UlvoRegistry* registry = UlvoRegistry::instance();
    for (const QString& plugin : registry->loadedPlugins())
        registry->unloadPlugin(plugin);
    GuiProgram::withdrawAll();
}

DialogScript TestPluginController::openDialog(DialogScript script)
{
    // The closer holds a reference to the parameter, which stays alive until the dialog has
    // closed. It must be in place before the trigger, which blocks while the dialog is open.
    ModalDialogCloser closer([&script](QWidget* dialog) { runScript(dialog, script); });
    m_program->action(QStringLiteral("m_actionPlugins"))->trigger();
    // Only a warning, since QVERIFY cannot be used in a function that returns a value.
    if (closer.closedCount() != 1)
        qWarning("the plug-in dialog was not shown");
    return script;
}

QStringList TestPluginController::rendererCombo() const
{
    return comboTexts(m_program->combo(QStringLiteral("m_music_rendererCombo")));
}

void TestPluginController::loadReachesTheOtherControllers()
{
    DialogScript script;
    script.load = QStringList{ fixture(QStringLiteral("alpha")) };
    script = openDialog(script);

    QCOMPARE(script.title, QStringLiteral("Load plugins"));
    QVERIFY(script.available.contains(fixture(QStringLiteral("alpha"))));
    QVERIFY(script.selected.isEmpty());
    // The registry is handed the full path the dialog's item carries, not the
    // short name it shows.
    QCOMPARE(UlvoRegistry::instance()->loadedPlugins(),
             QStringList{ fixture(QStringLiteral("alpha")) });
    // The combo box must list the renderer as soon as the dialog has closed, while the source is
    // given up to 10 seconds to appear.
    QCOMPARE(rendererCombo(), QStringList{ QStringLiteral("fixture-alpha renderer") });
    QTRY_VERIFY_WITH_TIMEOUT(
        UlvoRegistry::instance()->source(QStringLiteral("fixture-alpha-source")), 10000);
    QVERIFY(m_program->log().containsInOrder(
        { QStringLiteral("UlvoPluginController::showPluginsDialog"),
          QStringLiteral("UlvoPluginController::showPluginsDialog ends") }));
    QVERIFY(!m_program->log().contains(QStringLiteral("refused to load")));
}

void TestPluginController::unloadWithdraws()
{
    UlvoRegistry* registry = UlvoRegistry::instance();
    // Loaded through the registry and not the dialog, so only the unloading depends on the dialog
    // here.
    QVERIFY(registry->loadPlugin(fixture(QStringLiteral("alpha"))));
    QVERIFY(registry->loadPlugin(fixture(QStringLiteral("beta"))));
    QCOMPARE(rendererCombo(),
             (QStringList{ QStringLiteral("fixture-alpha renderer"),
                           QStringLiteral("fixture-beta renderer") }));

    DialogScript script;
    script.unload = QStringList{ fixture(QStringLiteral("alpha")) };
    script = openDialog(script);

    // Only alpha was moved, so beta must stay loaded and its renderer listed.
    QCOMPARE(registry->loadedPlugins(), QStringList{ fixture(QStringLiteral("beta")) });
    QTRY_COMPARE_WITH_TIMEOUT(rendererCombo(),
                              QStringList{ QStringLiteral("fixture-beta renderer") }, 10000);
}

void TestPluginController::noChangeCallsNothing_data()
{
    QTest::addColumn<QStringList>("load");
    QTest::addColumn<QStringList>("unload");
    QTest::addColumn<bool>("unloadFirst");
    QTest::addColumn<bool>("done");
    const QStringList alpha{ fixture(QStringLiteral("alpha")) };
    const QStringList beta{ fixture(QStringLiteral("beta")) };
    QTest::newRow("Done without changes") << QStringList() << QStringList() << false << true;
    // Beta starts as available, so it is loaded first and then taken back; alpha in the next row
    // starts as loaded and goes the other way round. Either way the final selection equals the
    // initial one.
    QTest::newRow("available across and back") << beta << beta << false << true;
    QTest::newRow("loaded out and back") << alpha << alpha << true << true;
    // Escape discards the moves: beta is not loaded here, and alpha stays loaded in the next row.
    QTest::newRow("load, then Escape") << beta << QStringList() << false << false;
    QTest::newRow("unload, then Escape") << QStringList() << alpha << false << false;
}

void TestPluginController::noChangeCallsNothing()
{
    QFETCH(QStringList, load);
    QFETCH(QStringList, unload);
    QFETCH(bool, unloadFirst);
    QFETCH(bool, done);
    UlvoRegistry* registry = UlvoRegistry::instance();
    QVERIFY(registry->loadPlugin(fixture(QStringLiteral("alpha"))));
    // Cleared after alpha was loaded, so the log checks cover only what the dialog causes.
    m_program->log().clear();

    DialogScript script;
    script.load = load;
    script.unload = unload;
    script.unloadFirst = unloadFirst;
    script.done = done;
    openDialog(script);

    QCOMPARE(registry->loadedPlugins(), QStringList{ fixture(QStringLiteral("alpha")) });
    QCOMPARE(rendererCombo(), QStringList{ QStringLiteral("fixture-alpha renderer") });
    // An unchanged plug-in list alone would not reveal an unload followed by a reload; the log
    // would.
    QVERIFY(!m_program->log().contains(QStringLiteral("UlvoRegistry: unloading plug-in")));
    QVERIFY(!m_program->log().contains(QStringLiteral("refused to load")));
}

void TestPluginController::loadedShownOnlyAsSelected()
{
    QVERIFY(UlvoRegistry::instance()->loadPlugin(fixture(QStringLiteral("alpha"))));

    // A default script moves nothing and leaves with Done, so it only records the lists.
    const DialogScript script = openDialog(DialogScript());

    QCOMPARE(script.selected, QStringList{ fixture(QStringLiteral("alpha")) });
    // The shown name is the file name without directory and ".so".
    QCOMPARE(script.selectedShown, QStringList{ QStringLiteral("libulvo-fixture-alpha") });
    QVERIFY(!script.available.contains(fixture(QStringLiteral("alpha"))));
    QVERIFY(script.available.contains(fixture(QStringLiteral("beta"))));
}

ULVO_TEST_MAIN(TestPluginController)
#include "tst_gui_plugins_controller.moc"
