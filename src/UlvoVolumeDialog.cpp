/*
 * Keeps a slider, a text field and a renderer's volume in step, with the slider as the one holder
 * of the value. The buttons and setVolume only move the slider; its valueChanged signal then runs
 * updateVolumeField, which writes to the field and the renderer. The slider emits that signal only
 * when its value really changes.
 */
#include "UlvoVolumeDialog.h"

#include "UlvoRenderer.h"

#include <QDebug>

UlvoVolumeDialog::UlvoVolumeDialog(QWidget* parent)
    : UlvoLazyDialog(parent)
{
    qDebug() << "UlvoVolumeDialog::UlvoVolumeDialog";
}

void UlvoVolumeDialog::buildForm()
{
    setupUi(this);
    connect(m_doneButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(m_upButton, SIGNAL(clicked()), this, SLOT(increase()));
    connect(m_downButton, SIGNAL(clicked()), this, SLOT(decrease()));
    connect(m_volumeSlider, SIGNAL(valueChanged(int)), this, SLOT(updateVolumeField(int)));
}

UlvoVolumeDialog::~UlvoVolumeDialog()
{
    qDebug() << "UlvoVolumeDialog::~UlvoVolumeDialog";
}

void UlvoVolumeDialog::setVolume(int volume, UlvoRenderer* renderer)
{
    qDebug() << "UlvoVolumeDialog::setVolume";
    ensureForm();
    // The renderer first: the move below already belongs to the new one.
    m_renderer = renderer;
    // The slider clamps to its present range, so a new range has to be set before the volume: 80
    // in a range of 0 to 50 would become 50.
    m_volumeSlider->setValue(volume);
}

void UlvoVolumeDialog::setRange(int minimum, int maximum)
{
    qDebug() << "UlvoVolumeDialog::setRange";
    ensureForm();
    // A value outside the new range is moved to its nearest end, and that move reaches the
    // renderer held at this time.
    m_volumeSlider->setRange(minimum, maximum);
}

int UlvoVolumeDialog::volume()
{
    qDebug() << "UlvoVolumeDialog::volume";
    ensureForm();
    return m_volumeSlider->value();
}

void UlvoVolumeDialog::increase()
{
    ensureForm();
    const int value = m_volumeSlider->value();
    qDebug() << "UlvoVolumeDialog::increase" << value;
    // At the top of the range the sum is clamped back to the old value, and nothing is sent.
    m_volumeSlider->setValue(value + m_volumeSlider->singleStep());
}

void UlvoVolumeDialog::decrease()
{
    ensureForm();
    const int value = m_volumeSlider->value();
    qDebug() << "UlvoVolumeDialog::decrease" << value;
    m_volumeSlider->setValue(value - m_volumeSlider->singleStep());
}

void UlvoVolumeDialog::updateVolumeField(int volume)
{
    qDebug() << "UlvoVolumeDialog::updateVolumeField" << volume;
    ensureForm();
    m_volumeField->setText(QStringLiteral("%1").arg(volume));
    if (m_renderer)
        m_renderer->setRendererProperty(QStringLiteral("volume"), QVariant(volume));
}
