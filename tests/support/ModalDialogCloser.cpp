/*
 * Polls every 10 ms for the active modal widget, notes its text and acts on it. The timer has to
 * run before the dialog opens, as it fires from the dialog's own event loop.
 */
#include "ModalDialogCloser.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

ModalDialogCloser::ModalDialogCloser(Action action, QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &ModalDialogCloser::poll);
    m_timer->start();
}

ModalDialogCloser::~ModalDialogCloser() = default;

int ModalDialogCloser::closedCount() const
{
    return m_seen.size();
}

QStringList ModalDialogCloser::seen() const
{
    return m_seen;
}

void ModalDialogCloser::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_handling)
        return;
    // Set before the action runs, so a later poll, even one nested in the action, skips this same
    // dialog.
    m_handling = modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        m_seen << box->text();
    else
        m_seen << modal->windowTitle();
    if (m_action) {
        m_action(modal);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}
