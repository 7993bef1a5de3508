#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;
class QWidget;

// Closes modal dialogs that a test's action opens, from the nested event loop
// the dialog runs. Each time an application-modal widget (a QDialog or a
// QMessageBox) is active, the closer calls `action` on it, or rejects it when
// no action is given, and counts it. Safe to keep alive across several dialogs.
class ModalDialogCloser : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget* dialog)>;

    explicit ModalDialogCloser(Action action = Action(), QObject* parent = nullptr);
    ~ModalDialogCloser() override;

    int closedCount() const;
    // Window title or QMessageBox text of the dialogs closed, in order.
    QStringList seen() const;

private slots:
    void poll();

private:
    Action m_action;
    QTimer* m_timer;
    QStringList m_seen;
    QPointer<QWidget> m_handling;
};
