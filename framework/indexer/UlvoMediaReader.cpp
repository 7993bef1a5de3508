#include "UlvoMediaReader_p.h"

#include "UlvoEmbeddedPicture.h"
#include "UlvoMediaStore.h"
#include "UlvoMpegFrameScan.h"
#include "UlvoPlaylistFile_p.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/xiphcomment.h>

namespace {

constexpr GstClockTime DiscoverTimeout = 10 * GST_SECOND;

QString fromTagLib(const TagLib::String& text)
{
    return QString::fromUtf8(text.toCString(true)).trimmed();
}

QString tagString(const GstTagList* tags, const char* tag)
{
    gchar* value = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &value))
        return QString();
    const QString text = QString::fromUtf8(value).trimmed();
    g_free(value);
    return text;
}

int seconds(GstClockTime time)
{
    return GST_CLOCK_TIME_IS_VALID(time) ? int((time + GST_SECOND / 2) / GST_SECOND) : -1;
}

// The text after the file name's last dot, in lower case.
QString suffixOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot + 1).toLower() : QString();
}

// TagLib picks its parser by the extension and can take another format's
// bytes for frames of its own; a file whose first bytes contradict its
// extension goes to the discoverer, which looks at the content. Reads the
// head of the stream TagLib then parses, and puts it back at the start.
bool contentMatchesExtension(TagLib::IOStream& stream, const QString& suffix)
{
    const TagLib::ByteVector bytes = stream.readBlock(12);
    stream.seek(0);
    const QByteArray head(bytes.data(), int(bytes.size()));
    if (suffix == "ogg" || suffix == "oga" || suffix == "opus" || suffix == "spx")
        return head.startsWith("OggS");
    if (suffix == "flac")
        return head.startsWith("fLaC") || head.startsWith("ID3");
    if (suffix == "mp3") {
        const bool sync = head.size() >= 2 && quint8(head[0]) == 0xFF
            && (quint8(head[1]) & 0xE0) == 0xE0;
        return head.startsWith("ID3") || sync;
    }
    if (suffix == "wav")
        return head.startsWith("RIFF");
    if (suffix == "m4a")
        return head.mid(4, 4) == "ftyp";
    return true;
}

QString firstValue(const TagLib::StringList& values)
{
    return values.isEmpty() ? QString() : fromTagLib(values.front());
}

QString albumArtistOf(const TagLib::Ogg::XiphComment& xiph)
{
    const TagLib::Ogg::FieldListMap& fields = xiph.fieldListMap();
    const auto found = fields.find("ALBUMARTIST");
    return found != fields.end() ? firstValue(found->second) : QString();
}

// As the tag's property map has it: TPE2 frames and user text frames
// described "ALBUMARTIST" in any case, in the order the tag holds them.
QString albumArtistOf(const TagLib::ID3v2::Tag& id3)
{
    for (const TagLib::ID3v2::Frame* frame : id3.frameList()) {
        if (frame->frameID() == "TPE2") {
            const auto* text = static_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
            if (!text->fieldList().isEmpty())
                return firstValue(text->fieldList());
        } else if (frame->frameID() == "TXXX") {
            const auto* user = static_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(
                frame);
            if (user->description().upper() == "ALBUMARTIST" && user->fieldList().size() > 1)
                return fromTagLib(user->fieldList()[1]);
        }
    }
    return QString();
}

// The album artist, the first value of the file's ALBUMARTIST property.
// Building the whole property map costs as much as parsing some files, so
// a file that carries one tag only is read straight from that tag; a file
// with several kinds of tag gets the map TagLib merges from them.
QString albumArtistOf(const TagLib::FileRef& file)
{
    TagLib::File* parsed = file.file();
    if (const auto* xiph = dynamic_cast<const TagLib::Ogg::XiphComment*>(file.tag()))
        return albumArtistOf(*xiph);
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(parsed)) {
        if (!flac->hasID3v1Tag() && !flac->hasID3v2Tag())
            return flac->hasXiphComment() ? albumArtistOf(*flac->xiphComment()) : QString();
    } else if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(parsed)) {
        if (!mpeg->hasID3v1Tag() && !mpeg->hasAPETag())
            return mpeg->hasID3v2Tag() ? albumArtistOf(*mpeg->ID3v2Tag()) : QString();
    }
    const TagLib::PropertyMap properties = parsed->properties();
    const auto found = properties.find("ALBUMARTIST");
    return found != properties.end() ? firstValue(found->second) : QString();
}

// Nearest whole seconds, as the discoverer's durations are rounded.
int roundedSeconds(qint64 ms)
{
    return int((ms + 500) / 1000);
}

// The downloads folder with a closing slash; empty when there is none.
QString downloadsPrefix()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QString() : downloads + QLatin1Char('/');
}

// The index's form of a playlist file's entry; a note for one that names a
// file not there.
UlvoStoredPlaylist::Item storedItem(const UlvoPlaylistFile::Entry& entry, QStringList* notes)
{
    UlvoStoredPlaylist::Item item;
    item.uri = UlvoMediaStore::canonicalUri(entry.uri.toString(QUrl::FullyEncoded));
    item.title = entry.title;
    item.duration = qMax(0, entry.seconds);
    const QUrl url(item.uri);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        notes->append(QStringLiteral("names a missing file: %1").arg(url.toLocalFile()));
    return item;
}

} // namespace

UlvoMediaReader::UlvoMediaReader(UlvoFolderArt* sharedFolderArt)
    : m_discoverer(nullptr)
    , m_context(g_main_context_new())
    , m_downloads(downloadsPrefix())
    , m_folderArt(sharedFolderArt ? sharedFolderArt : &m_ownFolderArt)
{
    g_main_context_push_thread_default(m_context);
}

UlvoMediaReader::~UlvoMediaReader()
{
    if (m_discoverer)
        g_object_unref(m_discoverer);
    // Sources the discoverer may have left behind belong to this context.
    while (g_main_context_iteration(m_context, FALSE)) { }
    g_main_context_pop_thread_default(m_context);
    g_main_context_unref(m_context);
}

bool UlvoMediaReader::isDownloaded(const QString& path) const
{
    return !m_downloads.isEmpty() && path.startsWith(m_downloads);
}

UlvoMediaReader::FileClass UlvoMediaReader::classify(const QString& path)
{
    static const QSet<QString> audio = {
        "mp3", "ogg", "oga", "opus", "flac", "m4a", "aac",  "wav",
        "wma", "spx", "wv",  "ape",  "mpc",  "aif", "aiff", "mka"
    };
    static const QSet<QString> video = { "webm", "mkv",  "ogv", "mp4", "m4v", "avi", "mov",
                                         "mpg",  "mpeg", "wmv", "flv", "3gp", "ts" };
    static const QSet<QString> playlists = { "m3u", "m3u8", "pls" };
    // The text after the file name's last dot, as QFileInfo::suffix() has it
    // (the indexer asks for every file it walks).
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > slash ? path.mid(dot + 1).toLower() : QString();
    if (audio.contains(suffix))
        return Audio;
    if (video.contains(suffix))
        return Video;
    if (playlists.contains(suffix))
        return PlaylistFile;
    return NotMedia;
}

UlvoMediaReadResult UlvoMediaReader::read(const QString& path, const UlvoFileStamp& stamp)
{
    return read(path, UlvoMediaStore::canonicalUri(path), stamp);
}

UlvoMediaReadResult UlvoMediaReader::read(const QString& path, const QString& uri,
                                          const UlvoFileStamp& stamp)
{
    UlvoMediaReadResult result;
    result.path = path;
    result.uri = uri;
    result.stamp = stamp;
    const FileClass fileClass = classify(path);
    qint64 lengthMs = 0;
    if (fileClass == PlaylistFile) {
        readPlaylist(&result);
    } else if (stamp.size == 0) {
        result.error = QStringLiteral("empty file");
    } else if (fileClass == Audio && readWithTagLib(&result, &lengthMs)) {
        // TagLib accepts some files it finds no audio in (a zero length):
        // those count only if GStreamer can decode them.
        if (lengthMs <= 0 && !readWithDiscoverer(&result, true)) {
            result.kind = UlvoMediaReadResult::Unreadable;
            result.error = QStringLiteral("no audio stream could be read");
        }
    } else {
        readWithDiscoverer(&result, false);
    }
    if (result.kind == UlvoMediaReadResult::Song && result.song.artUri.isEmpty())
        result.song.artUri = m_folderArt->pictureFor(path);
    if (result.kind == UlvoMediaReadResult::Unreadable && !QFileInfo::exists(path))
        result.kind = UlvoMediaReadResult::Vanished;
    return result;
}

bool UlvoMediaReader::readWithTagLib(UlvoMediaReadResult* result, qint64* lengthMs)
{
    const QByteArray name = QFile::encodeName(result->path);
    const QString suffix = suffixOf(result->path);
    // One descriptor for the look at the head and for TagLib's parse.
    TagLib::FileStream stream(name.constData(), true);
    if (!stream.isOpen() || !contentMatchesExtension(stream, suffix))
        return false;
    // An MP3's length is counted here (UlvoMpegFrameScan): TagLib's own,
    // where no header counts the frames, is a guess from the first frame
    // after a search backwards from the end for the last one, which costs
    // more than all the rest of reading the file.
    const bool mp3 = suffix == QLatin1String("mp3");
    TagLib::FileRef file(&stream, !mp3, TagLib::AudioProperties::Average);
    if (file.isNull() || !file.tag() || (!mp3 && !file.audioProperties()))
        return false;
    const TagLib::Tag* tag = file.tag();
    UlvoSongRecord& song = result->song;
    song.uri = result->uri;
    song.title = fromTagLib(tag->title());
    song.artist = fromTagLib(tag->artist());
    song.album = fromTagLib(tag->album());
    song.genre = fromTagLib(tag->genre());
    song.track = int(tag->track());
    song.albumArtist = albumArtistOf(file);
    if (UlvoEmbeddedPicture::exists(file.file()))
        song.artUri = result->uri;
    if (!mp3) {
        *lengthMs = file.audioProperties()->lengthInMilliseconds();
    } else if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file.file())) {
        *lengthMs = qMax<qint64>(0,
                                 UlvoMpegFrameScan::milliseconds(stream, mpeg->firstFrameOffset()));
    }
    song.duration = roundedSeconds(*lengthMs);
    if (song.title.isEmpty())
        song.title = QFileInfo(result->path).completeBaseName();
    song.downloaded = isDownloaded(result->path);
    song.stamp = result->stamp;
    result->kind = UlvoMediaReadResult::Song;
    return true;
}

GstDiscoverer* UlvoMediaReader::discoverer(QString* error)
{
    if (!m_discoverer) {
        GError* gerror = nullptr;
        // GStreamer starts when a file first needs it (gst_init_check is
        // thread-safe and does nothing the second time): a run that TagLib
        // can serve alone never pays for loading its registry.
        if (!gst_init_check(nullptr, nullptr, &gerror)) {
            *error = gerror ? QString::fromUtf8(gerror->message)
                            : QStringLiteral("GStreamer cannot start");
            g_clear_error(&gerror);
            return nullptr;
        }
        m_discoverer = gst_discoverer_new(DiscoverTimeout, &gerror);
        if (!m_discoverer) {
            *error = gerror ? QString::fromUtf8(gerror->message)
                            : QStringLiteral("no GStreamer discoverer");
            g_clear_error(&gerror);
        }
    }
    return m_discoverer;
}

bool UlvoMediaReader::readWithDiscoverer(UlvoMediaReadResult* result, bool durationOnly)
{
    QString error;
    GstDiscoverer* disc = discoverer(&error);
    if (!disc) {
        result->error = error;
        return false;
    }
    GError* gerror = nullptr;
    const QByteArray uri = result->uri.toUtf8();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(disc, uri.constData(), &gerror);
    const GstDiscovererResult status = info ? gst_discoverer_info_get_result(info)
                                            : GST_DISCOVERER_ERROR;
    if (status != GST_DISCOVERER_OK) {
        if (!durationOnly) {
            result->error = gerror ? QString::fromUtf8(gerror->message)
                                   : QStringLiteral("not a media file GStreamer can read");
        }
        g_clear_error(&gerror);
        if (info)
            gst_discoverer_info_unref(info);
        return false;
    }
    g_clear_error(&gerror);
    const int duration = seconds(gst_discoverer_info_get_duration(info));
    if (durationOnly) {
        result->song.duration = qMax(0, duration);
        gst_discoverer_info_unref(info);
        return true;
    }
    bool hasVideo = false;
    GList* videos = gst_discoverer_info_get_video_streams(info);
    for (GList* it = videos; it; it = it->next) {
        if (!gst_discoverer_video_info_is_image(GST_DISCOVERER_VIDEO_INFO(it->data)))
            hasVideo = true;
    }
    gst_discoverer_stream_info_list_free(videos);
    GList* audios = gst_discoverer_info_get_audio_streams(info);
    const bool hasAudio = audios != nullptr;
    gst_discoverer_stream_info_list_free(audios);
    const QFileInfo file(result->path);
    if (hasVideo) {
        UlvoVideoRecord& video = result->video;
        video.uri = result->uri;
        video.fileName = file.fileName();
        video.title = tagString(gst_discoverer_info_get_tags(info), GST_TAG_TITLE);
        video.duration = duration;
        video.size = result->stamp.size;
        video.stamp = result->stamp;
        result->kind = UlvoMediaReadResult::Video;
    } else if (hasAudio) {
        const GstTagList* tags = gst_discoverer_info_get_tags(info);
        UlvoSongRecord& song = result->song;
        song.uri = result->uri;
        song.title = tagString(tags, GST_TAG_TITLE);
        song.artist = tagString(tags, GST_TAG_ARTIST);
        song.albumArtist = tagString(tags, GST_TAG_ALBUM_ARTIST);
        song.album = tagString(tags, GST_TAG_ALBUM);
        song.genre = tagString(tags, GST_TAG_GENRE);
        guint track = 0;
        if (tags && gst_tag_list_get_uint(tags, GST_TAG_TRACK_NUMBER, &track))
            song.track = int(track);
        song.duration = qMax(0, duration);
        if (song.title.isEmpty())
            song.title = file.completeBaseName();
        song.downloaded = isDownloaded(result->path);
        song.stamp = result->stamp;
        result->kind = UlvoMediaReadResult::Song;
    } else {
        result->error = QStringLiteral("no audio or video stream");
    }
    gst_discoverer_info_unref(info);
    return result->kind != UlvoMediaReadResult::Unreadable;
}

void UlvoMediaReader::readPlaylist(UlvoMediaReadResult* result)
{
    const UlvoPlaylistFile::Result file = UlvoPlaylistFile::read(result->path);
    if (file.outcome == UlvoPlaylistFile::Unreadable) {
        result->error = file.problem;
        return;
    }
    if (file.outcome != UlvoPlaylistFile::Read) {
        result->error = QStringLiteral("not a playlist the parser can read");
        return;
    }
    if (!file.problem.isEmpty())
        result->notes.append(file.problem);
    UlvoStoredPlaylist& playlist = result->playlist;
    for (const UlvoPlaylistFile::Entry& entry : file.entries)
        playlist.items.append(storedItem(entry, &result->notes));
    playlist.fileUri = result->uri;
    playlist.name = file.title.trimmed();
    if (playlist.name.isEmpty())
        playlist.name = QFileInfo(result->path).completeBaseName();
    playlist.sourceUuid = QStringLiteral("UlvoTrackerSource");
    result->kind = UlvoMediaReadResult::Playlist;
}
