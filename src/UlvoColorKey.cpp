/*
 * Pads the hex digits with zeros to six: 0xff gives "#0000ff".
 */
#include "UlvoColorKey.h"

#include <QChar>

QString UlvoColorKey::colorName(uint key)
{
    QString hex = QString::number(key, 16);
    if (hex.length() >= 7)
        return QString();
    while (hex.length() < 6)
        hex.prepend(QLatin1Char('0'));
    return hex.prepend(QLatin1Char('#'));
}
