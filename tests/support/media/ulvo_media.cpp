// Makes one media file with the suites' generator, for scripts:
//   ulvo-media audio FILE [--title T] [--artist A] [--album B] [--track N]
//                         [--seconds S] [--frequency HZ]
//   ulvo-media video FILE [--seconds S] [--silent]
// The format follows FILE's extension (.ogg, .opus, .flac, .mp3; video is
// WebM). The file appears whole or not at all. Exit status 0 when it was
// made, 1 when it could not be (the reason on standard error), 2 on a usage
// error.

#include "MediaFixtures.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

int fail(const QString& message, int status)
{
    QTextStream(stderr) << "ulvo-media: " << message << '\n';
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes a tagged tone or a test video."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("kind"), QStringLiteral("audio or video"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the file to make"));
    const QCommandLineOption title(QStringLiteral("title"), QStringLiteral("Title tag."),
                                   QStringLiteral("text"));
    const QCommandLineOption artist(QStringLiteral("artist"), QStringLiteral("Artist tag."),
                                    QStringLiteral("text"));
    const QCommandLineOption album(QStringLiteral("album"), QStringLiteral("Album tag."),
                                   QStringLiteral("text"));
    const QCommandLineOption track(QStringLiteral("track"), QStringLiteral("Track number."),
                                   QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length."),
                                     QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption frequency(QStringLiteral("frequency"),
                                       QStringLiteral("Pitch of the tone."), QStringLiteral("hz"),
                                       QStringLiteral("440"));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("A video with no sound."));
    parser.addOptions({ title, artist, album, track, seconds, frequency, silent });
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const QString kind = arguments.value(0);
    if (arguments.size() != 2 || (kind != QLatin1String("audio") && kind != QLatin1String("video")))
        return fail(QStringLiteral("usage: ulvo-media audio|video FILE [options]"), 2);
    bool numbers = true;
    bool ok = false;
    const double length = parser.value(seconds).toDouble(&ok);
    numbers = numbers && ok && length > 0;
    const int trackNumber = parser.value(track).toInt(&ok);
    numbers = numbers && ok;
    const int pitch = parser.value(frequency).toInt(&ok);
    numbers = numbers && ok && pitch > 0;
    if (!numbers)
        return fail(QStringLiteral("--seconds, --track and --frequency take numbers"), 2);

    QString why;
    if (!MediaFixtures::available(&why))
        return fail(why, 1);
    const QFileInfo file(arguments.at(1));
    MediaFixtures media(file.absolutePath());
    bool made = false;
    if (kind == QLatin1String("audio")) {
        const MediaFixtures::Tags tags{ parser.value(title), parser.value(artist),
                                        parser.value(album), QString(), trackNumber };
        made = media.audio(file.fileName(), tags, length, pitch);
    } else {
        MediaFixtures::Clip clip(qMax(1, qRound(length)));
        clip.sound = !parser.isSet(silent);
        made = media.video(file.fileName(), clip);
    }
    return made
        ? 0
        : fail(QStringLiteral("cannot make %1: %2").arg(file.filePath(), media.lastError()), 1);
}
