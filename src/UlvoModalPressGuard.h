#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QAbstractSlider;
class QEvent;
class QWidget;

// Ends the press on a window's press-and-hold controls (the seek buttons, the
// position sliders) when a modal window opens over it: the renderer error log,
// a message box. The window system delivers no release to a blocked window, so
// a held seek button would go on playing fast, and a held slider would stop
// following the position, for good. The press ends at once as the user's
// release would have ended it. GUI thread only.
class UlvoModalPressGuard : public QObject
{
    Q_OBJECT
public:
    // Watches `window`, whose child it becomes, for the controls given.
    UlvoModalPressGuard(QWidget* window, const QList<QAbstractButton*>& buttons,
                        const QList<QAbstractSlider*>& sliders);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endHeldPresses();
    static void release(QWidget* control);

    QWidget* m_window;
    QList<QPointer<QAbstractButton>> m_buttons;
    QList<QPointer<QAbstractSlider>> m_sliders;
};
