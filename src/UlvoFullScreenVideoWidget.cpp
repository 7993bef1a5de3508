#include "UlvoFullScreenVideoWidget.h"

#include <QColor>
#include <QCursor>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QWindow>

UlvoFullScreenVideoWidget::UlvoFullScreenVideoWidget(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
{
    QPalette black = palette();
    black.setColor(QPalette::Window, QColor(0, 0, 0, 255));
    setPalette(black);
    // The renderer owns every pixel while shown; Qt must not paint over it.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setCursor(QCursor(Qt::BlankCursor));
}

// Without a window manager nobody honours the full-screen state, so the
// geometry goes first; with one, the manager maps the window at whatever size
// it had and resizes it afterwards, which is why the exposure is awaited.
void UlvoFullScreenVideoWidget::showOver(QScreen* screen)
{
    m_awaitedGeometry = screen->geometry();
    setGeometry(m_awaitedGeometry);
    showFullScreen();
    raise();
    windowHandle()->installEventFilter(this);
}

void UlvoFullScreenVideoWidget::setVisible(bool visible)
{
    setAttribute(Qt::WA_PaintOnScreen, visible);
    QWidget::setVisible(visible);
    if (!visible)
        m_awaitedGeometry = QRect();
}

QPaintEngine* UlvoFullScreenVideoWidget::paintEngine() const
{
    // Qt asks only while WA_PaintOnScreen is set; hidden, the widget paints
    // through the backing store as any other.
    return nullptr;
}

bool UlvoFullScreenVideoWidget::event(QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked && isVisible())
        emit blockedByModalWindow();
    return QWidget::event(event);
}

bool UlvoFullScreenVideoWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && !m_awaitedGeometry.isNull()
        && windowHandle()->isExposed() && geometry() == m_awaitedGeometry) {
        m_awaitedGeometry = QRect();
        emit surfaceExposed();
    }
    return QWidget::eventFilter(watched, event);
}

void UlvoFullScreenVideoWidget::mousePressEvent(QMouseEvent* event)
{
    emit screenTapped();
    event->accept();
}
