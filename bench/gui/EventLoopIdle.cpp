#include "EventLoopIdle.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace EventLoopIdle {

bool run(int timeoutMs)
{
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    QElapsedTimer clock;
    clock.start();
    // Two empty passes in a row: an event handled in the first may post
    // another that only the next pass sees.
    int emptyPasses = 0;
    while (emptyPasses < 2) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Outside exec() the dispatcher leaves deferred deletions alone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        emptyPasses = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : emptyPasses + 1;
    }
    return true;
}

} // namespace EventLoopIdle
