#pragma once

#include "FakeRenderer.h"
#include "LogCapture.h"
#include "NamedWidgets.h"
#include "UlvoMainWindow.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <memory>

class QTimer;
class UlvoGUIMain;
class UlvoMainWindow;
class UlvoPlaylist;
class UlvoRendererController;

// The program as the renderer controller sees it: the real hub (which builds
// and shows the main window and creates the four controllers in its order:
// ProgramLaunch),
// the process's registry, and fake renderers and playlists announced through
// the registry's framework-internal calls. Objects announced before start()
// are there at start-up; those announced after arrive as the registry's
// signals. The destructor takes everything down again, withdrawn objects
// deleted, so each test function starts from an empty registry.
//
// The hub installs the framework's message handler while it is built, which
// displaces any capture installed before it; its log() therefore starts after
// the hub is built. startWithoutHub() builds the window (with no hub) and the
// controller alone, under a capture that sees their construction too; the
// controller then has no playlist controller to ask.
class RendererHarness
{
public:
    RendererHarness();
    ~RendererHarness();
    RendererHarness(const RendererHarness&) = delete;
    RendererHarness& operator=(const RendererHarness&) = delete;

    FakeRenderer* announce(const QString& uuid, const QString& name);
    void withdraw(const QString& uuid);
    // Takes the playlist (the registry owns it from here).
    void announcePlaylist(UlvoPlaylist* playlist);
    void start();
    void startWithoutHub();
    // Starts with one renderer, current, with its start-up calls answered and
    // then cleared from its record and from the log.
    FakeRenderer* startWithRenderer();
    LogCapture& log() const;

    UlvoGUIMain* hub() const;
    UlvoMainWindow* window() const;
    UlvoRendererController* controller() const;

    // The controller's timers: the repeating position poll and the
    // single-shot press-and-hold delay.
    QTimer* positionTimer() const;
    QTimer* holdTimer() const;

    // The form's widgets and actions, found by object name as a tester finds
    // them by their place on screen.
    template <class T> T* widget(const char* name) const
    {
        return formChild<T>(m_window.data(), name);
    }

    // Selects the combo entry of `uuid` as a user would.
    void chooseRenderer(const QString& uuid);
    QStringList rendererComboTexts() const;

    // The colour the video label is painted with (its colour key).
    QColor videoKeyColour() const;

    // Invokes a private slot of the controller that no widget reaches.
    void invoke(const char* slot) const;

    // Runs queued answers of requests with callback (posted for a later turn).
    static void deliverAnswers();

private:
    std::unique_ptr<LogCapture> m_log;
    UlvoGUIMain* m_hub;
    QPointer<UlvoMainWindow> m_window;
    UlvoRendererController* m_bareController;
    UlvoRendererController* m_controller;
    QStringList m_renderers;
    QStringList m_playlists;
};

// Ends the harness; returns the connect warnings it saw, for the test's cleanup.
QStringList finishHarness(std::unique_ptr<RendererHarness>& harness);
