// URI list files far beyond what a tester writes by hand: a million lines,
// and one line of a megabyte. The window still builds, "Play uri..." opens
// its dialog, the combo shows the entries, and the chosen line reaches the
// renderer controller whole. And files that are no lists at all, which are
// refused with a log line: the window comes up with an empty combo.

#include "ProgramLaunch.h"
#include "SpecialFiles.h"
#include "TestEnvironment.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoPlayUriDialog.h"
#include "UlvoUriListFile.h"
#include "UlvoUriListModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const int WaitMs = 60000;

QByteArray millionLines()
{
    QByteArray text;
    text.reserve(24 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        text += "file:///m/" + QByteArray::number(i) + ".ogg\n";
    return text;
}

QByteArray megabyteLine()
{
    return "http://127.0.0.1/" + QByteArray(1024 * 1024, 'a') + "\nfile:///short.ogg\n";
}

} // namespace

class TestFaultUriList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hugeListStillOpens_data();
    void hugeListStillOpens();
    void listThatIsNoListIsRefused_data();
    void listThatIsNoListIsRefused();

private:
    UlvoMainWindow* startProgram(std::unique_ptr<UlvoGUIMain>* hub);

    QTemporaryDir m_home;
};

void TestFaultUriList::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Before anything asks for the list file's path, which is fixed then.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    QCOMPARE(UlvoPlayUriDialog::uriListFileName(),
             m_home.filePath(QStringLiteral("qulvo-gui-uris.txt")));
}

void TestFaultUriList::hugeListStillOpens_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pick");

    QTest::newRow("a million lines") << millionLines() << 1000000 << 2500;
    QTest::newRow("one line of a megabyte") << megabyteLine() << 2 << 0;
}

void TestFaultUriList::hugeListStillOpens()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, lines);
    QFETCH(int, pick);
    const QList<QByteArray> written = contents.split('\n');
    const QString picked = QString::fromUtf8(written.at(pick));
    {
        QFile file(UlvoPlayUriDialog::uriListFileName());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(contents), qint64(contents.size()));
    }

    std::unique_ptr<UlvoGUIMain> hub;
    QPointer<UlvoMainWindow> window = startProgram(&hub);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy played(window.data(), SIGNAL(playUri(QUrl, QString)));
    window->findChild<QAction*>(QStringLiteral("m_actionPlayUri"))->trigger();
    auto* dialog = window->findChild<UlvoPlayUriDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), WaitMs);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("m_selectUriComboBox"));
    auto* model = qobject_cast<UlvoUriListModel*>(combo->model());
    QVERIFY(model);
    QCOMPARE(model->lineCount(), lines);
    QCOMPARE(combo->currentData(UlvoUriListModel::UriRole).toString(),
             QString::fromUtf8(written.first()));

    // The list opens and scrolls on to the picked line; painting it all the
    // while is what would freeze the window.
    combo->showPopup();
    QAbstractItemView* popup = combo->view();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), WaitMs);
    for (int guard = 0; combo->count() <= pick && guard < 100; ++guard) {
        popup->scrollToBottom();
        QTest::qWait(1);
    }
    QVERIFY2(combo->count() > pick, qPrintable(QString::number(combo->count())));
    QVERIFY(!popup->grab().isNull());
    combo->hidePopup();
    combo->setCurrentIndex(pick);
    QCOMPARE(combo->currentData(UlvoUriListModel::UriRole).toString(), picked);

    // The whole line goes to the list, is picked and played.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("m_enterUriButton")),
                      Qt::LeftButton);
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("m_playlistView"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), picked);
    QVERIFY(!dialog->grab().isNull());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("m_playButton")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(played.count(), 1, WaitMs);
    QCOMPARE(played.first().at(0).toUrl().toString(QUrl::FullyEncoded), picked);
    QVERIFY(!dialog->isVisible());

    // The window still answers: the dialog opens again, with the combo as it was.
    window->findChild<QAction*>(QStringLiteral("m_actionPlayUri"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), WaitMs);
    QCOMPARE(list->count(), 0);
    QCOMPARE(model->lineCount(), lines);
    dialog->reject();
    // As at the program's end: the window goes first, then the hub.
    delete window;
    hub.reset();
}

// The dialog, and so the read, is made with the window, which the hub builds
// and wires to its controllers.
UlvoMainWindow* TestFaultUriList::startProgram(std::unique_ptr<UlvoGUIMain>* hub)
{
    QPointer<UlvoMainWindow> window;
    hub->reset(ProgramLaunch::start(nullptr, &window));
    return window;
}

void TestFaultUriList::listThatIsNoListIsRefused_data()
{
    SpecialFiles::addRows(); // and -1 for too many lines
    QTest::newRow("more lines than the most read") << -1;
}

// The window comes up (the program neither waits for a writer nor runs out
// of memory at start) and the combo is empty. (The hub's logging takes over
// Qt's messages: the play-URI dialog's suite checks the log line.)
void TestFaultUriList::listThatIsNoListIsRefused()
{
    QFETCH(int, kind);
    const QString path = UlvoPlayUriDialog::uriListFileName();
    QString error;
    if (kind >= 0) {
        QVERIFY2(SpecialFiles::make(SpecialFiles::Kind(kind), path, &error), qPrintable(error));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(UlvoUriListFile::MaximumLines + 1, '\n'));
    }
    QVERIFY(PeakMemory::reset());
    const qint64 before = PeakMemory::currentMegabytes();

    std::unique_ptr<UlvoGUIMain> hub;
    QPointer<UlvoMainWindow> window = startProgram(&hub);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const qint64 grown = PeakMemory::peakMegabytes() - before;
    window->findChild<QAction*>(QStringLiteral("m_actionPlayUri"))->trigger();
    auto* dialog = window->findChild<UlvoPlayUriDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), WaitMs);
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("m_selectUriComboBox"));
    QCOMPARE(qobject_cast<UlvoUriListModel*>(combo->model())->lineCount(), 0);
    QVERIFY2(grown < 200, qPrintable(QStringLiteral("%1 MB more").arg(grown)));
    dialog->reject();
    delete window;
    hub.reset();
    QVERIFY(QFile::remove(path));
}

ULVO_TEST_MAIN(TestFaultUriList)
#include "tst_faults_uri_list.moc"
