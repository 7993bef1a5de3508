#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class UlvoGUIMain;
class UlvoMainWindow;

// Builds the program as main() does: the hub, which sets up the framework's
// logging, builds and shows the main window and then creates the four
// controllers. `whenShown` runs as the window is first shown: after the
// logging is set up and before the first controller exists, so a log capture
// started there sees every controller's construction, the window's connect
// operations included.
class ProgramLaunch : public QObject
{
public:
    using WhenShown = std::function<void(UlvoMainWindow*)>;

    // The hub, a child of `parent`; `window` follows the window it showed.
    static UlvoGUIMain* start(QObject* parent, QPointer<UlvoMainWindow>* window,
                              WhenShown whenShown = {});
    // Ends the program in the order it ends: announcements still queued reach
    // the controllers while the window they draw on exists (`drain` runs
    // them), the window is closed (it deletes itself), then the hub goes.
    static void stop(UlvoGUIMain* hub, UlvoMainWindow* window, const std::function<void()>& drain);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProgramLaunch(QPointer<UlvoMainWindow>* window, WhenShown whenShown);

    QPointer<UlvoMainWindow>* m_window;
    WhenShown m_whenShown;
};
