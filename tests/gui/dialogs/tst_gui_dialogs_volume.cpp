/*
 * Tests how the volume dialog limits a value, shows it and passes it to a renderer. A fake
 * renderer records its calls as text, and sentVolumes() picks the volume values out of them. The
 * tests change the volume by setVolume(), by increase() or by button clicks, then compare the
 * dialog's value, the field and what was sent. The shared rule is that a value is sent when the
 * slider really moves, so each test has to know where the slider stood before.
 */
#include "FakeRenderer.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoVolumeDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace {

// The volumes sent, in order, as the fake records them.
QStringList sentVolumes(const FakeRenderer& renderer)
{
    const QString prefix = QStringLiteral("setRendererProperty(volume,");
    QStringList values;
    for (const QString& call : renderer.calls()) {
        // "setRendererProperty(volume,41)" loses its prefix, which leaves "41)", and then its last
        // character, which leaves "41". Calls for other properties are skipped.
        if (call.startsWith(prefix))
            values << call.mid(prefix.size()).chopped(1);
    }
    return values;
}

const QString kName = QStringLiteral("Renderer");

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

// An empty "sent" list stands for a slider that did not move. "openWith" matters for "open" rows
// alone; the others hold 0 there.
void TestVolumeDialog::changesAreClampedAndSentOnce_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action"); // "up", "down" or "open"
    QTest::addColumn<int>("openWith");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("logLine");

    // The upper limit is 99, not 100, so a step up from here changes nothing, though the press
    // itself is still logged.
    QTest::newRow("^ at 99") << 99 << "up" << 0 << 99 << QStringList()
                             << "UlvoVolumeDialog::increase 99";
    QTest::newRow("v at 0") << 0 << "down" << 0 << 0 << QStringList()
                            << "UlvoVolumeDialog::decrease 0";
    QTest::newRow("^ at 40") << 40 << "up" << 0 << 41 << QStringList({ "41" })
                             << "UlvoVolumeDialog::updateVolumeField 41";
    // The line for a step logs the value before it, 40, while "updateVolumeField" in the row above
    // logs the value after the move.
    QTest::newRow("v at 40") << 40 << "down" << 0 << 39 << QStringList({ "39" })
                             << "UlvoVolumeDialog::decrease 40";
    QTest::newRow("opened with 100")
        << 40 << "open" << 100 << 99 << QStringList({ "99" }) << "UlvoVolumeDialog::setVolume";
    // 100 is cut to 99, where the slider already is, so nothing goes out. From 40 the same call
    // sends "99".
    QTest::newRow("opened with 100 at 99")
        << 99 << "open" << 100 << 99 << QStringList() << "UlvoVolumeDialog::setVolume";
    QTest::newRow("opened with the slider's value")
        << 40 << "open" << 40 << 40 << QStringList() << "UlvoVolumeDialog::setVolume";
    // Values below the range are raised to 0, and 0 is sent, since it is a move away from 40.
    QTest::newRow("opened with -5")
        << 40 << "open" << -5 << 0 << QStringList({ "0" }) << "UlvoVolumeDialog::setVolume";
}

void TestVolumeDialog::changesAreClampedAndSentOnce()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, openWith);
    QFETCH(int, value);
    QFETCH(QStringList, sent);
    QFETCH(QString, logLine);
    FakeRenderer renderer(QStringLiteral("r1"), kName);
    UlvoVolumeDialog dialog(nullptr);
    dialog.ensureForm();
    auto* field = dialog.findChild<QLabel*>(QStringLiteral("m_volumeField"));
    // The slider may already be at the start value, in which case this call moves nothing and
    // leaves the field unset. Going one step away and back forces a move: 40, 39, 40, or 0, 1, 0
    // at the lower end.
    dialog.setVolume(start, &renderer);
    dialog.setVolume(start == 0 ? 1 : start - 1, &renderer); // the field shows a real move
    dialog.setVolume(start, &renderer);
    const QString fieldBefore = field->text();
    // Drops the volumes sent by the setup, and the log capture starts here too, so the checks
    // below see the effects of the one action.
    renderer.clearCalls();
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
    // Without a move the field keeps its text; with one it shows the limited value, such as 99
    // after opening with 100.
    QCOMPARE(field->text(), sent.isEmpty() ? fieldBefore : QString::number(value));
    QVERIFY2(log.contains(logLine), qPrintable(log.texts().join('\n')));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestVolumeDialog::valueIsSentAsInt()
{
    FakeRenderer renderer(QStringLiteral("r1"), kName);
    UlvoVolumeDialog dialog(nullptr);
    dialog.setVolume(12, &renderer);

    QCOMPARE(renderer.calls(), QStringList({ "setRendererProperty(volume,12)" }));
    // The recorded call looks the same for the number 12 and the text "12", so the type is checked
    // on the stored value.
    QCOMPARE(renderer.rendererProperty(QStringLiteral("volume")).userType(), int(QMetaType::Int));
}

void TestVolumeDialog::newRendererReceivesTheMoveItCauses()
{
    FakeRenderer first(QStringLiteral("first"), kName);
    FakeRenderer second(QStringLiteral("second"), kName);
    UlvoVolumeDialog dialog(nullptr);
    dialog.setVolume(10, &first);
    first.clearCalls();

    // The dialog has to switch renderers before it moves the slider. In the other order the first
    // renderer would receive the 20.
    dialog.setVolume(20, &second);
    QVERIFY(first.calls().isEmpty());
    QCOMPARE(sentVolumes(second), QStringList({ "20" }));
}

void TestVolumeDialog::noRendererSendsNothing()
{
    UlvoVolumeDialog dialog(nullptr);
    // A null renderer is allowed: the value and the field still follow, from 30 to 31, with
    // nowhere to send them.
    dialog.setVolume(30, nullptr);
    dialog.increase();
    QCOMPARE(dialog.volume(), 31);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_volumeField"))->text(),
             QStringLiteral("31"));
}

void TestVolumeDialog::withdrawnRendererIsNotTouched()
{
    auto* renderer = new FakeRenderer(QStringLiteral("r1"), kName);
    UlvoVolumeDialog dialog(nullptr);
    dialog.setVolume(10, renderer);
    // The renderer is deleted while the dialog still refers to it. The next step must notice that
    // and move just the slider, from 10 to 11.
    delete renderer;

    dialog.increase();
    QCOMPARE(dialog.volume(), 11);
}

void TestVolumeDialog::closeAcceptsAndKeepsWhatWasSent()
{
    FakeRenderer renderer(QStringLiteral("r1"), kName);
    UlvoVolumeDialog dialog(nullptr);
    dialog.setVolume(50, &renderer);
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_upButton")), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_doneButton")),
                      Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    // 50 comes from opening and 51 from the up button; closing neither sends the value again nor
    // restores the old one.
    QCOMPARE(sentVolumes(renderer), QStringList({ "50", "51" }));
    QCOMPARE(dialog.volume(), 51);
}

void TestVolumeDialog::lifecycleLogLines()
{
    LogCapture log;
    {
        UlvoVolumeDialog dialog(nullptr);
        // The narrower range takes the place of the usual limit: 20 is cut to 10, and the field's
        // log line shows the cut value.
        dialog.setRange(0, 10);
        dialog.setVolume(20, nullptr);
        QCOMPARE(dialog.volume(), 10);
    }
    QVERIFY(log.containsInOrder(
        { "UlvoVolumeDialog::UlvoVolumeDialog", "UlvoVolumeDialog::setRange",
          "UlvoVolumeDialog::setVolume", "UlvoVolumeDialog::updateVolumeField 10",
          "UlvoVolumeDialog::volume", "UlvoVolumeDialog::~UlvoVolumeDialog" }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

ULVO_TEST_MAIN(TestVolumeDialog)
#include "tst_gui_dialogs_volume.moc"
