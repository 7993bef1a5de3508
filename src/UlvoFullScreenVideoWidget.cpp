#include "UlvoFullScreenVideoWidget.h"

#include <QColor>
#include <QCursor>
#include <QMouseEvent>
#include <QPalette>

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

void UlvoFullScreenVideoWidget::setVisible(bool visible)
{
    setAttribute(Qt::WA_PaintOnScreen, visible);
    QWidget::setVisible(visible);
}

QPaintEngine* UlvoFullScreenVideoWidget::paintEngine() const
{
    // Qt asks only while WA_PaintOnScreen is set; hidden, the widget paints
    // through the backing store as any other.
    return nullptr;
}

void UlvoFullScreenVideoWidget::mousePressEvent(QMouseEvent* event)
{
    emit screenTapped();
    event->accept();
}
