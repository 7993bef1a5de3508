// An indexing run in a process of its own, for the test that kills one
// midway: ulvo-index-probe STORE FOLDER stores one file a transaction, on
// one reader, and takes its time after each (so the test can kill it with
// some files stored and some not).

#include "UlvoIndexer.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    UlvoIndexer indexer;
    indexer.setStorePath(QString::fromLocal8Bit(argv[1]));
    indexer.setFolders({ QString::fromLocal8Bit(argv[2]) });
    indexer.setThreadCount(1);
    indexer.setBatchSize(1);
    indexer.setProgress(
        [](int, int) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); });
    return indexer.run().anythingDone() ? 0 : 1;
}
