/*
 * Draws one random input action from the live Qt widgets: pick() empties the per-kind lists,
 * collectRoots() decides which windows count and the collectors refill the lists, then a weighted
 * draw takes a kind and an even draw one entry of it. The entries carry closures for the caller to
 * run. Those that touch a widget hold it by QPointer and check it first, since a handler may
 * delete it. Rows, values and texts are drawn while collecting, even for entries that are not
 * picked, so the random sequence depends on which widgets are reachable and in what order.
 */
#include "MonkeyActions.h"

#include "E2eSession.h"
#include "UlvoFullScreenVideoWidget.h"
#include "UlvoMainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Seek buttons held down start fast playback after 700 ms.
constexpr int HoldMinMs = 750;
constexpr int HoldMaxMs = 1200;
constexpr int IdleMaxMs = 400;
constexpr int LongTextChance = 10; // one typing in ten is a long line
// Also the border between typing and pasting in collectTyping(): a text above 12 characters is
// pasted.
constexpr int ShortTextMax = 12;

const char* const TextAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.,'\"%;()*&<>";

// The window() test matters because findChildren() also descends into dialogs and popups parented
// to the root, which are windows of their own.
bool reachable(const QWidget* widget, const QWidget* root)
{
    return widget->window() == root && widget->isVisible() && widget->isEnabled()
        && !widget->size().isEmpty();
}

// Builds "window/widget" for the action log, falling back to the class name where no object name
// is set. A button also gets its text in quotes; a top-level widget is named by its window name
// alone.
QString nameOf(const QWidget* widget)
{
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        name += QStringLiteral(" \"%1\"").arg(button->text().simplified());
    const QWidget* top = widget->window();
    QString topName = top->objectName();
    if (topName.isEmpty())
        topName = QString::fromLatin1(top->metaObject()->className());
    return top == widget ? topName : topName + QLatin1Char('/') + name;
}

template <class T> QList<T*> reachableChildren(QWidget* root)
{
    QList<T*> out;
    for (T* child : root->findChildren<T*>()) {
        if (reachable(child, root))
            out << child;
    }
    return out;
}

// Widgets other widgets are made of, which a tester never aims at alone.
bool isPart(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    // Only the direct parent is looked at. This keeps a spin box's inner line edit out of the line
    // edit loop, as collectTyping() drives the spin box itself.
    return qobject_cast<const QTabBar*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)
        || qobject_cast<const QComboBox*>(parent);
}

int shownColumn(const QAbstractItemView* view)
{
    const auto* list = qobject_cast<const QListView*>(view);
    // A list view shows one column of its model, which need not be the first; an index in another
    // column would give no useful rectangle to click.
    return list ? list->modelColumn() : 0;
}

} // namespace

// The generator is borrowed, not owned, and must outlive this object. Draws made elsewhere from
// the same generator shift the actions picked here.
MonkeyActions::MonkeyActions(std::mt19937* random)
    : m_random(random)
{
}

QStringList MonkeyActions::excludedNames()
{
    // "Exit" closes the window and ends the program; "Launch browser" runs
    // the browser script (UlvoGUIMain::startBrowser).
    return { QStringLiteral("m_actionExit"), QStringLiteral("m_actionLaunchBrowser") };
}

int MonkeyActions::below(int n)
{
    // For n of 0 or 1 the answer is 0 and the generator does not advance. The test also keeps an
    // empty range such as 0 to -1 away from the distribution, where it would be undefined.
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(*m_random);
}

QString MonkeyActions::randomText()
{
    const int alphabet = int(qstrlen(TextAlphabet));
    // A long text has 100 to 299 characters, a short one 0 to 12, so an empty text is a possible
    // result.
    const int length = below(LongTextChance) == 0 ? 100 + below(200) : below(ShortTextMax + 1);
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(TextAlphabet[below(alphabet)]);
    return text;
}

// Appends, so a caller that needs holdMs, release or idleMs sets them on last() right after this
// call.
void MonkeyActions::add(Kind kind, const QString& description, std::function<void()> run)
{
    MonkeyAction action;
    action.kind = kindName(kind);
    action.description = description;
    action.run = std::move(run);
    m_byKind[kind].append(action);
}

int MonkeyActions::weight(Kind kind, bool modal)
{
    // Per kind, not per widget: the menus' thirty entries must not crowd out
    // the handful of combos and sliders.
    static const int window[KindCount] = { 30, 1, 22, 10, 8, 12, 4, 6, 2, 3, 1, 2 };
    // Both tables follow the order of enum Kind, as do the names in kindName(); a new kind needs
    // an entry in all three. A weight of 0 means that candidates of that kind are collected but
    // not drawn while m_modal is set.
    static const int dialog[KindCount] = { 30, 0, 0, 10, 0, 10, 5, 20, 4, 25, 0, 1 };
    return modal ? dialog[kind] : window[kind];
}

QString MonkeyActions::kindName(Kind kind)
{
    static const char* const Names[KindCount] = { "button", "hold",  "menu",      "combo",
                                                  "tab",    "row",   "slider",    "typing",
                                                  "key",    "close", "video tap", "idle" };
    return QLatin1String(Names[kind]);
}

// Returns a copy on purpose: an action that opens a dialog is still running when the next pick()
// clears the lists, and its closure must survive that.
MonkeyAction MonkeyActions::pick()
{
    for (Candidates& list : m_byKind)
        list.clear();
    collectRoots();
    int total = 0;
    // Kinds without candidates add nothing, so their share goes to the others. A modal dialog
    // offering just buttons and idling has a total of 30 + 1 = 31.
    for (int kind = 0; kind < KindCount; ++kind)
        total += m_byKind[kind].isEmpty() ? 0 : weight(Kind(kind), m_modal);
    int roll = below(total);
    for (int kind = 0; kind < KindCount; ++kind) {
        if (m_byKind[kind].isEmpty())
            continue;
        // Walks the weights until the roll is used up. With that total of 31, rolls 0 to 29 fall
        // below zero at the buttons, and roll 30 is left for idling.
        roll -= weight(Kind(kind), m_modal);
        if (roll < 0)
            return m_byKind[kind].at(below(m_byKind[kind].size()));
    }
    // The loop returns before this as long as Idle has an entry and a weight above 0 in both
    // tables.
    return m_byKind[Idle].value(0);
}

void MonkeyActions::collectRoots()
{
    // Gives 10 to 409 ms. Idle is added before any early return below, so there is something to
    // pick even when no widget is reachable.
    const int idleMs = 10 + below(IdleMaxMs);
    add(Idle, QStringLiteral("idle %1 ms").arg(idleMs), [] {});
    m_byKind[Idle].last().idleMs = idleMs;

    // Popups come before modal dialogs because an open popup takes the input, even when it belongs
    // to a dialog.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        // A combo's list left open: a tester closes it before anything else.
        m_modal = true;
        // Besides idling this is the single candidate, and m_modal selects the dialog weights:
        // closing gets 25 of 26 rolls.
        const QPointer<QWidget> guard(popup);
        add(Close, QStringLiteral("close popup %1").arg(nameOf(popup)), [guard] {
            if (guard)
                guard->close();
        });
        return;
    }
    // A modal dialog blocks input to the other windows, so nothing outside it is offered.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        m_modal = true;
        collect(modal, true);
        return;
    }
    // Without a modal widget the candidates of several windows share the same lists, and an open
    // dialog's buttons compete with the main window's under the window weights.
    m_modal = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (qobject_cast<UlvoMainWindow*>(top)) {
            collectMainWindow(top);
        } else if (qobject_cast<QDialog*>(top)) {
            collect(top, false);
        } else if (auto* full = qobject_cast<UlvoFullScreenVideoWidget*>(top)) {
            const QPointer<QWidget> guard(full);
            add(VideoTap, QStringLiteral("tap the full-screen video"), [guard] {
                if (guard)
                    QTest::mouseClick(guard, Qt::LeftButton);
            });
        }
    }
}

// The modal flag only words the description in collectClose(); the weights go by m_modal.
// Collectors draw from the generator, so changing their order changes what a given seed does.
void MonkeyActions::collect(QWidget* root, bool modal)
{
    collectButtons(root);
    collectCombos(root);
    collectTabs(root);
    collectRows(root);
    collectSliders(root);
    collectTyping(root);
    collectKeys(root);
    collectClose(root, modal);
}

void MonkeyActions::collectMainWindow(QWidget* window)
{
    collect(window, false);
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        // Menus are windows of their own and so not among the reachable children; they are found
        // through the menu bar's actions instead.
        for (QAction* action : main->menuBar()->actions()) {
            if (action->menu() && action->isEnabled() && action->isVisible())
                collectMenu(action->menu());
        }
    }
    // A label is not covered by the general collectors, so the video area gets its own entry.
    auto* label = window->findChild<QLabel*>(QStringLiteral("m_video_videoLabel"));
    if (label && reachable(label, window)) {
        const QPointer<QLabel> guard(label);
        add(VideoTap, QStringLiteral("tap the video area"), [guard] {
            if (guard)
                QTest::mouseClick(guard, Qt::LeftButton);
        });
    }
}

void MonkeyActions::collectMenu(QMenu* menu)
{
    const QStringList excluded = excludedNames();
    // Goes down into submenus, so only actions without a submenu become candidates. A disabled or
    // hidden submenu hides everything below it.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled() || !action->isVisible()
            || excluded.contains(action->objectName()))
            continue;
        if (action->menu()) {
            collectMenu(action->menu());
            continue;
        }
        // The action is triggered directly, without opening its menu, so no popup is left behind.
        const QPointer<QAction> guard(action);
        add(Menu, QStringLiteral("menu %1").arg(action->objectName()), [guard] {
            if (guard)
                guard->trigger();
        });
    }
}

void MonkeyActions::collectButtons(QWidget* root)
{
    const QStringList excluded = excludedNames();
    for (QAbstractButton* button : reachableChildren<QAbstractButton>(root)) {
        if (isPart(button) || excluded.contains(button->objectName()))
            continue;
        const QPointer<QAbstractButton> guard(button);
        add(Button, QStringLiteral("click %1").arg(nameOf(button)), [guard] {
            if (guard)
                QTest::mouseClick(guard, Qt::LeftButton);
        });
        // Tool buttons with "seek" in their name become two candidates, a plain click above and a
        // hold below.
        if (!qobject_cast<QToolButton*>(button) || !button->objectName().contains("seek"))
            continue;
        // Yields 750 to 1199 ms, as below() leaves out its upper bound.
        const int holdMs = HoldMinMs + below(HoldMaxMs - HoldMinMs);
        // The closure only presses. The release is kept apart so that the caller can let the event
        // loop run while the button is down.
        add(Hold, QStringLiteral("hold %1 for %2 ms").arg(nameOf(button)).arg(holdMs), [guard] {
            if (guard)
                QTest::mousePress(guard, Qt::LeftButton);
        });
        m_byKind[Hold].last().holdMs = holdMs;
        m_byKind[Hold].last().release = [guard] {
            if (guard)
                QTest::mouseRelease(guard, Qt::LeftButton);
        };
    }
}

void MonkeyActions::collectCombos(QWidget* root)
{
    for (QComboBox* combo : reachableChildren<QComboBox>(root)) {
        // An empty combo has no valid index; below(0) would still answer 0.
        if (combo->count() == 0)
            continue;
        const int index = below(combo->count());
        const bool popup = below(2) == 0;
        const QPointer<QComboBox> guard(combo);
        add(Combo,
            QStringLiteral("combo %1 -> %2 \"%3\"%4")
                .arg(nameOf(combo))
                .arg(index)
                .arg(combo->itemText(index).simplified().left(60),
                     popup ? QStringLiteral(" (from its list)") : QString()),
            [guard, index, popup] {
                // The index was drawn at collection time, so it is checked again against the
                // current count.
                if (!guard || index >= guard->count())
                    return;
                if (popup)
                    E2e::choose(guard, guard->itemText(index));
                else
                    guard->setCurrentIndex(index);
            });
    }
}

void MonkeyActions::collectTabs(QWidget* root)
{
    for (QTabWidget* tabs : reachableChildren<QTabWidget>(root)) {
        // A tab widget without tabs yields index 0, which the count check in the closure turns
        // into no action.
        const int index = below(tabs->count());
        const QPointer<QTabBar> bar(tabs->tabBar());
        add(Tab, QStringLiteral("tab %1 -> %2").arg(nameOf(tabs)).arg(index), [bar, index] {
            if (bar && index < bar->count())
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                                  bar->tabRect(index).center());
        });
    }
}

void MonkeyActions::collectRows(QWidget* root)
{
    static const char* const Gestures[] = { "click", "double-click", "shift-click" };
    for (QAbstractItemView* view : reachableChildren<QAbstractItemView>(root)) {
        // Counts the rows under the root index, so in a tree only top-level rows are aimed at.
        const int rows = view->model() ? view->model()->rowCount() : 0;
        if (rows == 0)
            continue;
        const int row = below(rows);
        const int gesture = below(3);
        const QPointer<QAbstractItemView> guard(view);
        add(Row,
            QStringLiteral("%1 row %2 of %3").arg(Gestures[gesture]).arg(row).arg(nameOf(view)),
            [guard, row, gesture] {
                if (!guard || !guard->model() || row >= guard->model()->rowCount())
                    return;
                const QModelIndex item = guard->model()->index(row, shownColumn(guard));
                // Scrolling has to come before visualRect(), which is relative to the viewport: a
                // row out of view would give a point outside it.
                guard->scrollTo(item);
                const QPoint at = guard->visualRect(item).center();
                QWidget* viewport = guard->viewport();
                if (gesture == 1) {
                    // A real double click begins with a plain press and release, so the click is
                    // sent first. Its handlers may delete the view, and the viewport with it,
                    // hence the second check.
                    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
                    if (guard)
                        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
                } else {
                    QTest::mouseClick(viewport, Qt::LeftButton,
                                      gesture == 2 ? Qt::ShiftModifier : Qt::NoModifier, at);
                }
            });
    }
}

void MonkeyActions::collectSliders(QWidget* root)
{
    for (QAbstractSlider* slider : reachableChildren<QAbstractSlider>(root)) {
        // Scroll bars are sliders by inheritance but only move the view.
        if (isPart(slider) || slider->inherits("QScrollBar"))
            continue;
        const int span = slider->maximum() - slider->minimum();
        // The + 1 makes the maximum reachable: a range of 0 to 100 draws from 101 values.
        const int value = slider->minimum() + below(span + 1);
        const QPointer<QAbstractSlider> guard(slider);
        add(Slider, QStringLiteral("drag %1 to %2").arg(nameOf(slider)).arg(value), [guard, value] {
            // Press, move and release, as a finger on the handle does.
            if (!guard)
                return;
            // Only while the slider is down does setSliderPosition() emit sliderMoved(), which
            // handlers of a drag listen for. Each of the three calls can run such handlers, so the
            // guard is tested before each.
            guard->setSliderDown(true);
            if (guard)
                guard->setSliderPosition(value);
            if (guard)
                guard->setSliderDown(false);
        });
    }
}

void MonkeyActions::collectTyping(QWidget* root)
{
    for (QLineEdit* edit : reachableChildren<QLineEdit>(root)) {
        if (edit->isReadOnly() || isPart(edit))
            continue;
        const QString text = randomText();
        const bool replace = below(2) == 0;
        // A long line is pasted, as a tester would: typed key by key it keeps
        // the GUI thread busy for seconds in an instrumented build.
        const bool paste = text.size() > ShortTextMax;
        const QPointer<QLineEdit> guard(edit);
        // The strings go into one arg() call, which fills all places in a single pass. Chained
        // calls would take a "%3" within the random text for a place marker.
        add(Typing,
            QStringLiteral("%1 \"%2\" into %3%4")
                .arg(paste ? QStringLiteral("paste") : QStringLiteral("type"), text, nameOf(edit),
                     replace ? QStringLiteral(" (replacing)") : QString()),
            [guard, text, replace, paste] {
                if (guard && replace)
                    guard->selectAll();
                if (guard && paste) {
                    QGuiApplication::clipboard()->setText(text);
                    QTest::keyClick(guard, Qt::Key_V, Qt::ControlModifier);
                } else if (guard) {
                    QTest::keyClicks(guard, text);
                }
            });
    }
    for (QAbstractSpinBox* spin : reachableChildren<QAbstractSpinBox>(root)) {
        // Mixes ordinary values with a negative one and one beyond the range of a 32-bit int, so
        // that the spin box has to deal with input outside its limits.
        static const char* const Numbers[] = { "0",   "1",   "-1",     "2",           "7", "50",
                                               "200", "999", "100000", "99999999999", "" };
        const QString number = QLatin1String(Numbers[below(int(std::size(Numbers)))]);
        // One entry in four steps up instead of typing; the number drawn above then goes unused.
        const bool up = below(4) == 0;
        const QPointer<QAbstractSpinBox> guard(spin);
        add(Typing,
            up ? QStringLiteral("step %1 up").arg(nameOf(spin))
               : QStringLiteral("type \"%1\" into %2").arg(number, nameOf(spin)),
            [guard, number, up] {
                if (guard && up) {
                    guard->stepUp();
                    return;
                }
                // The old value is removed first, otherwise typing 50 at a field holding 7 could
                // make 750 or 507.
                if (guard)
                    guard->selectAll();
                if (guard)
                    QTest::keyClick(guard, Qt::Key_Backspace);
                if (guard)
                    QTest::keyClicks(guard, number);
            });
    }
}

void MonkeyActions::collectKeys(QWidget* root)
{
    // Return and Escape are offered for dialogs only, not for the main window.
    if (!qobject_cast<QDialog*>(root))
        return;
    const QPointer<QWidget> guard(root);
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Escape }) {
        add(Key,
            QStringLiteral("key %1 in %2")
                .arg(key == Qt::Key_Return ? QStringLiteral("Return") : QStringLiteral("Escape"),
                     nameOf(root)),
            [guard, key] {
                if (!guard)
                    return;
                // A key press goes to the focused widget first, as from a real keyboard, and
                // reaches the dialog only if that widget does not take it.
                QWidget* target = guard->focusWidget() ? guard->focusWidget() : guard.data();
                QTest::keyClick(target, key);
            });
    }
}

void MonkeyActions::collectClose(QWidget* root, bool modal)
{
    // Roots that are not dialogs get no Close entry, which keeps the main window open.
    auto* dialog = qobject_cast<QDialog*>(root);
    if (!dialog)
        return;
    const QPointer<QDialog> guard(dialog);
    const bool accept = below(2) == 0;
    add(Close,
        QStringLiteral("%1 %2 %3")
            .arg(accept ? QStringLiteral("accept") : QStringLiteral("reject"),
                 modal ? QStringLiteral("modal") : QStringLiteral("open"), nameOf(root)),
        [guard, accept] {
            if (guard && accept)
                guard->accept();
            else if (guard)
                guard->reject();
        });
}
