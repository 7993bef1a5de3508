// A renderer taken away while the GUI waits for its answer to a request with
// callback: the answer may still arrive, the controller must not reach the
// renderer for it, and the next renderer takes commands as if nothing
// happened.

#include "RendererHarness.h"

#include "FakeRenderer.h"
#include "TestEnvironment.h"
#include "UlvoRendererController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const char* const kAlpha = "renderer-alpha";
const char* const kBeta = "renderer-beta";

void deleteWithdrawn()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestFaultAnswers : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void answerAfterWithdrawalTouchesNothing_data();
    void answerAfterWithdrawalTouchesNothing();
    void staleStatusLeavesTheNextRendererAlone();

private:
    QToolButton* playButton() const;

    std::unique_ptr<RendererHarness> m_h;
};

void TestFaultAnswers::cleanup()
{
    const QStringList warnings = finishHarness(m_h);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QToolButton* TestFaultAnswers::playButton() const
{
    return m_h->widget<QToolButton>("m_music_playButton");
}

void TestFaultAnswers::answerAfterWithdrawalTouchesNothing_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answerLine");

    QTest::newRow("requestStatus") << "status"
                                   << "UlvoRendererController::rendererStatusChanged";
    QTest::newRow("requestPosition") << "position"
                                     << "";
    QTest::newRow("requestRendererProperty")
        << "property"
        << "UlvoRendererController::rendererPropertyChanged \"volume\"";
}

void TestFaultAnswers::answerAfterWithdrawalTouchesNothing()
{
    QFETCH(QString, request);
    QFETCH(QString, answerLine);

    m_h.reset(new RendererHarness);
    QPointer<FakeRenderer> alpha = m_h->announce(kAlpha, QStringLiteral("Alpha"));
    alpha->setStatus(QString(), 0, UlvoRenderer::Stopped, QString());
    alpha->setPosition(42);
    alpha->setPropertyValue(QStringLiteral("volume"), 33);
    m_h->start();
    if (request != QLatin1String("status")) {
        // Start-up's own requests answered; the one under test is posted now.
        RendererHarness::deliverAnswers();
        alpha->emitStateChanged(UlvoRenderer::Playing);
        alpha->clearCalls();
        if (request == QLatin1String("position"))
            m_h->invoke("invokeGetPosition");
        else
            QVERIFY(QMetaObject::invokeMethod(m_h->controller(), "rendererChanged",
                                              Q_ARG(QString, QString::fromLatin1(kAlpha))));
    }
    QVERIFY(!alpha->calls().isEmpty());
    m_h->log().clear();

    m_h->withdraw(kAlpha);
    deleteWithdrawn();
    QVERIFY(alpha.isNull());
    QVERIFY(!m_h->controller()->currentRenderer());
    RendererHarness::deliverAnswers();
    if (!answerLine.isEmpty())
        QVERIFY2(m_h->log().contains(answerLine), qPrintable(m_h->log().texts().join('\n')));

    // The poll, if still running, asks no one.
    if (m_h->positionTimer()->isActive())
        m_h->invoke("invokeGetPosition");
    RendererHarness::deliverAnswers();

    // The next renderer is taken into use and plays on the first click.
    FakeRenderer* beta = m_h->announce(kBeta, QStringLiteral("Beta"));
    QCOMPARE(m_h->controller()->currentRenderer(), beta);
    RendererHarness::deliverAnswers();
    beta->clearCalls();
    playButton()->click();
    QCOMPARE(beta->calls(), QStringList{ QStringLiteral("play()") });
}

void TestFaultAnswers::staleStatusLeavesTheNextRendererAlone()
{
    m_h.reset(new RendererHarness);
    FakeRenderer* alpha = m_h->announce(kAlpha, QStringLiteral("Alpha"));
    FakeRenderer* beta = m_h->announce(kBeta, QStringLiteral("Beta"));
    // Alpha was playing when the program started; its status answer is on
    // its way when the framework takes it away.
    alpha->setStatus(QString(), 0, UlvoRenderer::Playing, QString());
    m_h->start();
    QCOMPARE(m_h->controller()->currentRenderer(), alpha);

    m_h->withdraw(kAlpha);
    deleteWithdrawn();
    QCOMPARE(m_h->controller()->currentRenderer(), beta);
    RendererHarness::deliverAnswers();

    // Alpha's state is not Beta's: Beta is stopped, so Play plays it.
    QCOMPARE(playButton()->text(), QStringLiteral("Play"));
    QVERIFY(!m_h->positionTimer()->isActive());
    beta->clearCalls();
    playButton()->click();
    QCOMPARE(beta->calls(), QStringList{ QStringLiteral("play()") });
    QVERIFY(m_h->log().contains(QStringLiteral("status of a renderer no longer current")));
}

ULVO_TEST_MAIN(TestFaultAnswers)
#include "tst_faults_answers.moc"
