/*
 * Generates a repeatable library of tagged audio files and leaves it on disk for later runs. The
 * name, tags and format of a file all follow from its index, so the constructor can lay out every
 * path before anything exists. make() encodes one template per format, lets threads copy and retag
 * separate index ranges, then writes the path list and last the marker. The threads only read the
 * shared path and template lists, so both must be filled before they start.
 */
#include "TaggedFileSet.h"

#include "MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <thread>
#include <vector>

namespace {

constexpr int TracksPerAlbum = 10;
constexpr int AlbumsPerArtist = 2;
// Written last, with what was made: a set cut short by an earlier run, or
// made by another version of this generator, is made again.
const char* const Generator = "tagged-file-set 3";

// The formats, in the order the files take turns.
const char* const Suffixes[] = { "ogg", "flac", "mp3", "opus" };
constexpr int FormatCount = int(sizeof(Suffixes) / sizeof(Suffixes[0]));

TagLib::String utf8(const QString& text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

QString artistName(int file)
{
    // Two integer divisions: file 37 is in album 37 / 10 = 3, which belongs to artist 3 / 2 = 1,
    // "Artist 0001".
    const int artist = file / TracksPerAlbum / AlbumsPerArtist;
    return QStringLiteral("Artist %1").arg(artist, 4, 10, QLatin1Char('0'));
}

QString albumName(int file)
{
    return QStringLiteral("Album %1").arg(file / TracksPerAlbum, 5, 10, QLatin1Char('0'));
}

int trackOf(int file)
{
    return file % TracksPerAlbum + 1;
}

QString titleOf(int file)
{
    return QStringLiteral("Song %1 of %2").arg(trackOf(file)).arg(albumName(file));
}

// The count is part of the text, so a marker left for another number of files does not match.
QByteArray marker(int files)
{
    return QByteArray(Generator) + ' ' + QByteArray::number(files) + '\n';
}

} // namespace

TaggedFileSet::TaggedFileSet(const QString& folder, int files)
    : m_folder(QDir::cleanPath(folder))
    , m_files(files)
{
    for (int i = 0; i < m_files; ++i)
        m_paths << pathOf(i);
}

QString TaggedFileSet::folder() const
{
    return m_folder;
}

QString TaggedFileSet::pathList() const
{
    return m_folder + QStringLiteral(".paths");
}

QStringList TaggedFileSet::paths() const
{
    return m_paths;
}

QString TaggedFileSet::pathOf(int file) const
{
    const QString suffix = QString::fromLatin1(Suffixes[file % FormatCount]);
    // File 37 becomes "Artist 0001/Album 00003/08 Song 8 of Album 00003.flac" under the folder,
    // since 37 % 4 = 1 picks flac.
    return QStringLiteral("%1/%2/%3/%4 %5.%6")
        .arg(m_folder, artistName(file), albumName(file))
        .arg(trackOf(file), 2, 10, QLatin1Char('0'))
        .arg(titleOf(file), suffix);
}

bool TaggedFileSet::isComplete() const
{
    QFile done(m_folder + QStringLiteral(".complete"));
    return done.open(QIODevice::ReadOnly) && done.readAll() == marker(m_files);
}

bool TaggedFileSet::make(QString* error)
{
    if (isComplete())
        return true;
    // The marker goes first: were the run to stop during the removal below, a marker still there
    // would vouch for a half-deleted set.
    QFile::remove(m_folder + QStringLiteral(".complete"));
    // QFile::copy does not overwrite, so files left from an earlier run would make the copies
    // fail.
    QDir(m_folder).removeRecursively();
    if (!encodeTemplates(error))
        return false;
    const int threads = qBound(1, QThread::idealThreadCount(), m_files);
    // One slot per thread, so failures are recorded without a lock.
    std::vector<QString> errors(static_cast<size_t>(threads));
    std::vector<std::thread> makers;
    for (int t = 0; t < threads; ++t) {
        makers.emplace_back([this, t, threads, &errors] {
            // Each range ends where the next begins: 10 files on 4 threads split as 0-2, 2-5, 5-7
            // and 7-10, ends excluded.
            makeFiles(m_files * t / threads, m_files * (t + 1) / threads, &errors[size_t(t)]);
        });
    }
    for (std::thread& maker : makers)
        maker.join();
    for (const QString& failure : errors) {
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
    }
    QSaveFile list(pathList());
    if (!list.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1").arg(pathList());
        return false;
    }
    list.write((m_paths.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    QSaveFile done(m_folder + QStringLiteral(".complete"));
    // The list is committed before the marker is even opened, so a list that cannot be written
    // leaves no marker.
    if (!list.commit() || !done.open(QIODevice::WriteOnly) || done.write(marker(m_files)) < 0
        || !done.commit()) {
        *error = QStringLiteral("cannot mark %1 complete").arg(m_folder);
        return false;
    }
    return true;
}

bool TaggedFileSet::encodeTemplates(QString* error)
{
    MediaFixtures media(m_folder + QStringLiteral(".templates"));
    m_templates.clear();
    for (const char* suffix : Suffixes) {
        const QString name = QStringLiteral("template.%1").arg(QLatin1String(suffix));
        if (!media.audio(name, MediaFixtures::Tags())) {
            *error = QStringLiteral("cannot make the %1 template: %2")
                         .arg(QLatin1String(suffix), media.lastError());
            return false;
        }
        // The order of Suffixes must be kept, because makeFiles() picks the template by the same
        // modulo with which pathOf() picks the extension.
        m_templates << QDir::cleanPath(media.path(name));
    }
    return true;
}

// Files [first, end), on the calling thread.
bool TaggedFileSet::makeFiles(int first, int end, QString* error) const
{
    for (int i = first; i < end; ++i) {
        const QString& source = m_templates.at(i % m_templates.size());
        const QString& path = m_paths.at(i);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFile::copy(source, path)) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(source, path);
            return false;
        }
        const QByteArray name = QFile::encodeName(path);
        // The false skips reading the audio properties, as only tags are touched here.
        TagLib::FileRef file(name.constData(), false);
        if (file.isNull() || !file.tag()) {
            *error = QStringLiteral("TagLib cannot open %1").arg(path);
            return false;
        }
        TagLib::Tag* tag = file.tag();
        tag->setTitle(utf8(titleOf(i)));
        tag->setArtist(utf8(artistName(i)));
        tag->setAlbum(utf8(albumName(i)));
        tag->setGenre("Test");
        tag->setTrack(unsigned(trackOf(i)));
        if (!file.save()) {
            *error = QStringLiteral("TagLib cannot save %1").arg(path);
            return false;
        }
    }
    return true;
}
