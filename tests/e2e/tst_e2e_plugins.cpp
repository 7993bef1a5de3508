// Plug-ins as a tester handles them: unloading the renderer and the source in
// "Load plugins" takes them out of the window, loading them brings them back.

#include "E2eSession.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"
#include "UlvoRegistry.h"
#include "UlvoSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int StartMs = 60000;
constexpr int PluginMs = 30000;

// Moves every entry of `fromList` across with `button`, then closes the dialog.
ModalDialogCloser::Action moveAll(const char* fromList, const char* button)
{
    // The lambda runs later, when the dialog is open, and keeps only the two pointers. The callers
    // pass string literals, which last as long as the program.
    return [fromList, button](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QString::fromLatin1(fromList));
        auto* move = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
        // Row 0 is taken each time because a moved entry leaves the list and the next one takes
        // its place: three entries need three rounds. The guard ends the loop after 20 rounds if
        // an entry does not move, so the dialog is still closed.
        for (int guard = 0; list->count() > 0 && guard < 20; ++guard) {
            QListWidgetItem* item = list->item(0);
            // Item views take their mouse events on the viewport, and visualItemRect() is given in
            // its coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(item).center());
            E2e::click(move);
        }
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_doneButton")));
    };
}

// Opens "Select sources...", notes the text of each check box and leaves through the cancel
// button.
QStringList sourceBoxes()
{
    QStringList boxes;
    ModalDialogCloser closer([&boxes](QWidget* dialog) {
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            boxes << box->text();
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_cancelButton")));
    });
    // QVERIFY cannot be used in a function that returns a value, so a failure comes back as a text
    // in the list. The caller's QCOMPARE then fails and prints it.
    if (!E2e::trigger("m_actionSelectSources")
        || !QTest::qWaitFor([&closer] { return closer.closedCount() == 1; }, 10000))
        return { QStringLiteral("(the dialog did not open)") };
    return boxes;
}

} // namespace

class E2ePluginsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unloadAndLoadAgain();

private:
    E2eSession m_session;
    UlvoMainWindow* m_window = nullptr;
};

void E2ePluginsTest::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
    QVERIFY2(m_session.startAndWait(StartMs, &error), qPrintable(error));
    m_window = m_session.window();
}

void E2ePluginsTest::cleanupTestCase()
{
    QVERIFY(m_session.closeWindow());
}

void E2ePluginsTest::unloadAndLoadAgain()
{
    UlvoRegistry* registry = UlvoRegistry::instance();
    const int loaded = registry->loadedPlugins().size();
    QVERIFY2(loaded >= 2, qPrintable(registry->loadedPlugins().join(", ")));
    auto* renderers = findOnScreen<QComboBox>("m_music_rendererCombo");
    // Copied while the source exists, because the name is needed again after its plug-in has been
    // unloaded.
    const QString sourceName = registry->source(QLatin1String(E2eSession::SourceUuid))->name();
    QCOMPARE(sourceBoxes(), QStringList{ sourceName });

    {
        // The inner block ends this closer before sourceBoxes() makes its own, so only one is
        // waiting for a dialog at a time.
        ModalDialogCloser closer(moveAll("m_selectedItemsList", "m_unloadButton"));
        QVERIFY(E2e::trigger("m_actionPlugins"));
        QTRY_COMPARE_WITH_TIMEOUT(closer.closedCount(), 1, 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(registry->loadedPlugins(), QStringList(), PluginMs);
    QTRY_COMPARE_WITH_TIMEOUT(renderers->count(), 0, PluginMs);
    QVERIFY(registry->renderers().isEmpty());
    QVERIFY(registry->sources().isEmpty());
    // An empty list means that the dialog opened without a single box; had it not opened, the list
    // would hold the failure text.
    QCOMPARE(sourceBoxes(), QStringList());

    {
        ModalDialogCloser closer(moveAll("m_availableItemsList", "m_loadButton"));
        QVERIFY(E2e::trigger("m_actionPlugins"));
        QTRY_COMPARE_WITH_TIMEOUT(closer.closedCount(), 1, 10000);
    }
    // Every plug-in found is loaded now, the scripted one among them (it
    // announces nothing without a script).
    QTRY_COMPARE_WITH_TIMEOUT(registry->loadedPlugins().size(), registry->availablePlugins().size(),
                              PluginMs);
    // Not an equality, as loading moves every available entry, including any that was not loaded
    // at start-up: 2 loaded then and 3 found would end at 3.
    QVERIFY(registry->loadedPlugins().size() >= loaded);
    // The whole list is compared, so a renderer entered twice by the reload would fail here.
    QTRY_COMPARE_WITH_TIMEOUT(comboTexts(renderers), QStringList{ E2eSession::RendererName },
                              PluginMs);
    QTRY_COMPARE_WITH_TIMEOUT(renderers->currentText(), QString(E2eSession::RendererName),
                              PluginMs);
    QTRY_VERIFY_WITH_TIMEOUT(registry->source(QLatin1String(E2eSession::SourceUuid)), PluginMs);
    QCOMPARE(sourceBoxes(), QStringList{ sourceName });
}

ULVO_TEST_MAIN(E2ePluginsTest)
#include "tst_e2e_plugins.moc"
