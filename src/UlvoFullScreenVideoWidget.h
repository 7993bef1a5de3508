#pragma once

#include <QWidget>

class QMouseEvent;
class QPaintEngine;

// The black, frameless top-level surface a renderer draws into while the video
// is shown full screen. Any tap on it asks to go back to the window.
class UlvoFullScreenVideoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit UlvoFullScreenVideoWidget(QWidget* parent = nullptr);

    void setVisible(bool visible) override;
    // None: shown, the widget paints on screen, Qt asks for an engine at
    // every repaint, and the renderer owns those pixels.
    QPaintEngine* paintEngine() const override;

signals:
    void screenTapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
