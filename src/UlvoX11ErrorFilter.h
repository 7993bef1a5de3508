#pragma once

#include <QAbstractNativeEventFilter>

// Keeps one X error out of the log that is nobody's fault: hiding a modal
// box, Qt looks for the window now under the pointer by walking the window
// tree down from the root, through the window manager's frames, while the
// manager is destroying the frame of that very box. The lookup then fails
// with BadWindow on TranslateCoords, naming a window that is not ours, and
// Qt prints it as an error. Errors about our own windows still get through.
class UlvoX11ErrorFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // True for the error that the window-tree walk meets; `ownWindow` tells
    // whether a window id is one of this program's.
    static bool isFrameRace(int errorCode, int majorCode, bool ownWindow);
};
