#pragma once

#include "LogCapture.h"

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

// The program as main() builds it: the hub, which creates and shows the main
// window and then the four controllers. The hub installs the framework's own
// message handler first, so the log is captured from the moment the window is
// shown: every controller's construction, the window's connect operations
// included, runs under the connect-warning guard.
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

    template <class T>
    T* widget(const QString& name) const
    {
        QWidget* top = windowWidget();
        return top ? top->findChild<T*>(name) : nullptr;
    }
    QAction* action(const QString& name) const;
    QComboBox* combo(const QString& name) const;

    // Item texts, and item data under Qt::UserRole, of a combo box.
    static QStringList texts(const QComboBox* combo);
    static QStringList uuids(const QComboBox* combo);

    // Withdraws every playlist (unpublishing the published ones, so no stored
    // copy survives), renderer and source, and lets the registry delete them.
    static void withdrawAll();
    // Runs every event posted so far, deferred deletions included.
    static void drainEvents();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<LogCapture> m_log;
    UlvoGUIMain* m_hub;
    QPointer<UlvoMainWindow> m_window;
};
