#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractItemView;
class QComboBox;

// The form's widgets are private members of the window; tests and benches
// reach them by object name, as a tester finds them by their place on screen.

// The child of `parent` named `name`; warns when there is none.
template <class T> T* formChild(const QObject* parent, const char* name)
{
    T* child = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!child)
        qWarning("formChild: no %s named %s", T::staticMetaObject.className(), name);
    return child;
}

// The widget (or action) named `name` among all top-level widgets and their
// children, the top-level widgets themselves included; null when none is.
template <class T> T* findOnScreen(const char* name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String(name))
            if (T* self = qobject_cast<T*>(top))
                return self;
        if (T* child = top->findChild<T*>(QString::fromLatin1(name)))
            return child;
    }
    return nullptr;
}

// Item texts, and item data under `role`, of a combo box (none for null).
QStringList comboTexts(const QComboBox* combo);
QStringList comboData(const QComboBox* combo, int role = Qt::UserRole);
// The shown column's texts of a view's rows (a list view's model column).
QStringList viewTexts(const QAbstractItemView* view);
