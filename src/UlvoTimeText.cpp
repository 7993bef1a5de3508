/*
 * Formats whole seconds for the duration labels and swaps the position inside a text already
 * shown. The trailing " /" ties the methods together: positionLine and durationText write it, and
 * withPosition finds the position by it.
 */
#include "UlvoTimeText.h"

#include <QChar>
#include <QRegExp>

namespace {

const QChar kZero(QLatin1Char('0'));

} // namespace

QString UlvoTimeText::positionLine(int seconds)
{
    return QStringLiteral("%1:%2 /").arg(seconds / 60).arg(seconds % 60, 2, 10, kZero);
}

// Hours are not split off: 3725 seconds give "62:05".
QString UlvoTimeText::minutesAndSeconds(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, kZero);
}

QString UlvoTimeText::durationText(int seconds)
{
    return QStringLiteral("%1:%2 /\n%3:%4")
        .arg(0)
        .arg(0, 2, 10, kZero)
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, kZero);
}

QString UlvoTimeText::withPosition(const QString& text, int seconds)
{
    // The slash keeps the duration line out of the match: for 75 seconds, "0:00 /\n3:20" becomes
    // "1:15 /\n3:20".
    static const QRegExp positionPattern(QStringLiteral("\\d\\d{0,2}:\\d\\d /"), Qt::CaseSensitive,
                                         QRegExp::RegExp);
    QString result = text;
    return result.replace(positionPattern, positionLine(seconds));
}
