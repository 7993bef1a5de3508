#pragma once

#include "NamedWidgets.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextStream>
#include <QWidget>

class QAbstractButton;
class QAction;
class UlvoGUIMain;
class UlvoMainWindow;

// The program as main() builds it (ProgramLaunch): the hub, which shows the
// real main window and creates the four controllers over the real framework. The debug log
// goes on being written, line by line, to the null device, so the framework's
// handler costs what it costs a tester without filling the bench's output.
// Without ULVO_AUTOLOAD set, no plug-in is loaded.
// GUI thread only; one session at a time.
class GuiSession : public QObject
{
    Q_OBJECT
public:
    GuiSession();
    // Closes the window (it deletes itself), then destroys the hub, in the
    // order the program ends.
    ~GuiSession() override;

    UlvoGUIMain* hub() const;
    UlvoMainWindow* window() const;
    QWidget* windowWidget() const;
    QAction* action(const char* name) const;
    QAbstractButton* button(const char* name) const;
    template <class T> T* widget(const char* name) const
    {
        return formChild<T>(windowWidget(), name);
    }

    // The query buttons come alive once the model factory has opened the store.
    bool waitUntilQueryable(int timeoutMs);
    // Brings a tab of the window to the front ("tab_query", "tab_music").
    void showTab(const char* name);
    // Runs built-in query `index` to its end as a tester does with the
    // execute button: "Execute\nquery", then "Fetch\nrest" once it reads so.
    bool runQuery(int index, int timeoutMs);

private:
    QFile m_nullDevice;
    QTextStream m_log;
    UlvoGUIMain* m_hub;
    QPointer<UlvoMainWindow> m_window;
};
