/*
 * Compares the dialogs' forms with tables of expected values. QtTest runs a _data() function first
 * and then the test of the same name once per row; the row's form name goes to makeDialog(), so
 * each row starts on a fresh dialog that a scoped pointer deletes. Forms on a grid are checked by
 * cell and spacer, the two others by position in their box layouts, and single settings follow in
 * one test. The last test runs the dialogs with exec() and ends them by key, window close or
 * button.
 */
#include "DialogFactory.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedPointer>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

namespace {

// Cell of `widget` in `grid` as (column, row, column span, row span).
QRect gridCell(QGridLayout* grid, QWidget* widget)
{
    // Sees the grid's direct items only; a widget nested in an inner container counts as absent.
    const int index = grid->indexOf(widget);
    // The null rectangle has no span, while every expected cell spans at least one column and row,
    // so an absent widget fails the comparison.
    if (index < 0)
        return QRect();
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QRect(column, row, columnSpan, rowSpan);
}

// Finds a spacer by its cell, since a QSpacerItem is no QObject and has no object name to search
// for. Returns null when the cell is empty or holds something else.
QSpacerItem* spacerAt(QGridLayout* grid, const QRect& cell)
{
    for (int i = 0; i < grid->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        // Both conditions are needed: spacerItem() is null for a widget or layout that occupies
        // the same cell.
        if (QRect(column, row, columnSpan, rowSpan) == cell && grid->itemAt(i)->spacerItem())
            return grid->itemAt(i)->spacerItem();
    }
    return nullptr;
}

// Looks through all levels below the dialog, so it also reaches nested layouts and widgets inside
// containers. The result is null when the name or the type does not match.
template <typename T> T* child(QDialog* dialog, const char* name)
{
    return dialog->findChild<T*>(QLatin1String(name));
}

} // namespace

// The nine forms as the tester sees them, and how each modal run ends.
class TestDialogForms : public QObject
{
    Q_OBJECT
private slots:
    void windowProperties_data();
    void windowProperties();
    void gridCells_data();
    void gridCells();
    void gridSpacers_data();
    void gridSpacers();
    void boxLayouts_data();
    void boxLayouts();
    void widgetSettings();
    void modalRuns_data();
    void modalRuns();
};

// A new row needs a form name that makeDialog() knows, because it returns null for any other. The
// "select items" row is the generic item selection form under its plugin name and title.
void TestDialogForms::windowProperties_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("modal");

    QTest::newRow("volume") << "VolumeDialog"
                            << "Adjust volume" << QSize(581, 300) << true;
    QTest::newRow("error log") << "RendererErrorLogDialog"
                               << "Renderer error log" << QSize(628, 300) << true;
    QTest::newRow("search") << "SearchDialog"
                            << "Search" << QSize(532, 376) << false;
    QTest::newRow("query properties") << "QueryPropertiesDialog"
                                      << "Dialog" << QSize(699, 331) << false;
    QTest::newRow("source selection") << "SelectSourcesDialog"
                                      << "Dialog" << QSize(400, 300) << false;
    QTest::newRow("source properties") << "SourcePropertiesDialog"
                                       << "Source properties" << QSize(632, 338) << true;
    QTest::newRow("create playlist") << "CreatePlaylistDialog"
                                     << "Create new playlist" << QSize(400, 300) << false;
    QTest::newRow("play uri") << "PlayUriDialog"
                              << "Play uri" << QSize(477, 436) << false;
    QTest::newRow("select items") << "LoadPluginsDialog"
                                  << "Load plugins" << QSize(644, 318) << false;
}

void TestDialogForms::windowProperties()
{
    QFETCH(QString, form);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(bool, modal);
    // Created before the dialog, so that connect warnings from building the form are in the log
    // when the last line checks it.
    LogCapture log;
    QScopedPointer<QDialog> dialog(makeDialog(form));

    QCOMPARE(dialog->objectName(), form);
    QCOMPARE(dialog->windowTitle(), title);
    // The dialog is never shown, so this is the size set while the form was built, before a window
    // system or layout activation could change it.
    QCOMPARE(dialog->size(), size);
    QCOMPARE(dialog->isModal(), modal);
    // The query properties form is left out of the expanding policy check. It also has no layout
    // of its own, as widgetSettings() verifies.
    if (form != QLatin1String("QueryPropertiesDialog")) {
        QCOMPARE(dialog->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(dialog->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestDialogForms::gridCells_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("cell"); // column, row, column span, row span
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QSize>("minimumSize");

    // Names each row by form and widget, such as "VolumeDialog m_upButton", because names like
    // "label" recur from form to form. A row without a minimum size expects (0, 0), which is what
    // a widget reports when none was set.
    auto row = [](const char* form, const char* widget, const char* className, QRect cell,
                  const char* text, int pointSize, QSize minimumSize = QSize(0, 0)) {
        QTest::addRow("%s %s", form, widget) << form << widget << className << cell
                                             << QString::fromUtf8(text) << pointSize << minimumSize;
    };
    const QSize button(80, 80);

    row("VolumeDialog", "m_upButton", "QPushButton", { 0, 0, 1, 1 }, "^", 26, button);
    // Column 1, starting in row 0 and four rows high: the slider stands beside the up button, the
    // label, the value field and the down button, which fill rows 0 to 3 of column 0.
    row("VolumeDialog", "m_volumeSlider", "QSlider", { 1, 0, 1, 4 }, "", 20, { 250, 250 });
    row("VolumeDialog", "label", "QLabel", { 0, 1, 1, 1 }, "Current value", 14);
    row("VolumeDialog", "m_doneButton", "QPushButton", { 2, 1, 1, 3 }, "Close", 18, button);
    row("VolumeDialog", "m_volumeField", "QLabel", { 0, 2, 1, 1 }, "", 18);
    row("VolumeDialog", "m_downButton", "QPushButton", { 0, 3, 1, 1 }, "v", 20, button);

    row("RendererErrorLogDialog", "label", "QLabel", { 0, 0, 1, 1 }, "Renderer errors:", 14);
    // Covers columns 0 and 1 of rows 1 and 2, which leaves column 2 for Clear in row 1 and Ok in
    // row 2.
    row("RendererErrorLogDialog", "m_errorLogField", "QTextEdit", { 0, 1, 2, 2 }, "", 14,
        { 500, 200 });
    row("RendererErrorLogDialog", "m_clearButton", "QPushButton", { 2, 1, 1, 1 }, "Clear", 16,
        button);
    row("RendererErrorLogDialog", "m_okButton", "QPushButton", { 2, 2, 1, 1 }, "Ok", 16, button);

    row("SearchDialog", "label", "QLabel", { 0, 0, 1, 1 }, "Search for:", 16);
    row("SearchDialog", "m_searchTermEdit", "QLineEdit", { 1, 0, 2, 2 }, "", 18, { 200, 100 });
    row("SearchDialog", "label_2", "QLabel", { 0, 1, 1, 1 }, "(case-sensitive)", 14);
    row("SearchDialog", "m_searchChoiseCombo", "QComboBox", { 0, 2, 3, 1 }, "", 20, button);
    row("SearchDialog", "m_executeButton", "QPushButton", { 0, 3, 1, 1 }, "Execute", 16, button);
    row("SearchDialog", "m_cancelButton", "QPushButton", { 2, 3, 1, 1 }, "Cancel", 16, button);

    // Spans columns 0 to 3, the full width of the row below: Done in column 0, a spacer in 1, the
    // note in 2 and Cancel in 3.
    row("SelectSourcesDialog", "m_groupBox", "QGroupBox", { 0, 0, 4, 1 },
        "Select sources for query", 16);
    row("SelectSourcesDialog", "m_doneButton", "QPushButton", { 0, 1, 1, 1 }, "Done", 16, button);
    row("SelectSourcesDialog", "label", "QLabel", { 2, 1, 1, 1 },
        "Note that Cancel \ncloses the dialog and \nresets the selection", 12);
    row("SelectSourcesDialog", "m_cancelButton", "QPushButton", { 3, 1, 1, 1 }, "Cancel", 16,
        button);

    row("CreatePlaylistDialog", "label", "QLabel", { 0, 0, 3, 1 },
        "Name of the empty playlist:", 16);
    row("CreatePlaylistDialog", "m_nameEdit", "QLineEdit", { 0, 1, 3, 1 }, "", 18, { 200, 80 });
    // Row 3, not 2: row 2 belongs to the spacer listed in gridSpacers_data(), as does column 1
    // between the two buttons.
    row("CreatePlaylistDialog", "m_okButton", "QPushButton", { 0, 3, 1, 1 }, "OK", 16, button);
    row("CreatePlaylistDialog", "m_cancelButton", "QPushButton", { 2, 3, 1, 1 }, "Cancel", 16,
        button);

    row("PlayUriDialog", "label", "QLabel", { 0, 0, 1, 1 }, "Select object to play:", 14);
    row("PlayUriDialog", "m_playlistView", "QListWidget", { 0, 1, 1, 4 }, "", 20, { 300, 287 });
    row("PlayUriDialog", "m_playButton", "QPushButton", { 1, 1, 1, 1 }, "Play uri", 16, button);
    // Only the height has a minimum; a width of 0 leaves it to the layout.
    row("PlayUriDialog", "m_isPlaylistCheckBox", "QCheckBox", { 1, 2, 1, 1 }, "Is Playlist", 16,
        { 0, 45 });
    // Row 3 of this column is the vertical spacer that keeps Cancel at the foot of the list, which
    // covers rows 1 to 4.
    row("PlayUriDialog", "m_cancelButton", "QPushButton", { 1, 4, 1, 1 }, "Cancel", 16, button);
    row("PlayUriDialog", "m_selectUriComboBox", "QComboBox", { 0, 5, 1, 2 }, "", 20);
    row("PlayUriDialog", "m_enterUriButton", "QPushButton", { 1, 5, 1, 2 }, "Add uri", 16, button);

    row("LoadPluginsDialog", "m_availableItemsList", "QListWidget", { 0, 0, 1, 4 }, "", 20,
        { 250, 300 });
    row("LoadPluginsDialog", "m_loadButton", "QPushButton", { 1, 0, 1, 1 }, "Load", 16, button);
    row("LoadPluginsDialog", "m_selectedItemsList", "QListWidget", { 2, 0, 1, 4 }, "", 20,
        { 250, 300 });
    row("LoadPluginsDialog", "m_unloadButton", "QPushButton", { 1, 1, 1, 1 }, "Unload", 16, button);
    // Row 2 of the middle column is a vertical spacer, so Done sits apart from Load and Unload.
    row("LoadPluginsDialog", "m_doneButton", "QPushButton", { 1, 3, 1, 1 }, "Done", 16, button);
}

void TestDialogForms::gridCells()
{
    QFETCH(QString, form);
    QFETCH(QString, widget);
    QFETCH(QString, className);
    QFETCH(QRect, cell);
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(QSize, minimumSize);
    QScopedPointer<QDialog> dialog(makeDialog(form));
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    // Stops here for a form whose top layout is not a grid; such forms belong in
    // boxLayouts_data().
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout"));
    auto* found = dialog->findChild<QWidget*>(widget);
    QVERIFY(found);

    // Compares the exact class name. A qobject_cast would also accept a subclass.
    QCOMPARE(QString::fromLatin1(found->metaObject()->className()), className);
    QCOMPARE(gridCell(grid, found), cell);
    QCOMPARE(widgetText(found), text);
    // pointSize() is -1 for a font set in pixels, so this also requires that the size was given in
    // points.
    QCOMPARE(found->font().pointSize(), pointSize);
    QCOMPARE(found->minimumSize(), minimumSize);
}

void TestDialogForms::gridSpacers_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<QSize>("sizeHint");
    QTest::addColumn<bool>("horizontal");

    // Reads as columns 1 and 2 of row 0, the space to the right of the "Renderer errors:" label.
    QTest::newRow("error log") << "RendererErrorLogDialog" << QRect(1, 0, 2, 1) << QSize(354, 20)
                               << true;
    QTest::newRow("search") << "SearchDialog" << QRect(1, 3, 1, 1) << QSize(268, 20) << true;
    QTest::newRow("source selection")
        << "SelectSourcesDialog" << QRect(1, 1, 1, 1) << QSize(207, 20) << true;
    // This form has two spacers, told apart by their cells alone: one fills row 2 across three
    // columns, the other sits between the buttons of row 3.
    QTest::newRow("create playlist, name row")
        << "CreatePlaylistDialog" << QRect(0, 2, 3, 1) << QSize(379, 20) << true;
    QTest::newRow("create playlist, button row")
        << "CreatePlaylistDialog" << QRect(1, 3, 1, 1) << QSize(207, 77) << true;
    // Here and in the next row the spacer stretches downwards, so the last column is false.
    QTest::newRow("play uri") << "PlayUriDialog" << QRect(1, 3, 1, 1) << QSize(20, 213) << false;
    QTest::newRow("select items") << "LoadPluginsDialog" << QRect(1, 2, 1, 1) << QSize(20, 21)
                                  << false;
}

void TestDialogForms::gridSpacers()
{
    QFETCH(QString, form);
    QFETCH(QRect, cell);
    QFETCH(QSize, sizeHint);
    QFETCH(bool, horizontal);
    QScopedPointer<QDialog> dialog(makeDialog(form));
    QSpacerItem* spacer = spacerAt(qobject_cast<QGridLayout*>(dialog->layout()), cell);
    QVERIFY(spacer);

    QCOMPARE(spacer->sizeHint(), sizeHint);
    const QSizePolicy policy = spacer->sizePolicy();
    // A spacer expands along one axis and stays at its minimum on the other, so the single flag
    // decides both policies: true gives Expanding across and Minimum down, false the reverse.
    QCOMPARE(policy.horizontalPolicy(), horizontal ? QSizePolicy::Expanding : QSizePolicy::Minimum);
    QCOMPARE(policy.verticalPolicy(), horizontal ? QSizePolicy::Minimum : QSizePolicy::Expanding);
}

// Covers the two forms that are not laid out on a grid. The index is the position within the named
// box layout and counts each item, spacers and nested layouts as well as widgets.
void TestDialogForms::boxLayouts_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");

    auto row = [](const char* form, const char* widget, const char* layout, int index,
                  const char* text, int pointSize) {
        QTest::addRow("%s %s", form, widget)
            << form << widget << layout << index << text << pointSize;
    };
    row("QueryPropertiesDialog", "label", "horizontalLayout", 0, "First block size", 28);
    // Index 2 while the label has 0: one more item lies between the label and the spin box, and
    // removing it would fail this row.
    row("QueryPropertiesDialog", "m_firstBlockSizeSpinBox", "horizontalLayout", 2, "", 56);
    row("QueryPropertiesDialog", "label_2", "horizontalLayout_2", 0, "Streaming block size", 28);
    row("QueryPropertiesDialog", "m_streamBlockSizeSpinBox", "horizontalLayout_2", 2, "", 56);
    row("QueryPropertiesDialog", "m_buttonBox", "verticalLayout", 4, "", 48);
    row("SourcePropertiesDialog", "m_sourceCombo", "verticalLayout", 0, "", 20);
    row("SourcePropertiesDialog", "label", "verticalLayout", 1, "Properties:", 14);
    row("SourcePropertiesDialog", "m_propertiesField", "verticalLayout", 2, "", 14);
    // A point size of -1 means the size is not checked for this button.
    row("SourcePropertiesDialog", "m_signInButton", "verticalLayout_2", 0, "SignIn", -1);
    row("SourcePropertiesDialog", "m_signOutButton", "verticalLayout_2", 1, "SignOut", -1);
    row("SourcePropertiesDialog", "m_doneButton", "verticalLayout_2", 2, "Done", 16);
}

void TestDialogForms::boxLayouts()
{
    QFETCH(QString, form);
    QFETCH(QString, widget);
    QFETCH(QString, layout);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QScopedPointer<QDialog> dialog(makeDialog(form));
    // Searched by name through the whole dialog, because the layouts named here may be nested or
    // may sit on an inner widget; dialog->layout() would give the top one at most.
    auto* box = dialog->findChild<QBoxLayout*>(layout);
    auto* found = dialog->findChild<QWidget*>(widget);
    QVERIFY(box);
    QVERIFY(found);

    // indexOf() is -1 for a widget outside this layout, so the comparison also proves which layout
    // holds it.
    QCOMPARE(box->indexOf(found), index);
    QCOMPARE(widgetText(found), text);
    if (pointSize > 0)
        QCOMPARE(found->font().pointSize(), pointSize);
}

// Settings beyond cells and fonts that the dialogs' behaviour relies on.
void TestDialogForms::widgetSettings()
{
    QScopedPointer<QDialog> volume(makeDialog(QStringLiteral("VolumeDialog")));
    auto* slider = child<QSlider>(volume.data(), "m_volumeSlider");
    QCOMPARE(slider->orientation(), Qt::Vertical);
    QCOMPARE(slider->minimum(), 0);
    // The top of the range is 99, not 100: the hosting tests open the volume dialog with 100 and
    // expect it to show 99.
    QCOMPARE(slider->maximum(), 99);
    QCOMPARE(slider->singleStep(), 1);
    auto* field = child<QLabel>(volume.data(), "m_volumeField");
    QCOMPARE(field->alignment(), Qt::AlignCenter);
    QVERIFY(field->font().kerning());

    QScopedPointer<QDialog> errorLog(makeDialog(QStringLiteral("RendererErrorLogDialog")));
    QVERIFY(child<QTextEdit>(errorLog.data(), "m_errorLogField")->isReadOnly());
    // With the minimum of 80 from gridCells_data(), the two buttons can be 80 to 150 pixels wide.
    QCOMPARE(child<QWidget>(errorLog.data(), "m_okButton")->maximumWidth(), 150);
    QCOMPARE(child<QWidget>(errorLog.data(), "m_clearButton")->maximumWidth(), 150);

    QScopedPointer<QDialog> search(makeDialog(QStringLiteral("SearchDialog")));
    auto* kinds = child<QComboBox>(search.data(), "m_searchChoiseCombo");
    QStringList items;
    for (int i = 0; i < kinds->count(); ++i)
        items << kinds->itemText(i);
    // The order matters as much as the words: in the hosting tests, picking index 1 makes
    // getSearchConditions() report type 1, so moving an entry changes what a search means.
    QCOMPARE(items,
             QStringList({ "Album", "Artist", "Filename", "Music piece", "Video",
                           "Free text search (YouTube)" }));
    // This is the bare form. When the window runs the dialog it opens at index 2 instead, as the
    // hosting tests show.
    QCOMPARE(kinds->currentIndex(), 0);

    QScopedPointer<QDialog> query(makeDialog(QStringLiteral("QueryPropertiesDialog")));
    // Nothing resizes the contents with the dialog. They sit in an inner widget at a fixed place,
    // which ends at x 690 and y 323, inside the form's 699 by 331.
    QCOMPARE(query->layout(), nullptr);
    QCOMPARE(child<QWidget>(query.data(), "layoutWidget")->geometry(), QRect(10, 10, 680, 313));
    QCOMPARE(child<QLayout>(query.data(), "verticalLayout")->contentsMargins(), QMargins());
    for (const char* name : { "m_firstBlockSizeSpinBox", "m_streamBlockSizeSpinBox" }) {
        auto* spin = child<QSpinBox>(query.data(), name);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 99999);
        QCOMPARE(spin->value(), 0);
    }
    auto* buttons = child<QDialogButtonBox>(query.data(), "m_buttonBox");
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons->orientation(), Qt::Horizontal);

    QScopedPointer<QDialog> properties(makeDialog(QStringLiteral("SourcePropertiesDialog")));
    QVERIFY(child<QTextEdit>(properties.data(), "m_propertiesField")->isReadOnly());
    // This constraint holds the widget that the layout manages to its size hint, so it cannot be
    // resized by hand.
    QCOMPARE(child<QLayout>(properties.data(), "verticalLayout")->sizeConstraint(),
             QLayout::SetFixedSize);
    QCOMPARE(properties->layout()->objectName(), QStringLiteral("horizontalLayout"));

    QScopedPointer<QDialog> playUri(makeDialog(QStringLiteral("PlayUriDialog")));
    auto* uris = child<QComboBox>(playUri.data(), "m_selectUriComboBox");
    QVERIFY(!uris->isEditable());
    QCOMPARE(uris->maximumSize(), QSize(700, 30));
    QCOMPARE(child<QListWidget>(playUri.data(), "m_playlistView")->spacing(), 5);
    QVERIFY(!child<QCheckBox>(playUri.data(), "m_isPlaylistCheckBox")->isChecked());
    // Equality of size policies also covers stretch factors and the control type, so this is
    // stricter than comparing the two directions.
    QCOMPARE(child<QWidget>(playUri.data(), "m_enterUriButton")->sizePolicy(),
             QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));

    QScopedPointer<QDialog> items2(makeDialog(QStringLiteral("LoadPluginsDialog")));
    // family() returns the family that was asked for, so the check does not depend on which fonts
    // are installed.
    QCOMPARE(items2->font().family(), QStringLiteral("Serif"));
    QVERIFY(!items2->isSizeGripEnabled());
    auto* available = child<QListWidget>(items2.data(), "m_availableItemsList");
    auto* selected = child<QListWidget>(items2.data(), "m_selectedItemsList");
    // The list sets a family of its own and does not inherit the dialog's.
    QCOMPARE(available->font().family(), QStringLiteral("Sans Serif"));
    QCOMPARE(available->spacing(), 2);
    // The two lists differ on purpose of the form: 2 pixels between available items, none between
    // selected ones.
    QCOMPARE(selected->spacing(), 0);
    QCOMPARE(available->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(selected->selectionMode(), QAbstractItemView::SingleSelection);
}

void TestDialogForms::modalRuns_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("how"); // a button's object name, "Ok"/"Cancel" of a button box,
                                      // "escape" or "close"
    QTest::addColumn<int>("result");

    // Held as int because exec() returns int and the result column is declared as int.
    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    auto row = [](const char* form, const char* how, int result) {
        QTest::addRow("%s %s", form, how) << form << how << result;
    };
    // The button labelled "Close" accepts, while Escape on the same dialog rejects, so a caller
    // can tell the two apart.
    row("VolumeDialog", "m_doneButton", accepted);
    row("VolumeDialog", "escape", rejected);
    row("RendererErrorLogDialog", "m_okButton", accepted);
    row("SearchDialog", "m_executeButton", accepted);
    row("SearchDialog", "m_cancelButton", rejected);
    row("SearchDialog", "escape", rejected);
    // Closing the window goes through QDialog's close handling, which rejects just as Escape does.
    row("SearchDialog", "close", rejected);
    // OK only hides the dialog: a modal run of it ends without a result.
    row("QueryPropertiesDialog", "Ok", rejected);
    row("QueryPropertiesDialog", "Cancel", rejected);
    row("SelectSourcesDialog", "m_doneButton", accepted);
    row("SelectSourcesDialog", "m_cancelButton", rejected);
    row("SelectSourcesDialog", "close", rejected);
    row("SourcePropertiesDialog", "m_doneButton", accepted);
    row("CreatePlaylistDialog", "m_okButton", accepted);
    row("CreatePlaylistDialog", "m_cancelButton", rejected);
    row("CreatePlaylistDialog", "escape", rejected);
    row("PlayUriDialog", "m_cancelButton", rejected);
    row("LoadPluginsDialog", "m_doneButton", accepted);
    row("LoadPluginsDialog", "escape", rejected);
    row("LoadPluginsDialog", "close", rejected);
}

// Runs each dialog for real. exec() blocks in an event loop of its own, so whatever ends the run
// has to be set up beforehand and act from inside that loop.
void TestDialogForms::modalRuns()
{
    QFETCH(QString, form);
    QFETCH(QString, how);
    QFETCH(int, result);
    LogCapture log;
    QScopedPointer<QDialog> dialog(makeDialog(form));

    // Must exist before exec() is called. It takes a copy of `how`, so the action depends on
    // nothing that could change during the run.
    ModalDialogCloser closer([how](QWidget* modal) {
        // Escape and close are tested first because they apply to any form. After them, a dialog
        // with a button box takes "Ok" as its Ok button and every other word as Cancel, so a plain
        // button on such a form cannot be named in a row.
        if (how == QLatin1String("escape")) {
            QTest::keyClick(modal, Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            modal->close();
        } else if (auto* box = modal->findChild<QDialogButtonBox*>()) {
            const auto which = how == QLatin1String("Ok") ? QDialogButtonBox::Ok
                                                          : QDialogButtonBox::Cancel;
            QTest::mouseClick(box->button(which), Qt::LeftButton);
        } else {
            // Reached by forms without a button box, where `how` is the object name of the button
            // to press.
            QTest::mouseClick(modal->findChild<QAbstractButton*>(how), Qt::LeftButton);
        }
    });
    QCOMPARE(dialog->exec(), result);
    // Exactly one modal dialog came up: pressing the button opened no second one, and the run did
    // not end by itself.
    QCOMPARE(closer.closedCount(), 1);
    QVERIFY(!dialog->isVisible());
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

ULVO_TEST_MAIN(TestDialogForms)
#include "tst_gui_dialogs_forms.moc"
