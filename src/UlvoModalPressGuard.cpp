#include "UlvoModalPressGuard.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

UlvoModalPressGuard::UlvoModalPressGuard(QWidget* window, const QList<QAbstractButton*>& buttons,
                                         const QList<QAbstractSlider*>& sliders)
    : QObject(window)
    , m_window(window)
{
    for (QAbstractButton* button : buttons)
        m_buttons << button;
    for (QAbstractSlider* slider : sliders)
        m_sliders << slider;
    window->installEventFilter(this);
}

bool UlvoModalPressGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowBlocked)
        endHeldPresses();
    return false;
}

void UlvoModalPressGuard::endHeldPresses()
{
    QList<QPointer<QWidget>> held;
    for (const QPointer<QAbstractButton>& button : qAsConst(m_buttons)) {
        if (button && button->isDown())
            held << button.data();
    }
    for (const QPointer<QAbstractSlider>& slider : qAsConst(m_sliders)) {
        if (slider && slider->isSliderDown())
            held << slider.data();
    }
    // A release's slots may take widgets away: each is asked again.
    for (const QPointer<QWidget>& control : qAsConst(held)) {
        if (control)
            release(control);
    }
}

// Sent straight to the control, past the blocked window: a button gives its
// released() and clicked(), a slider its sliderReleased() at the value the
// user chose.
void UlvoModalPressGuard::release(QWidget* control)
{
    const QPoint centre = control->rect().center();
    QMouseEvent up(QEvent::MouseButtonRelease, centre, control->mapToGlobal(centre), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &up);
}
