#include "DialogFactory.h"
#include "FakeRenderer.h"
#include "FakeSource.h"
#include "TestEnvironment.h"
#include "UlvoHelpDialog.h"
#include "UlvoMainWindow.h"
#include "UlvoPlayUriDialog.h"
#include "UlvoPlaylistDialog.h"
#include "UlvoRendererErrorLogDialog.h"
#include "UlvoSearchDialog.h"
#include "UlvoSelectItemsDialog.h"
#include "UlvoSourceDialog.h"
#include "UlvoSourcePropertiesDialog.h"
#include "UlvoVolumeDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

// The window's dialogs build their widgets when they first open or are first
// used. Whatever a dialog is asked first must find its widgets there.
class TestLazyDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowCreatesDialogsWithoutWidgets();
    void firstCallFindsTheWidgets_data();
    void firstCallFindsTheWidgets();
    void openingBuildsTheWidgets_data();
    void openingBuildsTheWidgets();

private:
    QTemporaryDir m_home;
};

namespace {

template <typename T> T* child(QObject* dialog, const char* name)
{
    return dialog->findChild<T*>(QLatin1String(name));
}

} // namespace

void TestLazyDialogs::initTestCase()
{
    // The play-URI dialog reads its list file from the home folder.
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
}

void TestLazyDialogs::windowCreatesDialogsWithoutWidgets()
{
    UlvoMainWindow window(nullptr);
    const QList<UlvoLazyDialog*> dialogs = window.findChildren<UlvoLazyDialog*>();
    QCOMPARE(dialogs.size(), 9);
    for (UlvoLazyDialog* dialog : dialogs) {
        QVERIFY2(!dialog->isFormBuilt(), dialog->metaObject()->className());
        QVERIFY(dialog->findChildren<QWidget*>().isEmpty());
    }
}

void TestLazyDialogs::firstCallFindsTheWidgets_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("volume") << "volume";
    QTest::newRow("error log") << "error log";
    QTest::newRow("search") << "search";
    QTest::newRow("select sources") << "select sources";
    QTest::newRow("source properties, a line first") << "source properties, a line first";
    QTest::newRow("source properties, the sources first") << "source properties";
    QTest::newRow("create playlist") << "create playlist";
    QTest::newRow("play URI") << "play URI";
    QTest::newRow("load plugins") << "load plugins";
}

void TestLazyDialogs::firstCallFindsTheWidgets()
{
    QFETCH(QString, dialog);
    if (dialog == QLatin1String("volume")) {
        FakeRenderer renderer(QStringLiteral("r1"), QStringLiteral("Renderer"));
        UlvoVolumeDialog volume(nullptr);
        volume.setVolume(30, &renderer);
        QCOMPARE(volume.volume(), 30);
        QCOMPARE(child<QLabel>(&volume, "m_volumeField")->text(), QStringLiteral("30"));
        QCOMPARE(renderer.calls(), QStringList({ "setRendererProperty(volume,30)" }));
    } else if (dialog == QLatin1String("error log")) {
        UlvoRendererErrorLogDialog log(nullptr);
        log.addError(2, QStringLiteral("Resource not found"));
        QCOMPARE(paragraphs(child<QTextEdit>(&log, "m_errorLogField")),
                 QStringList({ "Code 2, Resource not found" }));
    } else if (dialog == QLatin1String("search")) {
        UlvoSearchDialog search(nullptr, nullptr);
        search.clear();
        QCOMPARE(search.searchTerm(), QStringLiteral("Nightwish"));
        QCOMPARE(search.searchItem(), 2);
    } else if (dialog == QLatin1String("select sources")) {
        FakeSource first(QStringLiteral("u1"), QStringLiteral("First"));
        FakeSource second(QStringLiteral("u2"), QStringLiteral("Second"));
        UlvoSourceDialog sources(nullptr);
        QCOMPARE(sources.selectedSources(), QList<bool>());
        sources.setSources({ &first, &second }, { false, true });
        QCOMPARE(sources.selectedSources(), QList<bool>({ false, true }));
    } else if (dialog.startsWith(QLatin1String("source properties"))) {
        FakeSource first(QStringLiteral("u1"), QStringLiteral("First"));
        UlvoSourcePropertiesDialog properties(nullptr);
        if (dialog.endsWith(QLatin1String("a line first")))
            properties.showProperty(QStringLiteral("signedIn"), QStringLiteral("false"));
        else
            properties.setSources({ &first });
        QVERIFY(properties.isFormBuilt());
        QVERIFY(child<QComboBox>(&properties, "m_sourceCombo"));
    } else if (dialog == QLatin1String("create playlist")) {
        UlvoPlaylistDialog playlist(nullptr, nullptr);
        playlist.setText(QStringLiteral("Mix"));
        QCOMPARE(playlist.text(), QStringLiteral("Mix"));
    } else if (dialog == QLatin1String("play URI")) {
        UlvoPlayUriDialog playUri(nullptr);
        QVERIFY(!playUri.isFormBuilt());
        playUri.addUri(QStringLiteral("http://127.0.0.1/a.ogg"));
        QCOMPARE(child<QListWidget>(&playUri, "m_playlistView")->count(), 1);
        QVERIFY(!playUri.isPlaylist());
        playUri.clearUriList();
        QCOMPARE(child<QListWidget>(&playUri, "m_playlistView")->count(), 0);
    } else if (dialog == QLatin1String("load plugins")) {
        UlvoSelectItemsDialog plugins(QStringLiteral("Load plugins"), nullptr);
        QCOMPARE(plugins.windowTitle(), QStringLiteral("Load plugins"));
        auto* item = new QListWidgetItem(QStringLiteral("/p/libfoo.so"));
        plugins.setSelectedItems({ item }, true);
        QCOMPARE(plugins.selectedItems(), QList<QListWidgetItem*>({ item }));
        QCOMPARE(item->text(), QStringLiteral("libfoo"));
        // The form's own title gives way to the one the dialog was made with.
        QCOMPARE(plugins.windowTitle(), QStringLiteral("Load plugins"));
    } else {
        QFAIL("no such dialog in the table");
    }
}

void TestLazyDialogs::openingBuildsTheWidgets_data()
{
    QTest::addColumn<QString>("form");
    for (const char* form : { "HelpDialog", "VolumeDialog", "RendererErrorLogDialog",
                              "SearchDialog", "SelectSourcesDialog", "SourcePropertiesDialog",
                              "CreatePlaylistDialog", "PlayUriDialog", "LoadPluginsDialog" })
        QTest::newRow(form) << QString::fromLatin1(form);
}

void TestLazyDialogs::openingBuildsTheWidgets()
{
    QFETCH(QString, form);
    std::unique_ptr<QDialog> made(form == QLatin1String("HelpDialog")
                                      ? new UlvoHelpDialog(nullptr)
                                      : makeDialogWithoutWidgets(form));
    auto* dialog = qobject_cast<UlvoLazyDialog*>(made.get());
    QVERIFY(dialog);
    QVERIFY(!dialog->isFormBuilt());

    bool builtWhenShown = false;
    int buttonsWhenShown = 0;
    QTimer::singleShot(0, dialog, [&] {
        builtWhenShown = dialog->isVisible() && dialog->isFormBuilt();
        buttonsWhenShown = dialog->findChildren<QAbstractButton*>().size();
        dialog->reject();
    });
    QCOMPARE(dialog->exec(), int(QDialog::Rejected));
    QVERIFY(builtWhenShown);
    QVERIFY(buttonsWhenShown > 0);
    QCOMPARE(dialog->objectName(), form);
}

ULVO_TEST_MAIN(TestLazyDialogs)
#include "tst_gui_dialogs_lazy.moc"
