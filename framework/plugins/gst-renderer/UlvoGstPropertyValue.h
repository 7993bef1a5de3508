#pragma once

#include <QRect>
#include <QString>
#include <QVariant>

// Reads renderer property values that may arrive as their own type or as
// text. Each reader returns false for a value that does not fit, so the caller
// can refuse it rather than guess.
class UlvoGstPropertyValue
{
public:
    static bool toBool(const QVariant& value, bool* result);
    static bool toInt(const QVariant& value, int* result);
    static bool toDouble(const QVariant& value, double* result);
    static bool toWindowId(const QVariant& value, quintptr* result);
    // "x,y,w,h" in decimal (spaces allowed), width and height above 0.
    static bool toRectangle(const QVariant& value, QRect* result);
    static QString rectangleText(const QRect& rectangle);

private:
    static bool isNumber(const QVariant& value);
};
