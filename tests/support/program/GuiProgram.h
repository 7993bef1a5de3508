#pragma once

#include "LogCapture.h"
#include "NamedWidgets.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class UlvoGUIMain;
class UlvoMainWindow;

// The program as main() builds it (ProgramLaunch), its log captured from the
// moment the window is shown: every controller's construction, the window's
// connect operations included, runs under the connect-warning guard.
class GuiProgram : public QObject
{
    Q_OBJECT
public:
    GuiProgram();
    // Closes the window (it deletes itself) and then destroys the hub, in the
    // order the program ends.
    ~GuiProgram() override;

    UlvoGUIMain* hub() const;
    UlvoMainWindow* window() const;
    QWidget* windowWidget() const;
    LogCapture& log();

    template <class T> T* widget(const QString& name) const
    {
        return formChild<T>(windowWidget(), qPrintable(name));
    }
    QAction* action(const QString& name) const;
    QComboBox* combo(const QString& name) const;

    // Withdraws every playlist (unpublishing the published ones, so no stored
    // copy survives), renderer and source, and lets the registry delete them.
    static void withdrawAll();
    // Runs every event posted so far, deferred deletions included.
    static void drainEvents();

private:
    // In this order: the hub is built with the other two in place.
    std::unique_ptr<LogCapture> m_log;
    QPointer<UlvoMainWindow> m_window;
    UlvoGUIMain* m_hub;
};
