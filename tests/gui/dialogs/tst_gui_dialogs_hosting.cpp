// The main window's operations that host its dialogs, as the controllers
// call them, and the dialogs the window builds.

#include "FakeRenderer.h"
#include "FakeSource.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "ProgramLaunch.h"
#include "TestEnvironment.h"
#include "TestInputContext.h"
#include "UlvoGUIMain.h"
#include "UlvoInputContextFactory.h"
#include "UlvoMainWindow.h"
#include "UlvoPlayUriDialog.h"
#include "UlvoPlaylistController.h"
#include "UlvoQueryPropertiesDialog.h"
#include "UlvoRendererErrorLogDialog.h"
#include "UlvoSearchDialog.h"
#include "UlvoSelectItemsDialog.h"
#include "UlvoSourceController.h"
#include "UlvoSourcePropertiesDialog.h"
#include "UlvoVolumeDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopedPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Widgets are reached by object name, as a tester finds them on screen.
template <class T> T* the(const QObject* parent, const char* name)
{
    // Searches all levels below the parent, so a widget is found wherever a layout or group box
    // puts it.
    T* child = parent->findChild<T*>(QLatin1String(name));
    // Only warns and still returns null. The warning names the missing widget before a caller goes
    // on to use the result.
    if (!child)
        qWarning("no %s named %s", T::staticMetaObject.className(), name);
    return child;
}

void click(QWidget* modal, const char* button)
{
    // Looked up as QAbstractButton, so the same helper presses push buttons and check boxes.
    QTest::mouseClick(the<QAbstractButton>(modal, button), Qt::LeftButton);
}

// Counts how often a widget is shown.
class ShowCounter : public QObject
{
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counts show events and not visibility, which is how a test can tell that a second
        // request did not show an open dialog again.
        if (event->type() == QEvent::Show)
            ++shows;
        // False passes the event on to the widget; true would swallow it and the dialog would miss
        // its own events.
        return false;
    }
};

// Makes unparented items as a caller of the plugin dialog would, one per string and in the same
// order.
QList<QListWidgetItem*> items(const QStringList& fullStrings)
{
    QList<QListWidgetItem*> out;
    for (const QString& full : fullStrings) {
        auto* item = new QListWidgetItem(full);
        // The dialog may shorten the visible text, as "/p/libloaded.so" becomes "libloaded", so
        // the full string is also kept under the user role.
        item->setData(Qt::UserRole, full);
        out << item;
    }
    return out;
}

// Runs `run` while a closer applies `action` to the modal dialog it opens. A
// closer takes each dialog once, so every modal run gets a closer of its own.
template <class Run> auto whileClosing(const ModalDialogCloser::Action& action, Run run)
{
    // Has to live until run() returns, since it acts while the dialog's event loop is running.
    ModalDialogCloser closer(action);
    return run();
}

} // namespace

// Each test gets a new main window from init() and loses it in cleanup(), so dialogs, which are
// children of the window, never carry state from one test to the next. Most tests use a public
// operation of the window, work the dialog by its widgets, and then compare the return value, what
// was copied back and what was logged.
class TestDialogHosting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogsAreBuiltInOrderAsChildren();
    void inputContextGoesToTheTextDialogs();
    void volumeDialogRunsModallyWithTheRenderer();
    void volumeDialogSurvivesTheRendererGoing();
    void errorLogShowsOnceAndKeepsLines();
    void searchStartsFromDefaultsEveryTime();
    void sourceSelectionIsReadBackEitherWay();
    void sourcePropertiesConnectionsExistOnce();
    void createPlaylistCopiesTheNameBack();
    void playUri_data();
    void playUri();
    void playUriListIsEmptiedOnEachOpening();
    void loadPluginsDialog();
    void closingTheWindowDuringAModalRun_data();
    void closingTheWindowDuringAModalRun();
    void queryPropertiesDialogIsMadeOnceAtFirstUse();
    void queryPropertiesReachTheSourceController();

private:
    // Declared before the window, so it is destroyed after it and the redirected files outlast
    // their user.
    QTemporaryDir m_home;
    // Owns the window unless a test takes it out; a window that deletes itself must not stay in
    // here.
    QScopedPointer<UlvoMainWindow> m_window;
    // Lives from before the window is built until after it is gone, and so spans messages from
    // both ends of its life.
    std::unique_ptr<LogCapture> m_log;
};

void TestDialogHosting::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The program's own settings stay out of reach of this run.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_home.path());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("ULVO_STORE", QFile::encodeName(m_home.filePath(QStringLiteral("store.db"))));
    // Without this, a value inherited from the shell could give every window an input context, and
    // inputContextGoesToTheTextDialogs() expects none at first.
    qunsetenv("QULVO_USE_INPUT_CTX");
}

void TestDialogHosting::init()
{
    // Comes before the window so that connect warnings from its construction are captured.
    m_log.reset(new LogCapture);
    m_window.reset(new UlvoMainWindow(nullptr));
}

void TestDialogHosting::cleanup()
{
    // The window goes first, so that anything logged while it is torn down is still in the capture
    // when the next line checks it.
    m_window.reset();
    ULVO_VERIFY_NO_CONNECT_WARNINGS(*m_log);
    m_log.reset();
}

void TestDialogHosting::dialogsAreBuiltInOrderAsChildren()
{
    QStringList classes;
    // children() lists direct children in the order they were added, so the comparison fixes the
    // order of construction as well as the set. The query properties dialog is absent because it
    // is made on first use.
    for (QObject* child : m_window->children()) {
        if (qobject_cast<QDialog*>(child))
            classes << QString::fromLatin1(child->metaObject()->className());
    }
    QCOMPARE(
        classes,
        QStringList({ "UlvoHelpDialog", "UlvoPlaylistDialog", "UlvoPlayUriDialog",
                      "UlvoRendererErrorLogDialog", "UlvoSearchDialog", "UlvoSourceDialog",
                      "UlvoSourcePropertiesDialog", "UlvoVolumeDialog", "UlvoSelectItemsDialog" }));
    QCOMPARE(m_window->findChild<UlvoSelectItemsDialog*>()->windowTitle(),
             QStringLiteral("Load plugins"));
    // findChildren() searches all levels, so nine here means that no further dialog hides deeper
    // in the tree.
    QVERIFY(m_window->findChildren<QDialog*>().size() == 9);
}

void TestDialogHosting::inputContextGoesToTheTextDialogs()
{
    // The window from init() was built without the environment variable, so its search dialog has
    // no context.
    QCOMPARE(m_window->findChild<UlvoSearchDialog*>()->inputContext(), nullptr);

    // Registered before the second window is built, since that window creates its context while it
    // is being constructed.
    UlvoInputContextFactory::registerCreator(
        QStringLiteral("VookInputContext"),
        [](QObject* parent) { return new TestInputContext(parent); });
    qputenv("QULVO_USE_INPUT_CTX", "1");
    UlvoMainWindow window(nullptr);
    // The variable is set just for the one construction; left in place it would affect the windows
    // of later tests.
    qunsetenv("QULVO_USE_INPUT_CTX");
    // Replaces the creator with an empty one, so the test context is not handed out after this
    // test.
    UlvoInputContextFactory::registerCreator(QStringLiteral("VookInputContext"), {});

    // Found below the window because the creator passes the parent it is given on to the context.
    auto* context = window.findChild<TestInputContext*>();
    QVERIFY(context);
    QCOMPARE(window.findChild<UlvoSearchDialog*>()->inputContext(), context);
}

void TestDialogHosting::volumeDialogRunsModallyWithTheRenderer()
{
    FakeRenderer renderer(QStringLiteral("r1"), QStringLiteral("Renderer"));
    QString shownValue;
    const int result = whileClosing(
        [&](QWidget* modal) {
            shownValue = the<QLabel>(modal, "m_volumeField")->text();
            click(modal, "m_upButton");
            // Done must come last: it ends the modal run, and with it the chance to press
            // anything.
            click(modal, "m_doneButton");
        },
        [&] { return m_window->showAdjustVolumeDialog(100, &renderer); });

    QCOMPARE(result, int(QDialog::Accepted));
    // The request for 100 lies outside the slider's range of 0 to 99 and shows as 99.
    QCOMPARE(shownValue, QStringLiteral("99"));
    // Exactly one write reached the renderer for the whole run, and pressing up at the top did not
    // take it past 99.
    QCOMPARE(renderer.calls(), QStringList({ "setRendererProperty(volume,99)" }));
    QVERIFY(m_log->contains(QStringLiteral("UlvoMainWindow::showAdjustVolumeDialog")));

    // A null renderer is allowed: the dialog still opens, and Escape still gives Rejected.
    const int escaped = whileClosing(
        [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); },
        [this] { return m_window->showAdjustVolumeDialog(99, nullptr); });
    QCOMPARE(escaped, int(QDialog::Rejected));
}

void TestDialogHosting::volumeDialogSurvivesTheRendererGoing()
{
    // The guarded pointer turns null when the action deletes the renderer, so nothing here keeps a
    // dangling address.
    QPointer<FakeRenderer> renderer = new FakeRenderer(QStringLiteral("r1"), QStringLiteral("R"));
    ModalDialogCloser closer([&](QWidget* modal) {
        // Deleted in the middle of the run, after the dialog was given the renderer. The press
        // that follows changes the volume with no renderer left to tell.
        delete renderer.data();
        click(modal, "m_downButton");
        click(modal, "m_doneButton");
    });

    QCOMPARE(m_window->showAdjustVolumeDialog(40, renderer), int(QDialog::Accepted));
    // One step down from 40: the dialog's own value keeps working without a renderer.
    QCOMPARE(m_window->findChild<UlvoVolumeDialog*>()->volume(), 39);
}

void TestDialogHosting::errorLogShowsOnceAndKeepsLines()
{
    auto* dialog = m_window->findChild<UlvoRendererErrorLogDialog*>();
    // The window's dialogs build their widgets when first shown or used, so the field can only be
    // looked up after this.
    dialog->ensureForm();
    auto* field = the<QTextEdit>(dialog, "m_errorLogField");
    ShowCounter counter;
    dialog->installEventFilter(&counter);

    m_window->showRendererErrorLog(2, QStringLiteral("Resource not found"));
    m_window->showRendererErrorLog(0, QStringLiteral("Playlist or its model has wrong type."));
    QVERIFY(dialog->isVisible());
    // Both calls have returned and the dialog is still open, so it is modal without blocking the
    // caller, unlike the dialogs run through exec().
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    // The second error found the dialog open and added its line without showing it again.
    QCOMPARE(counter.shows, 1);

    click(dialog, "m_okButton");
    QVERIFY(!dialog->isVisible());
    m_window->showRendererErrorLog(4, QStringLiteral("Decode error"));
    // After Ok had hidden it, the next error shows it a second time, and the earlier lines are
    // still there.
    QCOMPARE(counter.shows, 2);
    QCOMPARE(field->toPlainText(),
             QStringLiteral("Code 2, Resource not found\n"
                            "Code 0, Playlist or its model has wrong type.\n"
                            "Code 4, Decode error"));
    QCOMPARE(m_log->count(QStringLiteral("UlvoMainWindow::showRendererErrorLog")), 3);
    // Closes the open modal dialog before cleanup() destroys the window.
    dialog->reject();
}

void TestDialogHosting::searchStartsFromDefaultsEveryTime()
{
    QStringList openedWith;
    auto enterAndPress = [&](const char* button) {
        // The button name is captured by value because the outer parameter is gone once this
        // lambda is returned; the list is shared by reference to collect both runs.
        return [&openedWith, button](QWidget* modal) {
            auto* term = the<QLineEdit>(modal, "m_searchTermEdit");
            auto* kind = the<QComboBox>(modal, "m_searchChoiseCombo");
            openedWith << QStringLiteral("%1/%2").arg(term->text()).arg(kind->currentIndex());
            term->setText(QStringLiteral("  Tarja "));
            kind->setCurrentIndex(1);
            click(modal, button);
        };
    };
    auto run = [this] {
        return m_window->showSearchDialog();
    };

    QCOMPARE(whileClosing(enterAndPress("m_executeButton"), run), int(QDialog::Accepted));
    QString term;
    int type = -1;
    m_window->getSearchConditions(term, type);
    // The leading and trailing spaces come back as typed; nothing on the way trims them.
    QCOMPARE(term, QStringLiteral("  Tarja "));
    QCOMPARE(type, 1);

    QCOMPARE(whileClosing(enterAndPress("m_cancelButton"), run), int(QDialog::Rejected));
    // Each run leaves "  Tarja " and index 1 behind, once by Execute and once by Cancel, yet the
    // second opening starts from the defaults like the first.
    QCOMPARE(openedWith, QStringList({ "Nightwish/2", "Nightwish/2" }));
    QVERIFY(m_log->containsInOrder({ "UlvoMainWindow::showSearchDialog",
                                     "UlvoMainWindow::getSearchConditions",
                                     "UlvoMainWindow::showSearchDialog" }));
}

void TestDialogHosting::sourceSelectionIsReadBackEitherWay()
{
    FakeSource x(QStringLiteral("ux"), QStringLiteral("X"));
    FakeSource y(QStringLiteral("uy"), QStringLiteral("Y"));
    FakeSource z(QStringLiteral("uz"), QStringLiteral("Z"));
    const QList<UlvoSource*> sources{ &x, &y, &z };
    QList<QList<bool>> openedWith;
    // The action captures this by reference, so assigning another name later changes which button
    // the next run presses.
    const char* finish = "m_cancelButton";
    const auto toggleSecondAndFinish = [&](QWidget* modal) {
        // Boxes come in child order, and the expected lists take that to be the order of
        // `sources`.
        const QList<QCheckBox*> boxes = the<QGroupBox>(modal, "m_groupBox")
                                            ->findChildren<QCheckBox*>();
        QList<bool> checked;
        for (QCheckBox* box : boxes)
            checked << box->isChecked();
        openedWith << checked;
        boxes.at(1)->click();
        click(modal, finish);
    };
    QList<bool> selection{ true, false, true };
    auto run = [&] {
        return m_window->showSelectSourcesDialog(sources, selection);
    };

    QVERIFY(!whileClosing(toggleSecondAndFinish, run));
    // Cancel makes the call return false, yet the toggle of the second box is copied back: true,
    // false, true becomes true, true, true. Callers must go by the return value and not by an
    // unchanged list.
    QCOMPARE(selection, QList<bool>({ true, true, true }));

    finish = "m_doneButton";
    selection = { false, false, false };
    QVERIFY(whileClosing(toggleSecondAndFinish, run));
    QCOMPARE(selection, QList<bool>({ false, true, false }));
    QCOMPARE(openedWith, QList<QList<bool>>({ { true, false, true }, { false, false, false } }));
}

void TestDialogHosting::sourcePropertiesConnectionsExistOnce()
{
    UlvoSourceController controller(nullptr, m_window.data());
    FakeSource first(QStringLiteral("u1"), QStringLiteral("First"));
    FakeSource second(QStringLiteral("u2"), QStringLiteral("Second"));
    auto* dialog = m_window->findChild<UlvoSourcePropertiesDialog*>();

    // Returns with the dialog open, so the test can go on to press its buttons directly.
    m_window->showSourcePropertiesDialog(&controller, { &first, &second });
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    // Opening asks for the properties of the first source once, without any selection by the user.
    QCOMPARE(m_log->count(QStringLiteral("UlvoSourceController::invokeGetProperties \"First\"")),
             1);
    dialog->accept();
    // A second opening is the point of the test: connections made anew each time would now exist
    // twice, and each press would call the controller twice.
    m_window->showSourcePropertiesDialog(&controller, { &first, &second });
    m_window->showSourceProperty(QStringLiteral("signIn"), QStringLiteral("true"));
    // Drops what the two openings logged, so that the counts below cover the next three actions
    // only.
    m_log->clear();

    the<QComboBox>(dialog, "m_sourceCombo")->setCurrentIndex(1);
    click(dialog, "m_signInButton");
    click(dialog, "m_signOutButton");
    QCOMPARE(m_log->count(QStringLiteral("UlvoSourceController::invokeGetProperties")), 1);
    QVERIFY(
        m_log->contains(QStringLiteral("UlvoSourceController::invokeGetProperties \"Second\"")));
    QCOMPARE(m_log->count(QStringLiteral("void UlvoSourceController::invokeSignIn()")), 1);
    QCOMPARE(m_log->count(QStringLiteral("void UlvoSourceController::invokeSignOut()")), 1);

    m_window->showSourceProperty(QStringLiteral("signedIn"), QStringLiteral("false"));
    // The "signIn" line shown earlier is gone, so the properties of one source do not run into
    // those of the next.
    QCOMPARE(the<QTextEdit>(dialog, "m_propertiesField")->toPlainText(),
             QStringLiteral("signedIn: false"));
    dialog->accept();
}

void TestDialogHosting::createPlaylistCopiesTheNameBack()
{
    QString selectedWhenOpened;
    const char* finish = "m_okButton";
    const auto typeAndFinish = [&](QWidget* modal) {
        auto* name = the<QLineEdit>(modal, "m_nameEdit");
        // Read before typing, because the key press below replaces the selection.
        selectedWhenOpened = name->selectedText();
        QTest::keyClick(name, 'x');
        click(modal, finish);
    };
    QString name = QStringLiteral("pl3");
    auto run = [&] {
        return m_window->showCreatePlaylistDialog(name);
    };

    QVERIFY(whileClosing(typeAndFinish, run));
    QCOMPARE(selectedWhenOpened, QStringLiteral("pl3"));
    // The proposed name was selected when the dialog opened, so typing x replaces "pl3" and does
    // not give "pl3x".
    QCOMPARE(name, QStringLiteral("x"));

    finish = "m_cancelButton";
    name = QStringLiteral("pl4");
    QVERIFY(!whileClosing(typeAndFinish, run));
    // The typed name is copied back on Cancel too; only the false return tells the caller to
    // ignore it.
    QCOMPARE(name, QStringLiteral("x"));
    QVERIFY(m_log->contains(QStringLiteral("UlvoMainWindow::showCreatePlaylistDialog")));
}

void TestDialogHosting::playUri_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("isPlaylist");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("contentType");

    QTest::newRow("single item") << "http://127.0.0.1:8080/a.ogg" << false
                                 << QByteArray("http://127.0.0.1:8080/a.ogg") << "";
    QTest::newRow("playlist file") << "http://127.0.0.1/list.pls" << true
                                   << QByteArray("http://127.0.0.1/list.pls") << "audio/x-scpls";
    // The escape must survive as it is: decoding it would give a bare space, and encoding it again
    // would give a%2520b.
    QTest::newRow("escapes kept") << "file:///tmp/a%20b.ogg" << false
                                  << QByteArray("file:///tmp/a%20b.ogg") << "";
    // Each letter is encoded as its two UTF-8 bytes: Ä as C3 84 and ä as C3 A4.
    QTest::newRow("non-ASCII file name")
        << QString::fromUtf8("file:///home/u/Musiikki/Äänet.ogg") << false
        << QByteArray("file:///home/u/Musiikki/%C3%84%C3%A4net.ogg") << "";
}

void TestDialogHosting::playUri()
{
    QFETCH(QString, uri);
    QFETCH(bool, isPlaylist);
    QFETCH(QByteArray, encoded);
    QFETCH(QString, contentType);
    UlvoPlaylistController controller(nullptr, m_window.data(), nullptr);
    auto* dialog = m_window->findChild<UlvoPlayUriDialog*>();
    QSignalSpy played(m_window.data(), &UlvoMainWindow::playUri);

    the<QAction>(m_window.data(), "m_actionPlayUri")->trigger();
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    // Added after the opening, because opening empties the list. This one takes row 0, so that the
    // row under test is not simply the first.
    m_window->addPlayUri(QStringLiteral("http://127.0.0.1/other.ogg"));
    m_window->addPlayUri(uri);
    // The click below needs item positions, which are reliable once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* list = the<QListWidget>(dialog, "m_playlistView");
    // A real mouse click, not setCurrentRow(), so the dialog's own click handling runs. The item
    // rectangle is in viewport coordinates, so the viewport is the target.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(1)).center());
    the<QCheckBox>(dialog, "m_isPlaylistCheckBox")->setChecked(isPlaylist);

    click(dialog, "m_playButton");
    QCOMPARE(played.count(), 1);
    const QUrl url = played.first().at(0).toUrl();
    QCOMPARE(url.toEncoded(), encoded);
    // Ticking the box is what adds the playlist type; otherwise the type is empty.
    QCOMPARE(played.first().at(1).toString(), contentType);
    if (url.isLocalFile())
        QCOMPARE(QUrl::fromLocalFile(url.toLocalFile()), url);
    QVERIFY(m_log->containsInOrder({ "UlvoMainWindow::showPlayUriDialog",
                                     "UlvoPlayUriDialog::checkIfItemSelected ",
                                     "UlvoMainWindow::playUriDialogAccepted" }));
}

void TestDialogHosting::playUriListIsEmptiedOnEachOpening()
{
    UlvoPlaylistController controller(nullptr, m_window.data(), nullptr);
    auto* dialog = m_window->findChild<UlvoPlayUriDialog*>();
    dialog->ensureForm();
    auto* list = the<QListWidget>(dialog, "m_playlistView");
    QSignalSpy played(m_window.data(), &UlvoMainWindow::playUri);
    // Added before the first opening, to show that even entries from before it are dropped.
    m_window->addPlayUri(QStringLiteral("stale"));

    the<QAction>(m_window.data(), "m_actionPlayUri")->trigger();
    QCOMPARE(list->count(), 0);
    m_window->addPlayUri(QStringLiteral("fresh"));
    QCOMPARE(list->count(), 1);

    // Accepted with nothing ever clicked: nothing is played.
    dialog->accept();
    // Accepting is not enough to play something: an item must have been chosen, although the list
    // holds one.
    QCOMPARE(played.count(), 0);
    QVERIFY(m_log->contains(QStringLiteral("UlvoMainWindow::playUriDialogAccepted")));
}

void TestDialogHosting::loadPluginsDialog()
{
    const QList<QListWidgetItem*> selected = items({ "/p/libloaded.so" });
    int offered = -1;
    ModalDialogCloser done([&](QWidget* modal) {
        auto* available = the<QListWidget>(modal, "m_availableItemsList");
        offered = available->count();
        // Row 0 is "/p/liba.so", the first offered item, and becomes the one that is loaded.
        available->setCurrentRow(0);
        click(modal, "m_loadButton");
        click(modal, "m_doneButton");
    });
    const QList<QListWidgetItem*> chosen = m_window->showLoadPluginsDialog(
        items({ "/p/liba.so", "/p/libloaded.so", "/p/libb.so" }), selected);
    // Three were passed, but the one already selected is not offered again.
    QCOMPARE(offered, 2);
    QCOMPARE(chosen.size(), 2);
    // The same item object comes back, not a copy, and stays ahead of the newly loaded one.
    QCOMPARE(chosen.at(0), selected.at(0));
    // The visible text loses folder and suffix; the full path has to be read from the user role,
    // as in the next line.
    QCOMPARE(chosen.at(0)->text(), QStringLiteral("libloaded"));
    QCOMPARE(chosen.at(1)->data(Qt::UserRole).toString(), QStringLiteral("/p/liba.so"));
}

void TestDialogHosting::closingTheWindowDuringAModalRun_data()
{
    QTest::addColumn<QString>("operation");
    // "plugins" is handled by the last else of the test, so another operation needs its own branch
    // there.
    for (const char* operation : { "volume", "search", "sources", "playlist", "plugins" })
        QTest::newRow(operation) << operation;
}

// The window deletes itself when closed, its dialogs with it; the operation
// that ran one must come back without touching either.
void TestDialogHosting::closingTheWindowDuringAModalRun()
{
    QFETCH(QString, operation);
    // Takes the window out of the scoped pointer, which would otherwise delete it a second time;
    // cleanup() then finds nothing to reset. The guarded pointer shows when it is gone.
    QPointer<UlvoMainWindow> window = m_window.take();
    window->show();
    FakeSource source(QStringLiteral("u1"), QStringLiteral("Only"));
    QList<bool> selection{ true };
    QString name = QStringLiteral("pl1");

    // Closes the main window and leaves the dialog alone, so the run ends from the outside.
    ModalDialogCloser closer([window](QWidget*) { window->close(); });
    if (operation == QLatin1String("volume")) {
        QCOMPARE(window->showAdjustVolumeDialog(10, nullptr), int(QDialog::Rejected));
    } else if (operation == QLatin1String("search")) {
        QCOMPARE(window->showSearchDialog(), int(QDialog::Rejected));
    } else if (operation == QLatin1String("sources")) {
        QVERIFY(!window->showSelectSourcesDialog({ &source }, selection));
        // Unlike an ordinary Cancel, nothing is copied back here: selection and name keep what the
        // caller passed.
        QCOMPARE(selection, QList<bool>({ true }));
    } else if (operation == QLatin1String("playlist")) {
        QVERIFY(!window->showCreatePlaylistDialog(name));
        QCOMPARE(name, QStringLiteral("pl1"));
    } else {
        // The dialog takes the items; they go with it and the window.
        const QList<QListWidgetItem*> selected = items({ "/p/libloaded.so" });
        // Compares the pointers only, since the items themselves may be gone by now. The caller
        // gets its own selection back unchanged.
        QCOMPARE(window->showLoadPluginsDialog(items({ "/p/liba.so" }), selected), selected);
    }
    // The window may be deleted after the operation has returned, so events are processed for up
    // to ten seconds until it is.
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
}

void TestDialogHosting::queryPropertiesDialogIsMadeOnceAtFirstUse()
{
    // The window does not build this dialog with the others, so there is none before the action is
    // used.
    QCOMPARE(m_window->findChild<UlvoQueryPropertiesDialog*>(), nullptr);
    QAction* action = the<QAction>(m_window.data(), "m_actionQuery_properties");

    action->trigger();
    auto* dialog = m_window->findChild<UlvoQueryPropertiesDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    // Hides the dialog without destroying it, so the next trigger can show the same one again.
    dialog->reject();
    action->trigger();
    // Still one after two triggers: the second use found the existing dialog.
    QCOMPARE(m_window->findChildren<UlvoQueryPropertiesDialog*>().size(), 1);
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_log->count(QStringLiteral("void UlvoMainWindow::showQueryPropertiesDialog()")), 2);
}

void TestDialogHosting::queryPropertiesReachTheSourceController()
{
    // Removes the window from init(), so that the one started below is the only main window.
    m_window.reset();
    QPointer<UlvoMainWindow> window;
    QPointer<UlvoGUIMain> hub = ProgramLaunch::start(qApp, &window);
    QVERIFY(window);
    if (!hub->sources()) {
        // Tidied up before QSKIP, which returns from the test at once.
        window->close();
        delete hub.data();
        QSKIP("the hub makes no source controller yet");
    }

    // The hub put the framework's message handler in place; capture on top of it.
    LogCapture log;
    QAction* action = the<QAction>(window, "m_actionQuery_properties");
    action->trigger();
    // Triggered twice so that a connection made at each showing would make Ok reach the controller
    // twice.
    action->trigger();
    auto* dialog = window->findChild<UlvoQueryPropertiesDialog*>();
    QTest::mouseClick(the<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    // One press of Ok hands over the new values once.
    QCOMPARE(log.count(QStringLiteral("void UlvoSourceController::setNewQueryProperties")), 1);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
    window->close();
    // The hub is deleted explicitly after the window closes; had it already gone, the guarded
    // pointer would be null and the delete harmless.
    delete hub.data();
}

ULVO_TEST_MAIN(TestDialogHosting)
#include "tst_gui_dialogs_hosting.moc"
