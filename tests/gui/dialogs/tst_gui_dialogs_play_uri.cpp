#include "LogCapture.h"
#include "SpecialFiles.h"
#include "TestEnvironment.h"
#include "UlvoPlayUriDialog.h"
#include "UlvoUriListFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList comboEntries(const UlvoPlayUriDialog& dialog)
{
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("m_selectUriComboBox"));
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

QStringList listEntries(const UlvoPlayUriDialog& dialog)
{
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("m_playlistView"));
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// The home folder is a temporary one for the whole run, set before the first
// dialog fixes the URI list file's path.
class TestPlayUriDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void readsHomeUriFileAtConstruction();
    void loadFile_data();
    void loadFile();
    void loadFileAppendsAndMissingFileKeepsEntries();
    void hugeFilesLoadWhole_data();
    void hugeFilesLoadWhole();
    void listThatIsNoListIsRefused_data();
    void listThatIsNoListIsRefused();

    void addUriButtonSkipsEmptyAndRepeats();
    void playWithoutClickedEntryStaysOpen();
    void playAcceptsLastClickedEntryAcrossReopening();
    void logLineHidesPassword();
    void cancelRejectsAndCheckMarkStays();

private:
    QString writeFixture(const QByteArray& bytes);
    void clickEntry(UlvoPlayUriDialog& dialog, int row);

    QTemporaryDir m_home;
    int m_fixtures = 0;
};

void TestPlayUriDialog::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    writeFile(m_home.filePath(QStringLiteral("qulvo-gui-uris.txt")),
              "file:///home/u/Musiikki/\xc3\x84\xc3\xa4net.ogg\nhttp://127.0.0.1/list.pls\n");
}

QString TestPlayUriDialog::writeFixture(const QByteArray& bytes)
{
    const QString path = m_home.filePath(QStringLiteral("fixture-%1.txt").arg(++m_fixtures));
    writeFile(path, bytes);
    return path;
}

void TestPlayUriDialog::clickEntry(UlvoPlayUriDialog& dialog, int row)
{
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("m_playlistView"));
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void TestPlayUriDialog::readsHomeUriFileAtConstruction()
{
    LogCapture log;
    QCOMPARE(UlvoPlayUriDialog::uriListFileName(),
             m_home.path() + QStringLiteral("/qulvo-gui-uris.txt"));
    UlvoPlayUriDialog dialog(nullptr);
    dialog.ensureForm();
    QCOMPARE(comboEntries(dialog),
             QStringList({ QString::fromUtf8("file:///home/u/Musiikki/Äänet.ogg"),
                           QStringLiteral("http://127.0.0.1/list.pls") }));
    QVERIFY(log.containsInOrder(
        { QStringLiteral("UlvoPlayUriDialog::UlvoPlayUriDialog"),
          QStringLiteral("bool UlvoPlayUriDialog::loadFile(const QString&)") }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestPlayUriDialog::loadFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("empty line kept, last line without newline")
        << QByteArray("a\n\nb") << QStringList({ "a", "", "b" });
    QTest::newRow("CRLF endings") << QByteArray("a\r\nb\r\n") << QStringList({ "a", "b" });
    QTest::newRow("ASCII URIs as written")
        << QByteArray("file:///tmp/a%20b.ogg\n http://127.0.0.1/x.pls \n")
        << QStringList({ "file:///tmp/a%20b.ogg", " http://127.0.0.1/x.pls " });
    QTest::newRow("UTF-8 file name")
        << QByteArray("file:///home/u/Musiikki/\xc3\x84\xc3\xa4net.ogg\n")
        << QStringList({ QString::fromUtf8("file:///home/u/Musiikki/Äänet.ogg") });
    QTest::newRow("UTF-8 byte order mark dropped") << QByteArray("\xef\xbb\xbf"
                                                                 "a\n")
                                                   << QStringList({ "a" });
    QTest::newRow("invalid UTF-8 replaced, line kept")
        << QByteArray("a\xff"
                      "b\nc\n")
        << QStringList({ QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + "b", "c" });
    QTest::newRow("markup stays text") << QByteArray("<b>x</b>\n") << QStringList({ "<b>x</b>" });
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("one empty line") << QByteArray("\n") << QStringList({ "" });
}

void TestPlayUriDialog::loadFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    UlvoPlayUriDialog dialog(nullptr);
    dialog.ensureForm();
    dialog.findChild<QComboBox*>(QStringLiteral("m_selectUriComboBox"))->clear();

    QVERIFY(dialog.loadFile(writeFixture(bytes)));
    QCOMPARE(comboEntries(dialog), entries);
}

void TestPlayUriDialog::loadFileAppendsAndMissingFileKeepsEntries()
{
    UlvoPlayUriDialog dialog(nullptr);
    dialog.ensureForm();
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("m_selectUriComboBox"));
    const QStringList fromHome = comboEntries(dialog);
    QCOMPARE(fromHome.size(), 2);

    QVERIFY(dialog.loadFile(writeFixture("extra\n")));
    QCOMPARE(comboEntries(dialog), fromHome + QStringList({ "extra" }));

    QVERIFY(!dialog.loadFile(m_home.filePath(QStringLiteral("no-such-file.txt"))));
    QCOMPARE(comboEntries(dialog), fromHome + QStringList({ "extra" }));
    QCOMPARE(combo->maximumSize(), QSize(700, 30));

    dialog.loadUriFile();
    QCOMPARE(comboEntries(dialog), fromHome);
}

void TestPlayUriDialog::hugeFilesLoadWhole_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineLength");

    QTest::newRow("a million short lines") << 1000000 << 20;
    QTest::newRow("one line of a megabyte") << 1 << 1024 * 1024;
}

// Every line is kept and reachable; the dialog shows, repaints and opens its
// list without measuring a million rows or shaping a megabyte of text.
void TestPlayUriDialog::hugeFilesLoadWhole()
{
    QFETCH(int, lines);
    QFETCH(int, lineLength);
    QByteArray bytes;
    bytes.reserve(lines * (lineLength + 1));
    const QByteArray line = QByteArray("file:///m/") + QByteArray(lineLength - 10, 'x') + '\n';
    for (int i = 0; i < lines; ++i)
        bytes += line;
    const QString path = writeFixture(bytes);
    bytes.clear();

    UlvoPlayUriDialog dialog(nullptr);
    dialog.ensureForm();
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("m_selectUriComboBox"));
    combo->clear();
    QVERIFY(dialog.loadFile(path));
    QCOMPARE(combo->count(), qMin(lines, 1000));
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(combo->currentText().size() <= 2049);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.grab();
    combo->showPopup();
    combo->view()->scrollToBottom();
    if (lines > 1000)
        QTRY_VERIFY_WITH_TIMEOUT(combo->count() > 1000, 10000);
    combo->hidePopup();

    click(dialog.findChild<QPushButton*>(QStringLiteral("m_enterUriButton")));
    QCOMPARE(listEntries(dialog).size(), 1);
    QCOMPARE(listEntries(dialog).first().size(), lineLength);
    dialog.grab();

    QAbstractItemModel* model = combo->model();
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    QCOMPARE(combo->count(), lines);
    QCOMPARE(combo->itemData(lines - 1, Qt::UserRole).toString().size(), lineLength);
}

void TestPlayUriDialog::listThatIsNoListIsRefused_data()
{
    SpecialFiles::addRows(); // and -1 for too many lines
    QTest::newRow("more lines than the most read") << -1;
}

// Read as if it were a list, a FIFO would hold the window back until some
// writer came, /dev/zero or a sparse file would fill the memory. The combo
// keeps what it had, and the log names the file and the reason.
void TestPlayUriDialog::listThatIsNoListIsRefused()
{
    QFETCH(int, kind);
    const QString path = m_home.filePath(QStringLiteral("special.txt"));
    QString error;
    QString why = QStringLiteral("more than %1 lines").arg(UlvoUriListFile::MaximumLines);
    if (kind >= 0) {
        QVERIFY2(SpecialFiles::make(SpecialFiles::Kind(kind), path, &error), qPrintable(error));
        why = SpecialFiles::refusalText(SpecialFiles::Kind(kind));
    } else {
        writeFile(path, QByteArray(UlvoUriListFile::MaximumLines + 1, '\n'));
    }
    UlvoPlayUriDialog dialog(nullptr);
    dialog.ensureForm();
    const QStringList fromHome = comboEntries(dialog);

    LogCapture log;
    QVERIFY(!dialog.loadFile(path));
    QCOMPARE(comboEntries(dialog), fromHome);
    const int refusal = log.indexOf(QStringLiteral("not reading ") + path);
    QVERIFY2(refusal >= 0 && log.texts().at(refusal).contains(why),
             qPrintable(log.texts().join('\n')));
    QVERIFY(QFile::remove(path));
}

void TestPlayUriDialog::addUriButtonSkipsEmptyAndRepeats()
{
    UlvoPlayUriDialog dialog(nullptr);
    dialog.ensureForm();
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("m_selectUriComboBox"));
    auto* add = dialog.findChild<QPushButton*>(QStringLiteral("m_enterUriButton"));
    combo->clear();
    QVERIFY(dialog.loadFile(writeFixture("a\n\nb")));

    combo->setCurrentIndex(1);
    click(add);
    QVERIFY(listEntries(dialog).isEmpty());

    combo->setCurrentIndex(0);
    click(add);
    click(add);
    dialog.addUri(QStringLiteral("from-controller"));
    QCOMPARE(listEntries(dialog), QStringList({ "a", "a", "from-controller" }));

    dialog.clearUriList();
    QVERIFY(listEntries(dialog).isEmpty());
}

void TestPlayUriDialog::playWithoutClickedEntryStaysOpen()
{
    LogCapture log;
    UlvoPlayUriDialog dialog(nullptr);
    dialog.addUri(QStringLiteral("http://127.0.0.1/a.ogg"));
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    click(dialog.findChild<QPushButton*>(QStringLiteral("m_playButton")));
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.selectedUri().isEmpty());
    QVERIFY(log.contains(QStringLiteral("UlvoPlayUriDialog::checkIfItemSelected ")));
}

void TestPlayUriDialog::playAcceptsLastClickedEntryAcrossReopening()
{
    UlvoPlayUriDialog dialog(nullptr);
    dialog.addUri(QStringLiteral("http://127.0.0.1/one.ogg"));
    dialog.addUri(QString::fromUtf8("file:///home/u/Musiikki/Äänet.ogg"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    clickEntry(dialog, 0);
    clickEntry(dialog, 1);
    QCOMPARE(dialog.selectedUri(), QString::fromUtf8("file:///home/u/Musiikki/Äänet.ogg"));
    dialog.reject();
    dialog.clearUriList();
    dialog.show();

    click(dialog.findChild<QPushButton*>(QStringLiteral("m_playButton")));
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.selectedUri(), QString::fromUtf8("file:///home/u/Musiikki/Äänet.ogg"));
}

void TestPlayUriDialog::logLineHidesPassword()
{
    LogCapture log;
    UlvoPlayUriDialog dialog(nullptr);
    dialog.addUri(QStringLiteral("http://user:secret@127.0.0.1/list.pls"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickEntry(dialog, 0);

    click(dialog.findChild<QPushButton*>(QStringLiteral("m_playButton")));
    QVERIFY(log.contains(
        QStringLiteral("UlvoPlayUriDialog::checkIfItemSelected http://user@127.0.0.1/list.pls")));
    QVERIFY(!log.contains(QStringLiteral("secret")));
    QCOMPARE(dialog.selectedUri(), QStringLiteral("http://user:secret@127.0.0.1/list.pls"));
}

void TestPlayUriDialog::cancelRejectsAndCheckMarkStays()
{
    UlvoPlayUriDialog dialog(nullptr);
    dialog.ensureForm();
    auto* playlist = dialog.findChild<QCheckBox*>(QStringLiteral("m_isPlaylistCheckBox"));
    QVERIFY(!dialog.isPlaylist());
    dialog.show();
    QSignalSpy rejected(&dialog, &QDialog::rejected);

    QTest::mouseClick(playlist, Qt::LeftButton);
    click(dialog.findChild<QPushButton*>(QStringLiteral("m_cancelButton")));
    QCOMPARE(rejected.count(), 1);
    dialog.show();
    QVERIFY(dialog.isPlaylist());

    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 2);
}

ULVO_TEST_MAIN(TestPlayUriDialog)
#include "tst_gui_dialogs_play_uri.moc"
