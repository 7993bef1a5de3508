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

void UlvoFullScreenVideoWidget::mousePressEvent(QMouseEvent* event)
{
    emit screenTapped();
    event->accept();
}
