#pragma once

#include "ui_VolumeDialog.h"

#include "UlvoLazyDialog.h"
#include <QPointer>

class UlvoRenderer;

// Sends every slider movement to the renderer as its "volume" at once; there
// is nothing to confirm or undo.
class UlvoVolumeDialog : public UlvoLazyDialog, private Ui::VolumeDialog
{
    Q_OBJECT
public:
    explicit UlvoVolumeDialog(QWidget* parent);
    ~UlvoVolumeDialog() override;

    void setVolume(int volume, UlvoRenderer* renderer);
    void setRange(int minimum, int maximum);
    int volume();

public slots:
    void increase();
    void decrease();
    void updateVolumeField(int volume);

private:
    // Guarded: the renderer may be withdrawn while the dialog stays open.
    QPointer<UlvoRenderer> m_renderer;

protected:
    void buildForm() override;
};
