/*
 * Converts property values that arrive as numbers, flags, rectangles or text. Each reader checks
 * the stored type first, then converts, then checks the range, and writes `result` only when it
 * returns true, so a caller's variable is untouched by a refusal. isNumber() is the shared gate
 * that keeps out types QVariant would otherwise convert silently.
 */
#include "UlvoGstPropertyValue.h"

#include <QStringList>

#include <climits>
#include <cmath>

// A number counts as true unless it is 0, but text has to be one of four words: the number 2 is
// true, the text "2" is refused.
bool UlvoGstPropertyValue::toBool(const QVariant& value, bool* result)
{
    if (value.userType() == QMetaType::Bool || isNumber(value)) {
        *result = value.toBool();
        return true;
    }
    if (value.userType() != QMetaType::QString)
        return false;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        *result = true;
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        *result = false;
        return true;
    }
    return false;
}

// A floating-point value is rounded, so 2.5 gives 3, while the text "2.5" is refused because text
// has to be a whole number.
bool UlvoGstPropertyValue::toInt(const QVariant& value, int* result)
{
    bool ok = false;
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float) {
        const double number = value.toDouble();
        // The bound keeps std::lround() and the cast to int within range; infinities and NaN are
        // refused as well.
        ok = std::isfinite(number) && std::abs(number) < 1e9;
        if (ok)
            *result = int(std::lround(number));
        return ok;
    }
    if (!isNumber(value) && value.userType() != QMetaType::QString)
        return false;
    // Read as 64 bits first, so that 3000000000 is seen as too large below instead of wrapping.
    const qlonglong number = value.userType() == QMetaType::QString
        ? value.toString().trimmed().toLongLong(&ok)
        : value.toLongLong(&ok);
    ok = ok && number >= INT_MIN && number <= INT_MAX;
    if (ok)
        *result = int(number);
    return ok;
}

bool UlvoGstPropertyValue::toDouble(const QVariant& value, double* result)
{
    if (!isNumber(value) && value.userType() != QMetaType::QString)
        return false;
    bool ok = false;
    const double number = value.userType() == QMetaType::QString
        ? value.toString().trimmed().toDouble(&ok)
        : value.toDouble(&ok);
    ok = ok && std::isfinite(number);
    if (ok)
        *result = number;
    return ok;
}

bool UlvoGstPropertyValue::toWindowId(const QVariant& value, quintptr* result)
{
    if (!isNumber(value) && value.userType() != QMetaType::QString)
        return false;
    bool ok = false;
    // Base 0 lets the text choose its notation: "0x1a" gives 26, as does "26".
    const qulonglong id = value.userType() == QMetaType::QString
        ? value.toString().trimmed().toULongLong(&ok, 0)
        : value.toULongLong(&ok);
    // Read as unsigned, a negative number would turn into a huge id, so its sign is checked
    // separately.
    const bool negative = isNumber(value) && value.toLongLong() < 0;
    ok = ok && !negative;
    if (ok)
        *result = quintptr(id);
    return ok;
}

bool UlvoGstPropertyValue::toRectangle(const QVariant& value, QRect* result)
{
    // Only the size is checked; a negative x or y is allowed, here as in text.
    if (value.userType() == QMetaType::QRect) {
        const QRect rectangle = value.toRect();
        if (rectangle.width() <= 0 || rectangle.height() <= 0)
            return false;
        *result = rectangle;
        return true;
    }
    if (value.userType() != QMetaType::QString)
        return false;
    const QStringList parts = value.toString().split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // An empty part fails to convert, so "0,0,,480" is refused although it has four parts.
        numbers[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return false;
    // QRect keeps the far edges, not the size, and reaches them through
    // x + width: that sum must be an int as well.
    if (qint64(numbers[0]) + numbers[2] > INT_MAX || qint64(numbers[1]) + numbers[3] > INT_MAX)
        return false;
    *result = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

// A null rectangle, as a default QRect is, gives empty text.
QString UlvoGstPropertyValue::rectangleText(const QRect& rectangle)
{
    if (rectangle.isNull())
        return QString();
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rectangle.x())
        .arg(rectangle.y())
        .arg(rectangle.width())
        .arg(rectangle.height());
}

// Bool is left out on purpose for the other readers: toInt() refuses a flag, and toBool() names
// the type itself.
bool UlvoGstPropertyValue::isNumber(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
