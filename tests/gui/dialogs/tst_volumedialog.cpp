/*
 * Drives a volume dialog through its buttons and through setVolume(), then checks the value it
 * reports, the "volume" properties a recording renderer received and the text of its label. The
 * table-driven test first brings the dialog to a start value, forgets what that sent, and only
 * then acts, so that one action is measured. The other tests cover the type of the sent value, a
 * renderer that is replaced, absent or deleted, closing with the done button, and the order of log
 * lines over a dialog's life.
 */
#include "DialogFakes.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoVolumeDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace {

// Picks the "volume" entries out of the recorded properties and keeps their order, so a value sent
// twice shows up as two list entries and fails a comparison.
QVariantList sentVolumes(const RecordingRenderer& renderer)
{
    QVariantList values;
    for (const RecordingRenderer::Property& property : renderer.properties()) {
        if (property.first == QLatin1String("volume"))
            values << property.second;
    }
    return values;
}

} // namespace

class TestVolumeDialog : public QObject
{
    Q_OBJECT
private slots:
    void changesAreClampedAndSentOnce_data();
    void changesAreClampedAndSentOnce();
    void valueIsSentAsInt();
    void newRendererReceivesTheMoveItCauses();
    void noRendererSendsNothing();
    void withdrawnRendererIsNotTouched();
    void closeAcceptsAndKeepsWhatWasSent();
    void lifecycleLogLines();
};

void TestVolumeDialog::changesAreClampedAndSentOnce_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action"); // "up", "down" or "open"
    QTest::addColumn<int>("openWith");
    QTest::addColumn<int>("value");
    QTest::addColumn<QVariantList>("sent");
    QTest::addColumn<QString>("logLine");

    // The logged number is the value before the click: 99 here, where nothing moves, and 40 in the
    // row that goes down to 39. An empty sent list means the renderer must hear nothing.
    QTest::newRow("^ at 99") << 99 << "up" << 0 << 99 << QVariantList()
                             << "UlvoVolumeDialog::increase 99";
    QTest::newRow("v at 0") << 0 << "down" << 0 << 0 << QVariantList()
                            << "UlvoVolumeDialog::decrease 0";
    QTest::newRow("^ at 40") << 40 << "up" << 0 << 41 << QVariantList({41})
                             << "UlvoVolumeDialog::updateVolumeField 41";
    QTest::newRow("v at 40") << 40 << "down" << 0 << 39 << QVariantList({39})
                             << "UlvoVolumeDialog::decrease 40";
    // 100 is cut to 99. From 40 that is a change and 99 is sent once; from 99, in the next row,
    // the cut value equals the present one and nothing is sent.
    QTest::newRow("opened with 100") << 40 << "open" << 100 << 99 << QVariantList({99})
                                     << "UlvoVolumeDialog::setVolume";
    QTest::newRow("opened with 100 at 99") << 99 << "open" << 100 << 99 << QVariantList()
                                           << "UlvoVolumeDialog::setVolume";
    QTest::newRow("opened with the slider's value") << 40 << "open" << 40 << 40 << QVariantList()
                                                    << "UlvoVolumeDialog::setVolume";
    QTest::newRow("opened with -5") << 40 << "open" << -5 << 0 << QVariantList({0})
                                    << "UlvoVolumeDialog::setVolume";
}

void TestVolumeDialog::changesAreClampedAndSentOnce()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, openWith);
    QFETCH(int, value);
    QFETCH(QVariantList, sent);
    QFETCH(QString, logLine);
    RecordingRenderer renderer;
    UlvoVolumeDialog dialog(nullptr);
    auto* field = dialog.findChild<QLabel*>(QStringLiteral("m_volumeField"));
    dialog.setVolume(start, &renderer);
    // Setting a value the slider already has changes nothing, so the label might never have been
    // written. A step away and back forces a change: 99, 98, 99, or 0, 1, 0. Zero steps up because
    // -1 would be clamped to 0 again.
    dialog.setVolume(start == 0 ? 1 : start - 1, &renderer); // the field shows a real move
    dialog.setVolume(start, &renderer);
    const QString fieldBefore = field->text();
    // The three calls above may have sent volumes of their own; they must not count as results of
    // the action.
    renderer.clearProperties();
    // Capturing starts after the setup, whose setVolume() lines would otherwise satisfy the "open"
    // rows.
    LogCapture log;

    if (action == QLatin1String("up"))
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_upButton")),
                          Qt::LeftButton);
    else if (action == QLatin1String("down"))
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_downButton")),
                          Qt::LeftButton);
    else
        dialog.setVolume(openWith, &renderer);

    QCOMPARE(dialog.volume(), value);
    QCOMPARE(sentVolumes(renderer), sent);
    // Without a send the label has to keep its earlier text; with one it shows the new value.
    QCOMPARE(field->text(), sent.isEmpty() ? fieldBefore : QString::number(value));
    QVERIFY2(log.contains(logLine), qPrintable(log.texts().join('\n')));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestVolumeDialog::valueIsSentAsInt()
{
    RecordingRenderer renderer;
    UlvoVolumeDialog dialog(nullptr);
    dialog.setVolume(12, &renderer);

    QCOMPARE(renderer.properties().size(), 1);
    QCOMPARE(renderer.properties().first().first, QStringLiteral("volume"));
    // QVariant treats equal numbers of different numeric types as equal, so the comparisons of
    // sent lists would not notice a double. The type is checked by itself here.
    QCOMPARE(renderer.properties().first().second.userType(), int(QMetaType::Int));
}

void TestVolumeDialog::newRendererReceivesTheMoveItCauses()
{
    RecordingRenderer first(QStringLiteral("first"));
    RecordingRenderer second(QStringLiteral("second"));
    UlvoVolumeDialog dialog(nullptr);
    dialog.setVolume(10, &first);
    first.clearProperties();

    // One call brings both a new renderer and a new value. The move from 10 to 20 must go to the
    // second renderer, and the first must hear nothing of it.
    dialog.setVolume(20, &second);
    QVERIFY(first.properties().isEmpty());
    QCOMPARE(sentVolumes(second), QVariantList({20}));
}

void TestVolumeDialog::noRendererSendsNothing()
{
    UlvoVolumeDialog dialog(nullptr);
    dialog.setVolume(30, nullptr);
    // The value and the label still follow, 30 to 31, although there is no renderer to send to.
    dialog.increase();
    QCOMPARE(dialog.volume(), 31);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_volumeField"))->text(),
             QStringLiteral("31"));
}

void TestVolumeDialog::withdrawnRendererIsNotTouched()
{
    auto* renderer = new RecordingRenderer;
    UlvoVolumeDialog dialog(nullptr);
    dialog.setVolume(10, renderer);
    // The dialog was last given this pointer. The next step must not use it, yet the value still
    // has to move from 10 to 11.
    delete renderer;

    dialog.increase();
    QCOMPARE(dialog.volume(), 11);
}

void TestVolumeDialog::closeAcceptsAndKeepsWhatWasSent()
{
    RecordingRenderer renderer;
    UlvoVolumeDialog dialog(nullptr);
    dialog.setVolume(50, &renderer);
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_upButton")),
                      Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_doneButton")),
                      Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    // 50 comes from setVolume() and 51 from the click. The done button adds no third entry, so
    // closing neither resends nor takes back a value.
    QCOMPARE(sentVolumes(renderer), QVariantList({50, 51}));
    QCOMPARE(dialog.volume(), 51);
}

void TestVolumeDialog::lifecycleLogLines()
{
    // The capture is created outside the inner scope so that it still records the dialog's
    // destructor.
    LogCapture log;
    {
        UlvoVolumeDialog dialog(nullptr);
        dialog.setRange(0, 10);
        dialog.setVolume(20, nullptr);
        // The range set above cuts 20 to 10. This call to volume() also produces the "volume" line
        // expected in the sequence below, so it can't be dropped.
        QCOMPARE(dialog.volume(), 10);
    }
    QVERIFY(log.containsInOrder({"UlvoVolumeDialog::UlvoVolumeDialog",
                                 "UlvoVolumeDialog::setRange", "UlvoVolumeDialog::setVolume",
                                 "UlvoVolumeDialog::updateVolumeField 10",
                                 "UlvoVolumeDialog::volume",
                                 "UlvoVolumeDialog::~UlvoVolumeDialog"}));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

ULVO_TEST_MAIN(TestVolumeDialog)
#include "tst_volumedialog.moc"
