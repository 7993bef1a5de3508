/*
 * Drives a RendererHarness with a FakeRenderer to check how renderer properties travel between the
 * window's controls, UlvoRendererController and the renderer. Going out, a test triggers an
 * action, a state change or a member of the window and compares the calls the fake recorded, with
 * the value's type where the text would hide it. Coming in, it emits property reports and looks at
 * check marks, palettes, the video key colour and the log. init builds a new harness for each row
 * and cleanup ends it. Values the controller asks for at start-up have to be set before the
 * harness starts.
 */
#include "RendererHarness.h"

#include "FakeRenderer.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"

#include "UlvoMainWindow.h"
#include "UlvoRenderRectangle.h"
#include "UlvoRendererController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The music and the video row have the same six buttons, twelve in all. A colour painted on one
// row only fails at the first button left out, and QVERIFY2 prints its name.
const char* const kTransportButtons[] = {
    "m_music_playButton", "m_music_stopButton",     "m_music_prevButton",
    "m_music_nextButton", "m_music_seekBackButton", "m_music_seekForwButton",
    "m_video_playButton", "m_video_stopButton",     "m_video_prevButton",
    "m_video_nextButton", "m_video_seekBackButton", "m_video_seekForwButton",
};

QString policyOverride()
{
    return QLatin1String(UlvoRenderer::ULVO_RENDERER_PROPERTY_POLICY_OVERRIDE);
}

} // namespace

// The renderer properties the controller sends, asks for and follows.
class TestRendererProperties : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void renderRectangleText_data();
    void renderRectangleText();
    void stateChangeSendsTheVideoRectangle();
    void pauseFrameReportSetsTheCheckMark_data();
    void pauseFrameReportSetsTheCheckMark();
    void showPauseFrameSendsTheInverse_data();
    void showPauseFrameSendsTheInverse();
    void policyOverridePaintsTheTransportButtons_data();
    void policyOverridePaintsTheTransportButtons();
    void colourKeyIsPaintedByTheNextPlaying_data();
    void colourKeyIsPaintedByTheNextPlaying();
    void unlistedPropertyIsOnlyLogged();
    void autoAdvanceFollowsTheAction();
    void newVideoWindowIsSent();
    void withoutRendererNothingIsSent();
    void volumeDialogStartsFromTheLastReport_data();
    void volumeDialogStartsFromTheLastReport();

private:
    // Replaced by init and handed to finishHarness by cleanup, so no row sees the calls or the log
    // of another.
    std::unique_ptr<RendererHarness> m_h;
};

void TestRendererProperties::init()
{
    // QtTest calls this before each data row, but after the _data function has built the table.
    // The _data functions therefore must not use m_h and only describe rows.
    m_h.reset(new RendererHarness);
}

void TestRendererProperties::cleanup()
{
    // cleanup also runs when the test itself has failed. Each entry finishHarness returns becomes
    // one line of the failure message; an empty list passes.
    const QStringList warnings = finishHarness(m_h);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestRendererProperties::renderRectangleText_data()
{
    QTest::addColumn<QRect>("rectangle");
    QTest::addColumn<QString>("text");

    // The order is x, y, width, height. The last two numbers are the size, 320 by 240, and not the
    // far corner, which QRect would give as 836,323.
    QTest::newRow("video area") << QRect(517, 84, 320, 240) << "517,84,320,240";
    QTest::newRow("empty") << QRect(0, 0, 0, 0) << "0,0,0,0";
    // Signs are kept and nothing is clamped to zero.
    QTest::newRow("negative origin") << QRect(-5, -1, 1, 2) << "-5,-1,1,2";
}

void TestRendererProperties::renderRectangleText()
{
    QFETCH(QRect, rectangle);
    QFETCH(QString, text);
    QCOMPARE(UlvoRenderRectangle::propertyText(rectangle), text);
}

void TestRendererProperties::stateChangeSendsTheVideoRectangle()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    // The label's size follows the window's; the renderer gets the rectangle
    // as it stands at each state change.
    m_h->widget<QTabWidget>("m_tabs")->setCurrentIndex(1);
    m_h->window()->resize(1000, 700);
    // Delivers the posted layout events, so that the video label has its new size before the
    // rectangle is read. Without this, before and after could come out equal.
    QCoreApplication::sendPostedEvents();
    const QRect before = m_h->window()->videoRectangle();
    renderer->emitStateChanged(UlvoRenderer::Playing);
    m_h->window()->resize(1200, 900);
    QCoreApplication::sendPostedEvents();
    const QRect after = m_h->window()->videoRectangle();
    QVERIFY(after != before);
    renderer->emitStateChanged(UlvoRenderer::Paused);

    // The marker takes the whole text of a rectangle. Exactly two calls are expected, one for each
    // state change, so the resizes must send nothing themselves.
    const QString call = QStringLiteral("setRendererProperty(render-rectangle,%1)");
    QCOMPARE(renderer->calls(),
             (QStringList{ call.arg(UlvoRenderRectangle::propertyText(before)),
                           call.arg(UlvoRenderRectangle::propertyText(after)) }));
    // The call record is plain text and cannot tell a string from another type that prints alike,
    // so the type of the stored value is checked apart.
    QCOMPARE(renderer->rendererProperty(QStringLiteral("render-rectangle")).userType(),
             int(QMetaType::QString));
}

void TestRendererProperties::pauseFrameReportSetsTheCheckMark_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("checked");

    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    // A report with an invalid QVariant has to clear the mark, the same as false.
    QTest::newRow("no value") << QVariant() << false;
}

void TestRendererProperties::pauseFrameReportSetsTheCheckMark()
{
    QFETCH(QVariant, value);
    QFETCH(bool, checked);

    FakeRenderer* renderer = m_h->startWithRenderer();
    auto* action = m_h->widget<QAction>("m_actionShowPauseFrame");
    // Starts from the opposite mark, so that a report which changed nothing would fail. setChecked
    // does not emit triggered, so this does not count as a user's choice.
    action->setChecked(!checked);
    renderer->emitPropertyChanged(QStringLiteral("current-frame-on-pause"), value);
    QCOMPARE(action->isChecked(), checked);
}

void TestRendererProperties::showPauseFrameSendsTheInverse_data()
{
    QTest::addColumn<QVariant>("reported");
    QTest::addColumn<QString>("sent");

    // Before any report the property counts as off, so the first trigger asks for true.
    QTest::newRow("never reported") << QVariant() << "true";
    QTest::newRow("reported on") << QVariant(true) << "false";
    QTest::newRow("reported off") << QVariant(false) << "true";
}

void TestRendererProperties::showPauseFrameSendsTheInverse()
{
    QFETCH(QVariant, reported);
    QFETCH(QString, sent);

    // The value the renderer holds answers the request made at start-up.
    FakeRenderer* renderer = m_h->announce(QStringLiteral("renderer-0"), QStringLiteral("Alpha"));
    // Set before start(), so that the value is there when the start-up request is made. The row
    // without a value leaves the property unset.
    if (reported.isValid())
        renderer->setPropertyValue(QStringLiteral("current-frame-on-pause"), reported);
    m_h->start();
    RendererHarness::deliverAnswers();
    // Drops whatever start-up made the renderer record, so the list compared below holds only what
    // the trigger sends.
    renderer->clearCalls();

    m_h->widget<QAction>("m_actionShowPauseFrame")->trigger();
    QCOMPARE(
        renderer->calls(),
        QStringList{ QStringLiteral("setRendererProperty(current-frame-on-pause,%1)").arg(sent) });
    QVERIFY(m_h->log().contains(QStringLiteral("UlvoRendererController::showPauseFrame")));
}

void TestRendererProperties::policyOverridePaintsTheTransportButtons_data()
{
    QTest::addColumn<QVariantList>("reports");
    QTest::addColumn<QColor>("colour"); // invalid: the style's own
    QTest::addColumn<int>("warnings");

    QTest::newRow("on") << QVariantList{ true } << QColor(Qt::red) << 0;
    // Off paints black; it does not go back to the style's own colour.
    QTest::newRow("on, then off") << QVariantList{ true, false } << QColor(Qt::black) << 0;
    // QVariant would convert both this text and the number 1 to true, so a conversion alone would
    // let them through. Only a value whose type is bool may paint; others cost one warning each.
    QTest::newRow("text is not a Bool") << QVariantList{ QStringLiteral("true") } << QColor() << 1;
    QTest::newRow("number is not a Bool") << QVariantList{ 1 } << QColor() << 1;
    // The refused report leaves the earlier red in place.
    QTest::newRow("on, then no value") << QVariantList{ true, QVariant() } << QColor(Qt::red) << 1;
}

void TestRendererProperties::policyOverridePaintsTheTransportButtons()
{
    QFETCH(QVariantList, reports);
    QFETCH(QColor, colour);
    QFETCH(int, warnings);

    FakeRenderer* renderer = m_h->startWithRenderer();
    // Read before any report, while the button still has the style's colour. The rows with an
    // invalid colour must end with exactly this one.
    const QColor styleColour =
        m_h->widget<QToolButton>("m_music_playButton")->palette().color(QPalette::ButtonText);
    for (const QVariant& value : qAsConst(reports))
        renderer->emitPropertyChanged(policyOverride(), value);

    const QColor expected = colour.isValid() ? colour : styleColour;
    for (const char* name : kTransportButtons) {
        const QColor shown = m_h->widget<QToolButton>(name)->palette().color(QPalette::ButtonText);
        QVERIFY2(shown == expected, name);
    }
    // An exact count: accepted reports must not warn, and a refused one warns once and not once
    // per button.
    QCOMPARE(m_h->log().texts(QtWarningMsg).size(), warnings);
}

void TestRendererProperties::colourKeyIsPaintedByTheNextPlaying_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("colour"); // empty: the default palette
    QTest::addColumn<QString>("warning");

    // The key holds red, green and blue in its low 24 bits, so 255 is 0x0000ff, pure blue.
    QTest::newRow("blue") << QVariant(255u) << "#0000ff" << QString();
    QTest::newRow("white") << QVariant(16777215u) << "#ffffff" << QString();
    // 4096 is 0x1000, which has only four digits. It has to be padded to 001000 to name the right
    // colour.
    QTest::newRow("padded") << QVariant(4096u) << "#001000" << QString();
    // One more than 16777215 (0xffffff), the largest value that fits in 24 bits. It is refused
    // with a warning and the palette goes back to the default.
    QTest::newRow("too large") << QVariant(16777216u) << QString()
                               << "Illegal colorkey value: 16777216";
    // Zero stands for no key and not for black, so it resets the palette without a warning.
    QTest::newRow("no key") << QVariant(0u) << QString() << QString();
}

void TestRendererProperties::colourKeyIsPaintedByTheNextPlaying()
{
    QFETCH(QVariant, key);
    QFETCH(QString, colour);
    QFETCH(QString, warning);

    FakeRenderer* renderer = m_h->startWithRenderer();
    // A first key that differs from the colours in the rows, so that a kept colour and a newly
    // painted one can be told apart.
    renderer->emitPropertyChanged(QStringLiteral("colorkey"), 0x123456u);
    renderer->emitStateChanged(UlvoRenderer::Playing);
    QCOMPARE(m_h->videoKeyColour(), QColor(QStringLiteral("#123456")));

    // Kept, not painted, while playing.
    renderer->emitPropertyChanged(QStringLiteral("colorkey"), key);
    QCOMPARE(m_h->videoKeyColour(), QColor(QStringLiteral("#123456")));
    QVERIFY(m_h->log().texts(QtWarningMsg).isEmpty());

    // Colour and warning come only with this pause and resume: 16777216 raised no warning when it
    // was reported above.
    renderer->emitStateChanged(UlvoRenderer::Paused);
    renderer->emitStateChanged(UlvoRenderer::Playing);
    const QColor expected = colour.isEmpty() ? QApplication::palette().color(QPalette::Window)
                                             : QColor(colour);
    QCOMPARE(m_h->videoKeyColour(), expected);
    QCOMPARE(m_h->log().texts(QtWarningMsg),
             warning.isEmpty() ? QStringList() : QStringList{ warning });
}

void TestRendererProperties::unlistedPropertyIsOnlyLogged()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    renderer->emitPropertyChanged(QStringLiteral("playback-speed"), 2.0);
    // Differs from the volume property only in its capital letter, and must be treated as unlisted
    // all the same.
    renderer->emitPropertyChanged(QStringLiteral("Volume"), 50u);

    // One log entry for each report and nothing more. The empty call list below shows that neither
    // report is answered with a request or a setting.
    QCOMPARE(m_h->log().texts().size(), 2);
    QVERIFY(m_h->log().texts().at(0).startsWith(
        QStringLiteral("UlvoRendererController::rendererPropertyChanged \"playback-speed\"")));
    QCOMPARE(renderer->calls(), QStringList());
}

void TestRendererProperties::autoAdvanceFollowsTheAction()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    auto* action = m_h->widget<QAction>("m_actionAutoAdvance");
    QVERIFY(action->isChecked());

    // The action starts checked, so the first trigger sends false and the second sends true.
    action->trigger();
    action->trigger();
    // This arg() fills both markers but the one for the value: %1 and %2 take the lowest free
    // number first, so the later arg("false") lands in %2.
    const QString call = QStringLiteral("setRendererProperty(%1,%2)")
                             .arg(QLatin1String(UlvoRenderer::ULVO_RENDERER_PROPERTY_AUTO_ADVANCE));
    QCOMPARE(renderer->calls(), (QStringList{ call.arg("false"), call.arg("true") }));
    QCOMPARE(
        renderer->rendererProperty(QLatin1String(UlvoRenderer::ULVO_RENDERER_PROPERTY_AUTO_ADVANCE))
            .userType(),
        int(QMetaType::Bool));
}

void TestRendererProperties::newVideoWindowIsSent()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    // Called by name through the meta-object, so the argument must be a uint to match the
    // signature. Within one thread the call is direct, and its effect can be checked at once.
    QMetaObject::invokeMethod(m_h->window(), "videoScreenXIDChanged", Q_ARG(uint, 4711u));

    QCOMPARE(renderer->calls(), QStringList{ "setRendererProperty(xid,4711)" });
    // An int 4711 would look the same in the record; the type shows that the value was sent
    // unsigned.
    QCOMPARE(renderer->rendererProperty(QStringLiteral("xid")).userType(), int(QMetaType::UInt));
    QVERIFY(m_h->log().contains(
        QStringLiteral("UlvoRendererController::videoScreenXIDChanged, xid =  4711")));
}

void TestRendererProperties::withoutRendererNothingIsSent()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    // Withdrawn, not yet deleted: it would still record whatever reached it.
    m_h->withdraw(QStringLiteral("renderer-0"));
    // The plain pointer stays usable only as long as no event loop runs before the last check,
    // because the pending deletion would then be carried out.
    QVERIFY(!m_h->controller()->currentRenderer());
    renderer->clearCalls();

    m_h->widget<QAction>("m_actionShowPauseFrame")->trigger();
    m_h->widget<QAction>("m_actionAutoAdvance")->trigger();
    QMetaObject::invokeMethod(m_h->window(), "videoScreenXIDChanged", Q_ARG(uint, 4711u));
    // A second press while the first is armed starts fast playback at once, so the pair reaches
    // the point of sending a speed without waiting for the hold delay.
    m_h->invoke("startFastRewind");
    m_h->invoke("startFastRewind");
    m_h->invoke("stopFastPlayback");
    renderer->emitStateChanged(UlvoRenderer::Playing);

    QCOMPARE(renderer->calls(), QStringList());
    // Shows that the controller did run, so the empty call list does not come from requests that
    // never got that far.
    QVERIFY(m_h->log().contains(QStringLiteral("UlvoRendererController::handleVideoPlayback")));
}

void TestRendererProperties::volumeDialogStartsFromTheLastReport_data()
{
    QTest::addColumn<QVariant>("atStart"); // the renderer's answer to the request
    QTest::addColumn<QVariant>("reported"); // a later report, when valid
    QTest::addColumn<bool>("withdrawn");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("sent");

    // Opening moves the slider to the value given, which is sent already.
    QTest::newRow("never answered")
        << QVariant() << QVariant() << false << 0 << QStringList{ "setRendererProperty(volume,1)" };
    // The slider moves from 0 to 42, which sends 42, and the tester's step then sends 43. In the
    // row above the start value is 0 already, so nothing moves on opening and only the step to 1
    // is sent.
    QTest::newRow("answered at start")
        << QVariant(42u) << QVariant() << false << 42
        << QStringList{ "setRendererProperty(volume,42)", "setRendererProperty(volume,43)" };
    QTest::newRow("reported later")
        << QVariant(42u) << QVariant(17u) << false << 17
        << QStringList{ "setRendererProperty(volume,17)", "setRendererProperty(volume,18)" };
    // The last reported value outlives the renderer, so the dialog still opens at 42.
    QTest::newRow("no renderer: opens, sends nothing")
        << QVariant(42u) << QVariant() << true << 42 << QStringList();
}

void TestRendererProperties::volumeDialogStartsFromTheLastReport()
{
    QFETCH(QVariant, atStart);
    QFETCH(QVariant, reported);
    QFETCH(bool, withdrawn);
    QFETCH(int, shown);
    QFETCH(QStringList, sent);

    // A withdrawn renderer is deleted while the dialog's own loop runs.
    QPointer<FakeRenderer> renderer = m_h->announce(QStringLiteral("renderer-0"),
                                                    QStringLiteral("Alpha"));
    if (atStart.isValid())
        renderer->setPropertyValue(QStringLiteral("volume"), atStart);
    m_h->start();
    RendererHarness::deliverAnswers();
    if (reported.isValid())
        renderer->emitPropertyChanged(QStringLiteral("volume"), reported);
    if (withdrawn)
        m_h->withdraw(QStringLiteral("renderer-0"));
    renderer->clearCalls();

    // The tester moves the slider one step up and closes the dialog.
    int startValue = -1;
    // Has to exist before the trigger, which returns only after the dialog is closed. The lambda
    // runs inside the dialog's loop and writes startValue by reference; if it never ran, the -1
    // would remain and match no row.
    ModalDialogCloser closer([&startValue](QWidget* dialog) {
        auto* slider = dialog->findChild<QSlider*>(QStringLiteral("m_volumeSlider"));
        startValue = slider->value();
        slider->setValue(slider->value() + 1);
        static_cast<QDialog*>(dialog)->accept();
    });
    m_h->widget<QAction>("m_actionVolume")->trigger();

    QCOMPARE(closer.seen(), QStringList{ "Adjust volume" });
    QCOMPARE(startValue, shown);
    // QPointer becomes null when the withdrawn renderer is deleted, and then there is no call list
    // to read. For that row the check that the pointer is null takes its place.
    if (renderer)
        QCOMPARE(renderer->calls(), sent);
    QCOMPARE(renderer.isNull(), withdrawn);
    QVERIFY(m_h->log().containsInOrder(
        { "UlvoRendererController::adjustVolume", "UlvoMainWindow::showAdjustVolumeDialog" }));
}

// The test class is declared in this .cpp, so the moc output has to be included below it.
ULVO_TEST_MAIN(TestRendererProperties)
#include "tst_gui_renderer_properties.moc"
