#include "MonkeyLibrary.h"

#include "TesterLibrary.h"

namespace {

// Short enough that playlists end often: the end-of-playback box is one of
// the dialogs the monkey has to live with.
TesterLibrary::Contents contents()
{
    TesterLibrary::Contents contents;
    contents.songs = {
        { "One/01 Alpha.ogg", "Alpha Song", "Ada Tone", "One", 1, 1 },
        { "One/02 Beta.ogg", "Beta Song", "Ada Tone", "One", 2, 2 },
        { "Two/01 Gamma.ogg", "Gamma Song", "Bo Hum", "Two", 1, 1 },
        { "Two/02 Delta.mp3", "Delta Song", "Bo Hum", "Two", 2, 2 },
    };
    contents.videoFile = QStringLiteral("Pattern.webm");
    contents.videoSeconds = 2;
    contents.plsSongs[0] = 0;
    contents.plsSongs[1] = 3;
    contents.storedId = QStringLiteral("monkey-stored-mix");
    contents.storedSongs = { 1, 2 };
    contents.uriList = QStringList{ "music/One/01 Alpha.ogg", "videos/Pattern.webm",
                                    "music/missing.ogg", TesterLibrary::PlsFile };
    // Nothing the program opens or writes lies outside the folder.
    contents.ownCacheAndState = true;
    return contents;
}

} // namespace

MonkeyLibrary::MonkeyLibrary() = default;

QString MonkeyLibrary::folder() const
{
    return m_dir.path();
}

bool MonkeyLibrary::prepare(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!TesterLibrary::prepare(m_dir.path(), contents(), error))
        return false;
#ifdef ULVO_MONKEY_SANITIZED
    // Inside an instrumented process the GL sink takes over a second to
    // bring up its context, at every start from stopped, on the GUI thread.
    qputenv("ULVO_GST_VIDEO_SINK", "fakesink sync=true");
#endif
    return true;
}
