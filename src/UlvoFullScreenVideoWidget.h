#pragma once

#include <QWidget>

class QMouseEvent;

// The black, frameless top-level surface a renderer draws into while the video
// is shown full screen. Any tap on it asks to go back to the window.
class UlvoFullScreenVideoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit UlvoFullScreenVideoWidget(QWidget* parent = nullptr);

    void setVisible(bool visible) override;

signals:
    void screenTapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
