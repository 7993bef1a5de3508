// The renderer's textual property values ("render-rectangle", "volume",
// "xid", "playback-speed", the flags): fuzzed text through the readers the
// renderer applies, and a rectangle read back from the text it reports.
#include "UlvoFuzzSupport.h"
#include "UlvoGstPropertyValue.h"

#include <QRect>
#include <QVariant>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UlvoFuzzSupport::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QVariant text(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    bool flag = false;
    int number = 0;
    double real = 0.0;
    quintptr window = 0;
    UlvoGstPropertyValue::toBool(text, &flag);
    UlvoGstPropertyValue::toInt(text, &number);
    UlvoGstPropertyValue::toDouble(text, &real);
    UlvoGstPropertyValue::toWindowId(text, &window);

    QRect rectangle;
    if (!UlvoGstPropertyValue::toRectangle(text, &rectangle))
        return 0;
    const QString reported = UlvoGstPropertyValue::rectangleText(rectangle);
    QRect again;
    if (!UlvoGstPropertyValue::toRectangle(QVariant(reported), &again) || again != rectangle)
        UlvoFuzzSupport::fail("reported rectangle reads back otherwise", reported);
    if (!UlvoGstPropertyValue::toRectangle(QVariant(rectangle), &again) || again != rectangle)
        UlvoFuzzSupport::fail("rectangle refused as a QRect", reported);
    return 0;
}
