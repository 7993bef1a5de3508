/*
 * Drives a real UlvoSourceController and UlvoMainWindow through their widgets, with FakeSource
 * objects in the process-wide registry and a loopback HTTP server for pictures. Each case starts
 * with a new window and controller from init(), adds its sources, triggers actions or buttons
 * found by object name, and then checks widget contents, the calls the fakes recorded and the
 * captured log. Answers arrive through the event loop, so a check made right after a click sees
 * the intermediate state, while the QTRY macros wait for the final one. The registry outlives the
 * cases, so cleanup() has to empty it before the next case counts or orders sources.
 */
#include "FakeBrowseLevel.h"
#include "FakeSource.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "MediaFixtures.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoBrowseController.h"
#include "UlvoLazyDialog.h"
#include "UlvoMainWindow.h"
#include "UlvoRegistry.h"
#include "UlvoSourceController.h"
#include "UlvoThumbnailDownloader.h"
#include "UlvoTrackerModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Generous: the answers are queued calls, but a loaded sanitizer run is slow.
constexpr int kWait = 20000;

// The order matters: the walk tests expect requests in exactly this sequence and turn a key's
// index into a number of calls. The withdrawal cases also rely on "signIn" and "signedIn" being
// the first two.
const QStringList kPropertyKeys{
    QStringLiteral("signIn"),          QStringLiteral("signedIn"),
    QStringLiteral("deviceType"),      QStringLiteral("manufacturer"),
    QStringLiteral("manufacturerURL"), QStringLiteral("modelDescription"),
    QStringLiteral("modelName"),       QStringLiteral("modelNumber"),
    QStringLiteral("modelURL"),        QStringLiteral("serialNumber"),
    QStringLiteral("presentationURL"), QStringLiteral("universalProductCode"),
    QStringLiteral("iconURL"),         QStringLiteral("supportQuery"),
};

// Every key answered: "signIn" with a boolean, the others with "<key> of <name>".
QMap<QString, QVariant> allAnswers(const QString& name)
{
    QMap<QString, QVariant> answers;
    for (const QString& key : kPropertyKeys)
        answers.insert(key, QStringLiteral("%1 of %2").arg(key, name));
    // Replaces the text the loop stored for this key, since a QMap holds one value per key. The
    // field then shows "signIn: true" rather than "signIn: signIn of Alpha".
    answers.insert(QStringLiteral("signIn"), true);
    return answers;
}

// The counterpart of allAnswers(): gives the line the properties field shows for one of those
// answers. For "modelName" and "Alpha" that is "modelName: modelName of Alpha".
QString expectedLine(const QString& key, const QString& name)
{
    if (key == QLatin1String("signIn"))
        return QStringLiteral("signIn: true");
    return QStringLiteral("%1: %1 of %2").arg(key, name);
}

} // namespace

// The source controller over a real window and the registry with fake
// sources: source selection, the property walk, sign-in and sign-out, the
// browse tab and the thumbnail hand-over.
class TestSourceController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructionWiresTheWindow();

    void selectionFlagsFollowRegistryOrder_data();
    void selectionFlagsFollowRegistryOrder();

    void propertyWalkAsksEachKeyInTurn_data();
    void propertyWalkAsksEachKeyInTurn();
    void pickingAnotherSourceRestartsTheWalk();
    void withdrawnSourceMidWalkIsNotTouched_data();
    void withdrawnSourceMidWalkIsNotTouched();
    void propertiesDialogWithNoSources();
    void signInAndOutUseTheSignInKey_data();
    void signInAndOutUseTheSignInKey();
    void signInAfterWithdrawalDoesNothing();

    void searchRunsTheChosenSearch_data();
    void searchRunsTheChosenSearch();

    void browseWithEmptyView();
    void browseWithRowsShown();
    void browseWhileOngoingOnlyCancels();
    void clearEmptiesTheBrowseTab();
    void activationShowsWhatTheSourceTells_data();
    void activationShowsWhatTheSourceTells();
    void activationsWaitForThePicture();

    void thumbnailReachesThePictureField_data();
    void thumbnailReachesThePictureField();

private:
    // Returns null when the registry refuses the source. The name also makes the uuid, "uuid-"
    // plus the name, which is how withdraw() finds the source again.
    FakeSource* addSource(const QString& name);
    void withdraw(const QString& name);
    // Opens "Select sources...", reports the flags the dialog showed, checks
    // the boxes named in `check` and presses Done or Cancel.
    QList<bool> runSelection(const QStringList& check, bool done);
    // The field keeps its text between steps of a walk, so reading it at any moment shows how far
    // the walk has come.
    QTextEdit* propertiesField() const;
    QStringList propertyLines() const;
    QComboBox* propertiesSourceCombo() const;
    void openSourceProperties();
    // A source with a top level of "..", the container "Music" and the
    // playable "Song A" (with details), browsed to from the sources.
    FakeSource* browseToSongs(bool holdLevels = false);
    QStringList browseTexts() const;
    template <typename T> T* widget(const char* name) const;

    QTemporaryDir m_storeDir;
    // A QPointer turns null when the window is deleted, but the plain controller pointer beside it
    // does not. A case that deletes the controller must therefore reset or replace that pointer,
    // or cleanup() would delete it twice.
    QPointer<UlvoMainWindow> m_window;
    UlvoSourceController* m_controller = nullptr;
    // Weak pointers, because a withdrawn source is destroyed while the case still runs. Its entry
    // then reads null and cleanup() passes over it.
    QList<QPointer<FakeSource>> m_sources;
    // One server serves all the cases and its request count carries over, so a case that counts
    // requests compares with a number taken beforehand.
    LoopbackHttpServer m_server;
};

void TestSourceController::initTestCase()
{
    QVERIFY(m_storeDir.isValid());
    // Set before init() creates the first window, so that everything the cases build sees the
    // temporary path. The variable then stays set for the rest of the process.
    qputenv("ULVO_STORE", m_storeDir.filePath(QStringLiteral("media.db")).toLocal8Bit());
    QVERIFY(m_server.start());
}

void TestSourceController::init()
{
    // The window has no parent, so cleanup() has to delete it.
    m_window = new UlvoMainWindow(nullptr);
    // Some cases watch a dialog's widgets before the dialog opens.
    for (UlvoLazyDialog* dialog : m_window->findChildren<UlvoLazyDialog*>())
        dialog->ensureForm();
    m_controller = new UlvoSourceController(nullptr, m_window);
}

void TestSourceController::cleanup()
{
    // The sources go first, while controller and window still exist; the controller follows,
    // before the window it was given. Withdrawing a source can null an entry here but does not
    // change the list itself, so the loop stays valid.
    for (const QPointer<FakeSource>& source : m_sources) {
        if (source)
            UlvoRegistry::instance()->removeSource(source->uuid());
    }
    m_sources.clear();
    delete m_controller;
    m_controller = nullptr;
    delete m_window;
    // The registry is shared by all cases. A source left in it would appear in the next case's
    // combo and selection dialog and upset the counts and flags expected there.
    QTRY_VERIFY_WITH_TIMEOUT(UlvoRegistry::instance()->sources().isEmpty(), kWait);
    // Objects released with deleteLater() are destroyed now, so none of them lives on into the
    // next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Searches the whole object tree below the window, including dialogs that are its children. The
// type must match as well as the name, though a base class such as QAbstractButton will do. The
// result is null when nothing matches, and most callers use it unchecked, so the names must agree
// with the forms.
template <typename T> T* TestSourceController::widget(const char* name) const
{
    return m_window->findChild<T*>(QLatin1String(name));
}

FakeSource* TestSourceController::addSource(const QString& name)
{
    auto* source = new FakeSource(QStringLiteral("uuid-") + name, name);
    if (!UlvoRegistry::instance()->addSource(source))
        return nullptr;
    m_sources.append(source);
    return source;
}

void TestSourceController::withdraw(const QString& name)
{
    // A failing QVERIFY returns from this helper only. The failure is recorded, but the calling
    // case goes on.
    QVERIFY(UlvoRegistry::instance()->removeSource(QStringLiteral("uuid-") + name));
}

// The action runs a modal dialog, so trigger() does not return until the dialog is closed. The
// closer therefore has to be in place beforehand, and its lambda fills the local variables while
// trigger() is still running.
QList<bool> TestSourceController::runSelection(const QStringList& check, bool done)
{
    QList<bool> shown;
    bool ran = false;
    ModalDialogCloser closer([&](QWidget* dialog) {
        ran = true;
        const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
        for (QCheckBox* box : boxes) {
            // Read before the box is changed, so the list holds the state the dialog opened with,
            // one flag for each source in the order of the boxes.
            shown.append(box->isChecked());
            // Sets each box either way: a source missing from `check` is unchecked even if it was
            // chosen before.
            box->setChecked(check.contains(box->text()));
        }
        const char* button = done ? "m_doneButton" : "m_cancelButton";
        dialog->findChild<QAbstractButton*>(QLatin1String(button))->click();
    });
    widget<QAction>("m_actionSelectSources")->trigger();
    // QVERIFY cannot be used here, as it returns without a value. The list stays empty instead,
    // and the callers' comparisons with non-empty lists fail.
    if (!ran)
        qWarning("the source selection dialog did not run");
    return shown;
}

QTextEdit* TestSourceController::propertiesField() const
{
    return widget<QTextEdit>("m_propertiesField");
}

QStringList TestSourceController::propertyLines() const
{
    const QString text = propertiesField()->toPlainText();
    // Splitting an empty string would give a list with one empty entry. Returning an empty list
    // lets the size stand for the number of properties shown.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QComboBox* TestSourceController::propertiesSourceCombo() const
{
    return widget<QComboBox>("m_sourceCombo");
}

void TestSourceController::openSourceProperties()
{
    widget<QAction>("m_actionSourceProperties")->trigger();
}

void TestSourceController::constructionWiresTheWindow()
{
    // init() built its pair before any log was captured, so both are built again under the capture
    // to see their construction messages.
    delete m_controller;
    delete m_window;
    LogCapture log;
    m_window = new UlvoMainWindow(nullptr);
    m_controller = new UlvoSourceController(nullptr, m_window);
    // Checks the sequence too: the query controller is made inside the source controller's
    // construction, and the window's signals are connected after that.
    QVERIFY(log.containsInOrder({ QStringLiteral("UlvoSourceController::UlvoSourceController"),
                                  QStringLiteral("UlvoQueryController::UlvoQueryController"),
                                  QStringLiteral("UlvoMainWindow::connectSourceSignals") }));
    // The factory answers from the event loop; until then nothing can run.
    QVERIFY(!widget<QAbstractButton>("m_query_executeButton")->isEnabled());
    QVERIFY(!widget<QAbstractButton>("m_query_extendButton")->isEnabled());
    QCOMPARE(m_controller->findChildren<UlvoBrowseController*>().size(), 1);
    QCOMPARE(m_controller->findChildren<UlvoThumbnailDownloader*>().size(), 1);
    QCOMPARE(m_controller->queryModel(), nullptr);
    // These calls have to give a result even now, when queryModel() is still null.
    QVERIFY(m_controller->playableItemsInQueryModel());
    QVERIFY(m_controller->playableItemsInBrowseModel(5));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);

    // Deleted inside the case so that the destructor messages land in this log. With the pointer
    // reset, the delete in cleanup() does nothing.
    delete m_controller;
    m_controller = nullptr;
    QVERIFY(log.contains(QStringLiteral("UlvoSourceController::~UlvoSourceController")));
    QVERIFY(log.contains(QStringLiteral("UlvoQueryController::~UlvoQueryController")));
}

void TestSourceController::selectionFlagsFollowRegistryOrder_data()
{
    QTest::addColumn<QStringList>("chosen");
    // Encodes what happens between choosing and looking again: empty for nothing, "cancel" for a
    // cancelled second dialog, or a sign and a source name, where "-" withdraws, "+" adds and "~"
    // withdraws and adds again.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<bool>>("expected");

    const QStringList xz{ QStringLiteral("X"), QStringLiteral("Z") };
    QTest::newRow("X and Z kept") << xz << QString() << QList<bool>{ true, false, true };
    QTest::newRow("cancel resets")
        << xz << QStringLiteral("cancel") << QList<bool>{ false, false, false };
    QTest::newRow("done with none checked")
        << QStringList() << QString() << QList<bool>{ false, false, false };
    // With Y gone the dialog has two boxes, X and Z, and both keep their marks.
    QTest::newRow("unchosen source withdrawn")
        << xz << QStringLiteral("-Y") << QList<bool>{ true, true };
    // The boxes left are Y and Z. Z was chosen but is expected unchecked once X, chosen before it,
    // is gone. In the next row the earlier choice X does survive the withdrawal of Z.
    QTest::newRow("first chosen withdrawn")
        << xz << QStringLiteral("-X") << QList<bool>{ false, false };
    QTest::newRow("last chosen withdrawn")
        << xz << QStringLiteral("-Z") << QList<bool>{ true, false };
    // W joins at the end of the registry, so the flags read X, Y, Z, W and the newcomer starts
    // unchecked.
    QTest::newRow("source added later")
        << xz << QStringLiteral("+W") << QList<bool>{ true, false, true, false };
    // The Y announced again is another object, at the end of the registry:
    // the entry of the old Y is never met again.
    QTest::newRow("chosen source announced again")
        << QStringList{ QStringLiteral("X"), QStringLiteral("Y") } << QStringLiteral("~Y")
        << QList<bool>{ true, false, false };
}

void TestSourceController::selectionFlagsFollowRegistryOrder()
{
    QFETCH(QStringList, chosen);
    QFETCH(QString, change);
    QFETCH(QList<bool>, expected);
    QVERIFY(addSource(QStringLiteral("X")));
    QVERIFY(addSource(QStringLiteral("Y")));
    QVERIFY(addSource(QStringLiteral("Z")));
    LogCapture log;

    // The controller is new and holds no choice yet, so the three flags start false whatever the
    // row. Pressing Done stores the choice that the later dialogs are measured against.
    QCOMPARE(runSelection(chosen, true), (QList<bool>{ false, false, false }));
    // Drops the leading sign: "-Y" gives "Y". The value has no meaning for an empty change or for
    // "cancel", and those paths do not use it.
    const QString name = change.mid(1);
    if (change == QLatin1String("cancel")) {
        // The stored choice is still shown when this dialog opens. It is the Cancel that drops it,
        // so the final dialog expects three false flags even though the same boxes were checked.
        QCOMPARE(runSelection(chosen, false), (QList<bool>{ true, false, true }));
    } else if (change.startsWith(QLatin1Char('-'))) {
        withdraw(name);
    } else if (change.startsWith(QLatin1Char('+'))) {
        QVERIFY(addSource(name));
    } else if (change.startsWith(QLatin1Char('~'))) {
        withdraw(name);
        // The new Y reuses the uuid "uuid-Y", so the old entry must be out of the registry before
        // the name is added again. The flush below also destroys the old object if its deletion is
        // only queued.
        QTRY_VERIFY_WITH_TIMEOUT(!UlvoRegistry::instance()->source(QStringLiteral("uuid-") + name),
                                 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(addSource(name));
    }

    // Used only to read the flags. Its own Cancel comes after the reading and has no bearing on
    // the result.
    QCOMPARE(runSelection(QStringList(), false), expected);
    // One run to choose and one to read the flags make two; the "cancel" row has one more in
    // between.
    QCOMPARE(log.count(QStringLiteral("UlvoSourceController::selectSources")),
             change == QLatin1String("cancel") ? 3 : 2);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestSourceController::propertyWalkAsksEachKeyInTurn_data()
{
    QTest::addColumn<QStringList>("refused");

    QTest::newRow("all answered") << QStringList();
    QTest::newRow("deviceType refused") << QStringList{ QStringLiteral("deviceType") };
    // Tests both ends of the walk: it must pass over a refusal before the first line is shown, and
    // finish properly when the last key brings no answer.
    QTest::newRow("first and last refused")
        << QStringList{ QStringLiteral("signIn"), QStringLiteral("supportQuery") };
    QTest::newRow("all refused") << kPropertyKeys;
}

void TestSourceController::propertyWalkAsksEachKeyInTurn()
{
    QFETCH(QStringList, refused);
    FakeSource* source = addSource(QStringLiteral("Alpha"));
    QVERIFY(source);
    source->setAnswers(allAnswers(QStringLiteral("Alpha")));
    for (const QString& key : refused)
        source->removeAnswer(key);
    QStringList expected;
    for (const QString& key : kPropertyKeys) {
        if (!refused.contains(key))
            expected << expectedLine(key, QStringLiteral("Alpha"));
    }
    LogCapture log;

    openSourceProperties();
    QCOMPARE(propertiesSourceCombo()->count(), 1);
    QCOMPARE(propertiesSourceCombo()->currentText(), QStringLiteral("Alpha"));
    // One request outstanding at a time: the next key waits for the answer,
    // while refused keys are passed over at once.
    if (!expected.isEmpty()) {
        // Takes the key from the first expected line and finds its place. With "signIn" refused,
        // the first line is for "signedIn" at index 1, so two calls are expected at once: the
        // refused one and the one now waiting.
        const int firstAnswered = kPropertyKeys.indexOf(
            expected.first().section(QLatin1Char(':'), 0, 0));
        QCOMPARE(source->calls().size(), firstAnswered + 1);
        QVERIFY(propertyLines().isEmpty());
    }

    // When all keys are refused the expected list is empty and this passes immediately. The check
    // of the calls below then shows that the whole walk ran before trigger() returned.
    QTRY_COMPARE_WITH_TIMEOUT(propertyLines(), expected, kWait);
    QStringList asked;
    for (const QString& key : kPropertyKeys)
        asked << QStringLiteral("requestSourceProperty(%1)").arg(key);
    QCOMPARE(source->calls(), asked);
    // One step for each of the 14 keys, refused or not, and no further step after the last.
    QCOMPARE(log.count(QStringLiteral("UlvoSourceController::getNextSourceProperty")),
             kPropertyKeys.size());
    QVERIFY(log.contains(QStringLiteral("UlvoSourceController::showSourceProperties")));
    QVERIFY(log.contains(QStringLiteral("UlvoSourceController::invokeGetProperties")));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestSourceController::pickingAnotherSourceRestartsTheWalk()
{
    FakeSource* alpha = addSource(QStringLiteral("Alpha"));
    FakeSource* beta = addSource(QStringLiteral("Beta"));
    QVERIFY(alpha && beta);
    alpha->setAnswers(allAnswers(QStringLiteral("Alpha")));
    beta->setAnswers(allAnswers(QStringLiteral("Beta")));

    openSourceProperties();
    // Waits for the whole first walk. A request for Alpha still outstanding when Beta is picked
    // would blur the exact call counts checked below.
    QTRY_COMPARE_WITH_TIMEOUT(propertyLines().size(), kPropertyKeys.size(), kWait);
    QVERIFY(beta->calls().isEmpty());

    propertiesSourceCombo()->setCurrentIndex(1);
    QStringList expected;
    for (const QString& key : kPropertyKeys)
        expected << expectedLine(key, QStringLiteral("Beta"));
    QTRY_COMPARE_WITH_TIMEOUT(propertyLines(), expected, kWait);
    QCOMPARE(beta->calls().size(), kPropertyKeys.size());
    // Alpha still stands at 14 calls, so the walk over Beta asked nothing of the source shown
    // before.
    QCOMPARE(alpha->calls().size(), kPropertyKeys.size());

    // Opening again refills the combo and walks the first source anew.
    openSourceProperties();
    QCOMPARE(propertiesSourceCombo()->currentText(), QStringLiteral("Alpha"));
    // 14 calls from the first walk and 14 from this one make 28. The fake keeps adding to its
    // record because it is not cleared in between.
    QTRY_COMPARE_WITH_TIMEOUT(alpha->calls().size(), 2 * kPropertyKeys.size(), kWait);
}

void TestSourceController::withdrawnSourceMidWalkIsNotTouched_data()
{
    QTest::addColumn<bool>("answerOnItsWay");
    // Serves twice: as the exact requests made before the withdrawal, and through its size as the
    // number of lines shown in the end, since each of these requests is answered.
    QTest::addColumn<QStringList>("asked");

    // Withdrawn while the first answer is being shown: nothing more is asked.
    QTest::newRow("withdrawn as an answer is shown")
        << false << QStringList{ QStringLiteral("requestSourceProperty(signIn)") };
    // Withdrawn after the second request was accepted: that answer still
    // arrives and is shown, and the walk ends there.
    QTest::newRow("withdrawn while an answer is on its way")
        << true
        << QStringList{ QStringLiteral("requestSourceProperty(signIn)"),
                        QStringLiteral("requestSourceProperty(signedIn)") };
}

void TestSourceController::withdrawnSourceMidWalkIsNotTouched()
{
    QFETCH(bool, answerOnItsWay);
    QFETCH(QStringList, asked);
    FakeSource* source = addSource(QStringLiteral("Alpha"));
    QVERIFY(source);
    source->setAnswers(allAnswers(QStringLiteral("Alpha")));
    QPointer<FakeSource> guard(source);
    QStringList askedBeforeWithdrawal;
    bool withdrawn = false;
    // The connection type picks the moment of withdrawal. A direct call runs inside the text
    // change, before the controller asks for the next key. A queued call runs from the event loop,
    // when the second request has already been accepted.
    connect(
        propertiesField(), &QTextEdit::textChanged, this,
        [&] {
            // An empty field means the text was merely cleared, which is not yet an answer. The
            // flag limits the withdrawal to the first answer, as later lines change the text
            // again.
            if (withdrawn || propertyLines().isEmpty())
                return;
            withdrawn = true;
            // Copied before the removal, because the source is destroyed as a result and its
            // record can't be read afterwards.
            askedBeforeWithdrawal = source->calls();
            UlvoRegistry::instance()->removeSource(source->uuid());
        },
        answerOnItsWay ? Qt::QueuedConnection : Qt::DirectConnection);
    LogCapture log;

    openSourceProperties();
    // Waits until the object itself is destroyed, so that any step of the walk that came later
    // would find it gone.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(propertyLines().size(), asked.size(), kWait);
    // Gives events still queued a chance to add a line before the final count is compared.
    QCoreApplication::processEvents();

    QCOMPARE(askedBeforeWithdrawal, asked);
    QCOMPARE(propertyLines().size(), asked.size());
    QCOMPARE(log.count(QStringLiteral("UlvoSourceController::getNextSourceProperty")),
             asked.size());

    // Sign-in for the gone source finds nothing to call.
    widget<QAbstractButton>("m_signInButton")->click();
    QVERIFY(log.contains(QStringLiteral("void UlvoSourceController::invokeSignIn()")));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestSourceController::propertiesDialogWithNoSources()
{
    LogCapture log;
    openSourceProperties();
    QCOMPARE(propertiesSourceCombo()->count(), 0);
    QVERIFY(propertyLines().isEmpty());
    // With an empty combo there is no source to walk, so not even the first step is taken.
    QVERIFY(!log.contains(QStringLiteral("UlvoSourceController::getNextSourceProperty")));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestSourceController::signInAndOutUseTheSignInKey_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("call");

    // Both buttons write the same key; only the boolean differs.
    QTest::newRow("sign in") << QStringLiteral("m_signInButton")
                             << QStringLiteral("void UlvoSourceController::invokeSignIn()")
                             << QStringLiteral("setSourceProperty(signIn,true)");
    QTest::newRow("sign out") << QStringLiteral("m_signOutButton")
                              << QStringLiteral("void UlvoSourceController::invokeSignOut()")
                              << QStringLiteral("setSourceProperty(signIn,false)");
}

void TestSourceController::signInAndOutUseTheSignInKey()
{
    QFETCH(QString, button);
    QFETCH(QString, logLine);
    QFETCH(QString, call);
    FakeSource* alpha = addSource(QStringLiteral("Alpha"));
    FakeSource* beta = addSource(QStringLiteral("Beta"));
    QVERIFY(alpha && beta);
    LogCapture log;

    // Opened twice: the dialog's connections exist once.
    openSourceProperties();
    openSourceProperties();
    propertiesSourceCombo()->setCurrentIndex(1);
    // Opening the dialog and picking Beta start property walks that fill both records. Clearing
    // them leaves only what the button causes.
    alpha->clearCalls();
    beta->clearCalls();

    m_window->findChild<QAbstractButton*>(button)->click();
    QCOMPARE(beta->calls(), QStringList{ call });
    QVERIFY(alpha->calls().isEmpty());
    // A second set of connections made by the second opening would run the handler twice for one
    // click.
    QCOMPARE(log.count(logLine), 1);
    // Nothing is re-read afterwards.
    QCoreApplication::processEvents();
    QCOMPARE(beta->calls(), QStringList{ call });
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestSourceController::signInAfterWithdrawalDoesNothing()
{
    FakeSource* alpha = addSource(QStringLiteral("Alpha"));
    QVERIFY(alpha);
    openSourceProperties();
    withdraw(QStringLiteral("Alpha"));
    QPointer<FakeSource> guard(alpha);
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWait);
    LogCapture log;
    // Sign-in without a source is tested at the end of withdrawnSourceMidWalkIsNotTouched(); this
    // covers sign-out. The log line shows that the handler did run, although the source it was
    // opened for is gone.
    widget<QAbstractButton>("m_signOutButton")->click();
    QVERIFY(log.contains(QStringLiteral("void UlvoSourceController::invokeSignOut()")));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

// The dialog's choices: what each runs, or (Free text search) the message.
void TestSourceController::searchRunsTheChosenSearch_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("queryType"); // -1: no query made

    QTest::newRow("album") << 0 << true << int(UlvoTrackerModel::AlbumsWithTitle);
    QTest::newRow("artist") << 1 << true << int(UlvoTrackerModel::ArtistsWithName);
    QTest::newRow("file name") << 2 << true << int(UlvoTrackerModel::MediaWithFileName);
    QTest::newRow("music piece") << 3 << true << int(UlvoTrackerModel::SongsWithTitle);
    QTest::newRow("video") << 4 << true << int(UlvoTrackerModel::VideosWithName);
    QTest::newRow("free text search") << 5 << true << -1;
    // Item 3 would make a song query if accepted, so the missing query can only come from the
    // Cancel.
    QTest::newRow("cancel") << 3 << false << -1;
}

void TestSourceController::searchRunsTheChosenSearch()
{
    QFETCH(int, item);
    QFETCH(bool, accept);
    QFETCH(int, queryType);
    // Put into the view first so that an untouched view can be told from a changed one. The model
    // lives on the stack and has to outlast the checks that compare its address.
    QStandardItemModel shown(2, 2);
    m_window->showQueryResults(&shown);
    ModalDialogCloser closer([&](QWidget* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("m_searchChoiseCombo"))->setCurrentIndex(item);
        dialog->findChild<QLineEdit*>(QStringLiteral("m_searchTermEdit"))->setText("Ab");
        const char* button = accept ? "m_executeButton" : "m_cancelButton";
        dialog->findChild<QAbstractButton*>(QLatin1String(button))->click();
    });
    LogCapture log;

    widget<QAction>("m_actionSearch")->trigger();

    QCOMPARE(closer.closedCount(), 1);
    QCOMPARE(log.contains(QStringLiteral("UlvoMainWindow::getSearchConditions")), accept);
    // Free text search also passes through search(), so the log line appears for it as well,
    // though it ends in a message and leaves the view's model alone.
    QCOMPARE(log.contains(QStringLiteral("UlvoQueryController::search")), accept);
    auto* view = widget<QListView>("m_query_resultsView");
    const auto* result = qobject_cast<UlvoTrackerModel*>(view->model());
    if (queryType < 0) {
        QCOMPARE(view->model(), &shown);
    } else {
        QVERIFY(result);
        QCOMPARE(int(result->queryType()), queryType);
        // The query has only just been started, so the execute button now offers to cancel it.
        QCOMPARE(widget<QAbstractButton>("m_query_executeButton")->text(),
                 QStringLiteral("Cancel"));
    }
    const QString error = widget<QLabel>("m_query_errorLabel")->text();
    QCOMPARE(error.contains(QLatin1String("YouTube")), item == 5 && accept);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

namespace {

// Builds one row of a browse level. A container gets an empty string where a playable item gets a
// file URL. The id is what a later request for details names, as in "requestItemDetails(song:1)".
UlvoBrowseLevel::Item item(const char* id, const char* text, bool container)
{
    return { QLatin1String(id), QLatin1String(text),
             container ? QString() : QStringLiteral("file:///music/a.ogg"), 185, container };
}

} // namespace

QStringList TestSourceController::browseTexts() const
{
    QStringList texts;
    const QAbstractItemModel* model = widget<QListView>("m_browse_resultsView")->model();
    // The view has no model after a clear; the test in the loop condition then gives an empty
    // list. Column 1 holds the visible text.
    for (int row = 0; model && row < model->rowCount(); ++row)
        texts << model->index(row, 1).data().toString();
    return texts;
}

FakeSource* TestSourceController::browseToSongs(bool holdLevels)
{
    FakeSource* source = addSource(QStringLiteral("Alpha"));
    // Callers address these rows by number: 0 is "..", 1 is "Music", 2 is "Song A" and 3 is "Song
    // B". "Music" gets no details, which makes it the case of a source that tells nothing.
    source->setLevel(QString(),
                     { UlvoBrowseLevel::parentItem(), item("music", "Music", true),
                       item("song:1", "Song A", false), item("song:2", "Song B", false) });
    source->setDetails(QStringLiteral("song:1"),
                       { { "title", "Song A" },
                         { "artist", "Ada" },
                         { "duration", 185 },
                         { "thumbnail", m_server.url(QStringLiteral("/a.png")) } });
    source->setDetails(QStringLiteral("song:2"), { { "title", "Song B" } });
    // Must be set before the clicks below. With levels held, the browse does not finish and the
    // button stays at "Cancel".
    source->setHoldLevels(holdLevels);
    m_server.serve(QStringLiteral("/a.png"), MediaFixtures::png(QSize(16, 16), Qt::blue),
                   "image/png");
    auto* browse = widget<QAbstractButton>("m_browse_executeButton");
    auto* view = widget<QListView>("m_browse_resultsView");
    // The first click lists the sources, as the view is still empty. Row 0 is then Alpha, and the
    // second click opens its top level.
    browse->click();
    view->setCurrentIndex(view->model()->index(0, 1));
    browse->click();
    return source;
}

void TestSourceController::browseWithEmptyView()
{
    QVERIFY(addSource(QStringLiteral("Alpha")));
    QVERIFY(addSource(QStringLiteral("Beta")));
    auto* browse = widget<QAbstractButton>("m_browse_executeButton");
    auto* clear = widget<QAbstractButton>("m_browse_clearButton");
    QList<bool> enabledWhileShowing;
    // Samples both buttons at the moment the results are handed over. The two values expected
    // below also show that the signal came just once, since a second one would append two more.
    connect(m_window, &UlvoMainWindow::browseResultsAvailable, this,
            [&] { enabledWhileShowing << browse->isEnabled() << clear->isEnabled(); });
    LogCapture log;

    browse->click();

    QCOMPARE(enabledWhileShowing, (QList<bool>{ false, false }));
    QVERIFY(browse->isEnabled());
    QVERIFY(clear->isEnabled());
    QCOMPARE(browseTexts(), (QStringList{ "Alpha", "Beta" }));
    QCOMPARE(widget<QLabel>("m_browse_resultsLabel")->text(), QStringLiteral("2 results"));
    QVERIFY(log.contains(QStringLiteral("void UlvoSourceController::executeBrowse()")));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestSourceController::browseWithRowsShown()
{
    FakeSource* alpha = addSource(QStringLiteral("Alpha"));
    alpha->setLevel(QString(), { UlvoBrowseLevel::parentItem(), item("song:1", "One", false) });
    auto* view = widget<QListView>("m_browse_resultsView");
    auto* browse = widget<QAbstractButton>("m_browse_executeButton");
    browse->click();
    QAbstractItemModel* sources = view->model();
    LogCapture log;

    // Rows shown and none selected: nothing happens at all.
    browse->click();
    QCOMPARE(view->model(), sources);
    QVERIFY(alpha->calls().isEmpty());

    // A source selected: its top level.
    view->setCurrentIndex(sources->index(0, 1));
    browse->click();
    QCOMPARE(browseTexts(), (QStringList{ "..", "One" }));
    QCOMPARE(widget<QLabel>("m_browse_resultsLabel")->text(), QStringLiteral("2 results"));
    QCOMPARE(alpha->calls(), QStringList{ "browse()" });
    // The capture began after the first click, so the two counted are the click without a
    // selection, which reached the handler but changed nothing, and the one that opened Alpha.
    QCOMPARE(log.count(QStringLiteral("void UlvoSourceController::executeBrowse()")), 2);
    // The rows are there at once, but the browse is finished only from the event loop, so the
    // button's text has to be waited for.
    QTRY_COMPARE_WITH_TIMEOUT(browse->text(), QStringLiteral("Browse"), kWait);
}

void TestSourceController::browseWhileOngoingOnlyCancels()
{
    FakeSource* alpha = browseToSongs(true);
    auto* browse = widget<QAbstractButton>("m_browse_executeButton");
    QCOMPARE(browse->text(), QStringLiteral("Cancel"));
    QAbstractItemModel* level = widget<QListView>("m_browse_resultsView")->model();
    LogCapture log;

    browse->click();
    QCOMPARE(log.count(QStringLiteral("UlvoBrowseController::cancelOngoingBrowse")), 1);
    QVERIFY(alpha->lastLevel()->wasCancelled());
    // Cancelling stops the browse but leaves the rows found so far in the view.
    QCOMPARE(widget<QListView>("m_browse_resultsView")->model(), level);
    QCOMPARE(browse->text(), QStringLiteral("Browse"));

    // Clear cancels a browse that runs, and empties the tab.
    auto* view = widget<QListView>("m_browse_resultsView");
    // Row 1 is the container "Music". Levels are still held, so opening it gives another running
    // browse for the Clear button to cancel.
    view->setCurrentIndex(level->index(1, 1));
    browse->click();
    QCOMPARE(browse->text(), QStringLiteral("Cancel"));
    widget<QAbstractButton>("m_browse_clearButton")->click();
    // The log covers both cancellations: one by the browse button and one by Clear.
    QCOMPARE(log.count(QStringLiteral("UlvoBrowseController::cancelOngoingBrowse")), 2);
    QCOMPARE(widget<QListView>("m_browse_resultsView")->model(), nullptr);
    QCOMPARE(browse->text(), QStringLiteral("Browse"));
}

void TestSourceController::clearEmptiesTheBrowseTab()
{
    browseToSongs();
    // The text and the picture label are filled by hand, so that there is something to clear
    // without activating an item first.
    widget<QTextEdit>("m_browse_metadataField")->setPlainText(QStringLiteral("title: x"));
    widget<QLabel>("m_browse_pictureField")->setText(QStringLiteral("picture"));
    // Clearing during a browse would cancel it and write the log line that must be absent below,
    // so the browse has to end first.
    QTRY_COMPARE_WITH_TIMEOUT(widget<QAbstractButton>("m_browse_executeButton")->text(),
                              QStringLiteral("Browse"), kWait);
    LogCapture log;

    widget<QAbstractButton>("m_browse_clearButton")->click();

    QCOMPARE(widget<QListView>("m_browse_resultsView")->model(), nullptr);
    QCOMPARE(widget<QLabel>("m_browse_resultsLabel")->text(), QStringLiteral("0 results"));
    QVERIFY(widget<QTextEdit>("m_browse_metadataField")->toPlainText().isEmpty());
    QVERIFY(widget<QLabel>("m_browse_pictureField")->text().isEmpty());
    QVERIFY(log.containsInOrder({ QStringLiteral("void UlvoSourceController::clearBrowseResults()"),
                                  QStringLiteral("void UlvoBrowseController::clearBrowseResults()"),
                                  QStringLiteral("UlvoMainWindow::clearBrowseResults") }));
    QVERIFY(!log.contains(QStringLiteral("UlvoBrowseController::cancelOngoingBrowse")));
    // The next browse starts from the sources again.
    widget<QAbstractButton>("m_browse_executeButton")->click();
    QCOMPARE(browseTexts(), QStringList{ "Alpha" });
}

void TestSourceController::activationShowsWhatTheSourceTells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("picture");

    // The duration of 185 set in browseToSongs() is shown as minutes and seconds: 185 is 3 times
    // 60 plus 5, hence "3:05".
    QTest::newRow("details with a picture")
        << 2 << "title: Song A\nartist: Ada\nduration: 3:05" << true;
    QTest::newRow("details without a picture") << 3 << "title: Song B" << false;
    // Without details from the source, the title of the row itself is all there is to show.
    QTest::newRow("a source that tells nothing") << 1 << "title: Music" << false;
}

void TestSourceController::activationShowsWhatTheSourceTells()
{
    QFETCH(int, row);
    QFETCH(QString, lines);
    QFETCH(bool, picture);
    browseToSongs();
    auto* view = widget<QListView>("m_browse_resultsView");
    auto* metadata = widget<QTextEdit>("m_browse_metadataField");
    auto* field = widget<QLabel>("m_browse_pictureField");
    // Makes sure that the old text is replaced, not added to.
    metadata->setPlainText(QStringLiteral("stale"));
    LogCapture log;

    // Emits the view's signal directly, which reaches the connected slots without needing a
    // visible row or a mouse event.
    emit view->clicked(view->model()->index(row, 1));

    QTRY_COMPARE_WITH_TIMEOUT(metadata->toPlainText(), lines, kWait);
    if (picture) {
        QTRY_VERIFY_WITH_TIMEOUT(!field->pixmap(Qt::ReturnByValue).isNull(), kWait);
        QVERIFY(log.contains(QStringLiteral("LOADING SUCCESS WAS true")));
    } else {
        // An item without a thumbnail still ends in a definite state: the label shows this text in
        // place of a picture.
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("error showing thumbnail"), kWait);
    }
    QVERIFY(!log.contains(QStringLiteral("browseResultItemActivated loop")));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

// Until the picture of an item is shown, a click on another waits for the
// next activation; the picture shown, clicks work again.
void TestSourceController::activationsWaitForThePicture()
{
    FakeSource* alpha = browseToSongs();
    // Holds back the answer to the first click, so the second click surely arrives while the first
    // item is still in progress.
    alpha->setHoldDetails(true);
    auto* view = widget<QListView>("m_browse_resultsView");
    auto* metadata = widget<QTextEdit>("m_browse_metadataField");
    const int requestsBefore = m_server.requests();
    // Removes the browse() call recorded by the helper, leaving only requests for details.
    alpha->clearCalls();

    emit view->clicked(view->model()->index(2, 1));
    emit view->clicked(view->model()->index(3, 1));
    QCOMPARE(alpha->calls(), QStringList{ "requestItemDetails(song:1)" });
    alpha->answerHeldDetails();
    QTRY_VERIFY_WITH_TIMEOUT(
        !widget<QLabel>("m_browse_pictureField")->pixmap(Qt::ReturnByValue).isNull(), kWait);
    // One fetch for Song A and none for the ignored click.
    QCOMPARE(m_server.requests(), requestsBefore + 1);
    QVERIFY(metadata->toPlainText().startsWith(QLatin1String("title: Song A")));

    alpha->setHoldDetails(false);
    // The same row that was ignored above now gets its request. The record was not cleared, so the
    // final list holds both songs in order.
    emit view->clicked(view->model()->index(3, 1));
    QTRY_COMPARE_WITH_TIMEOUT(metadata->toPlainText(), QStringLiteral("title: Song B"), kWait);
    QCOMPARE(alpha->calls(),
             (QStringList{ "requestItemDetails(song:1)", "requestItemDetails(song:2)" }));
}

void TestSourceController::thumbnailReachesThePictureField_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("picture");

    QTest::newRow("good bytes") << 200 << MediaFixtures::png(QSize(16, 16), Qt::blue) << true;
    // The status is fine and the body starts like an image, but it can't be decoded. The failure
    // thus comes from the content, not from the transfer.
    QTest::newRow("bad bytes") << 200 << QByteArray("GIF89a but not really") << false;
    QTest::newRow("http error") << 404 << QByteArray("<html>not here</html>") << false;
}

void TestSourceController::thumbnailReachesThePictureField()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, picture);
    // Gives each row its own path, without spaces: "good bytes" becomes "/thumb-good-bytes".
    const QString path = QStringLiteral("/thumb-%1")
                             .arg(QTest::currentDataTag())
                             .replace(QLatin1Char(' '), QLatin1Char('-'));
    m_server.answerStatus(path, status, body);
    auto* downloader = m_controller->findChild<UlvoThumbnailDownloader*>();
    QVERIFY(downloader);
    auto* field = widget<QLabel>("m_browse_pictureField");
    LogCapture log;

    // Calls the downloader without browsing, so the case covers just the way from a finished
    // download to the picture field.
    downloader->download(m_server.url(path).toString());

    // The message is matched without its value, so the wait ends on success and on failure alike.
    // The next line tells the two apart.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("LOADING SUCCESS WAS")), 10000);
    QCOMPARE(log.contains(QStringLiteral("LOADING SUCCESS WAS true")), picture);
    if (picture) {
        const QPixmap shown = field->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        // The picture is served as 16 by 16 pixels but expected at the size of the label.
        QCOMPARE(shown.size(), field->size());
    } else {
        QCOMPARE(field->text(), QStringLiteral("error showing thumbnail"));
    }
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

// The Q_OBJECT class is defined in a source file, not a header, so the moc output has to be
// included below for its meta-object code to be compiled.
ULVO_TEST_MAIN(TestSourceController)
#include "tst_gui_content_source_controller.moc"
