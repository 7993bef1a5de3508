#pragma once

#include "MonkeyAction.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <random>

class QAbstractButton;
class QAction;
class QComboBox;
class QMenu;
class QWidget;

// Picks random actions among what a tester can reach at this moment: the
// active modal dialog when there is one, else the main window with its menu
// bar and any dialog open beside it. Only enabled, visible things are used,
// and never anything that ends the run or reaches outside the sandbox.
class MonkeyActions
{
public:
    explicit MonkeyActions(std::mt19937* random);

    MonkeyAction pick();

    // Object names the monkey never uses: the ones that close the window
    // and the ones whose handler starts a process.
    static QStringList excludedNames();

private:
    enum Kind {
        Button,
        Hold,
        Menu,
        Combo,
        Tab,
        Row,
        Slider,
        Typing,
        Key,
        Close,
        VideoTap,
        Idle,
        KindCount
    };
    using Candidates = QList<MonkeyAction>;

    void collectRoots();
    void collect(QWidget* root, bool modal);
    void collectMainWindow(QWidget* window);
    void collectMenu(QMenu* menu);
    void collectButtons(QWidget* root);
    void collectCombos(QWidget* root);
    void collectTabs(QWidget* root);
    void collectRows(QWidget* root);
    void collectSliders(QWidget* root);
    void collectTyping(QWidget* root);
    void collectKeys(QWidget* root);
    void collectClose(QWidget* root, bool modal);
    void add(Kind kind, const QString& description, std::function<void()> run);

    static int weight(Kind kind, bool modal);
    static QString kindName(Kind kind);
    int below(int n);
    QString randomText();

    std::mt19937* m_random;
    Candidates m_byKind[KindCount];
    bool m_modal = false;
};
