#pragma once

#include <QRect>
#include <QWidget>

class QMouseEvent;
class QPaintEngine;
class QScreen;

// The black, frameless top-level surface a renderer draws into while the video
// is shown full screen. Any tap on it asks to go back to the window.
class UlvoFullScreenVideoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit UlvoFullScreenVideoWidget(QWidget* parent = nullptr);

    // Shows the surface over the whole of `screen`, above the other windows:
    // through the window manager where there is one, by its own geometry
    // where there is none. surfaceExposed() follows once it is there.
    void showOver(QScreen* screen);

    void setVisible(bool visible) override;
    // None: shown, the widget paints on screen, Qt asks for an engine at
    // every repaint, and the renderer owns those pixels.
    QPaintEngine* paintEngine() const override;

signals:
    void screenTapped();
    // Shown and exposed at its full-screen size: a renderer moved into it now
    // fills the screen, rather than the size a window manager resizes away.
    void surfaceExposed();
    // A modal window opened while the surface is shown. Staying on top, the
    // surface would hide it and swallow every tap meant for it.
    void blockedByModalWindow();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The geometry asked for by showOver(), until it has been exposed there.
    QRect m_awaitedGeometry;
};
