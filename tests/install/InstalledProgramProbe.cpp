// Loaded into an installed program with LD_PRELOAD, it reports on standard
// output what a tester looks at, without changing the program:
//   ulvo-probe: renderers A|B    the renderer combo's texts, at each change
//   ulvo-probe: library PATH     each framework library the process mapped,
//                                once the combo lists what ULVO_PROBE_WANT names
// ULVO_PROBE_WANT names renderers, comma-separated. Once the combo lists all
// of them the probe closes the program's windows, and the program ends the
// way it ends when a tester closes it.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <link.h>

namespace {

const char kRendererCombo[] = "m_music_rendererCombo";

QComboBox* rendererCombo()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String(kRendererCombo))
            return qobject_cast<QComboBox*>(widget);
    }
    return nullptr;
}

QStringList itemTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

int printFrameworkLibrary(dl_phdr_info* info, size_t, void*)
{
    const QString path = QString::fromLocal8Bit(info->dlpi_name);
    if (path.contains(QLatin1String("/libqulvo")) || path.contains(QLatin1String("/libulvo-")))
        std::printf("ulvo-probe: library %s\n", info->dlpi_name);
    return 0;
}

class Probe : public QObject
{
public:
    Probe()
        : QObject(qApp)
        , m_wanted(
              qEnvironmentVariable("ULVO_PROBE_WANT").split(QLatin1Char(','), Qt::SkipEmptyParts))
    {
        connect(&m_poll, &QTimer::timeout, this, &Probe::look);
        m_poll.start(100);
    }

private:
    void look()
    {
        const QComboBox* combo = rendererCombo();
        if (!combo)
            return;
        const QStringList texts = itemTexts(combo);
        if (texts != m_seen) {
            m_seen = texts;
            std::printf("ulvo-probe: renderers %s\n", qPrintable(texts.join(QLatin1Char('|'))));
        }
        for (const QString& name : m_wanted) {
            if (!texts.contains(name))
                return;
        }
        m_poll.stop();
        dl_iterate_phdr(printFrameworkLibrary, nullptr);
        std::fflush(stdout);
        QApplication::closeAllWindows();
    }

    QStringList m_wanted;
    QStringList m_seen;
    QTimer m_poll;
};

// Runs as the application object is made: too early for widgets, so the
// probe starts from the event loop.
void startProbe()
{
    QMetaObject::invokeMethod(
        qApp, []() { new Probe(); }, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
