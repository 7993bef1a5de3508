/*
 * Times how long plain TagLib reads take over a list of files. The threads share one atomic index
 * into the paths, and the measured time covers starting and joining them as well as the reads.
 */
#include "BareTagLibLoop.h"

#include <QElapsedTimer>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <atomic>
#include <thread>
#include <vector>

BareTagLibLoop::BareTagLibLoop(const QByteArrayList& paths, int threads)
    : m_paths(paths)
    , m_threads(qMax(1, threads))
{
}

double BareTagLibLoop::run(int* read) const
{
    QElapsedTimer clock;
    clock.start();
    std::atomic_int next(0);
    std::atomic_int done(0);
    std::atomic<qint64> checksum(0);
    std::vector<std::thread> readers;
    for (int t = 0; t < m_threads; ++t) {
        readers.emplace_back([&] {
            qint64 sum = 0;
            int count = 0;
            // The atomic increment hands out each index once, so no list entry is read twice; a
            // thread stops at the first index past the end.
            for (int i = next++; i < m_paths.size(); i = next++) {
                TagLib::FileRef file(m_paths.at(i).constData(), true,
                                     TagLib::AudioProperties::Average);
                if (file.isNull() || !file.tag() || !file.audioProperties())
                    continue;
                const TagLib::Tag* tag = file.tag();
                sum += tag->title().size() + tag->artist().size() + tag->album().size()
                    + tag->genre().size() + tag->track()
                    + file.audioProperties()->lengthInMilliseconds();
                ++count;
            }
            // Totals reach the shared atomics once per thread, so inside the loop the threads
            // share only the index.
            checksum += sum;
            done += count;
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    *read = done;
    // Keeps the reads from being optimised away.
    if (checksum == 42)
        ++*read;
    return clock.nsecsElapsed() / 1e6;
}
