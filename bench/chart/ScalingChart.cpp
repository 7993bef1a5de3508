/*
 * Collects measured points into panels by chart name and paints the panels in a grid of at most
 * two columns. add() only stores points in the order they come; draw() sizes the image and hands
 * each panel its rectangle, and drawPanel() sorts a copy of the points, fits both axes to them and
 * paints from back to front: grid, frame, labels, series, rings, legend. Positions on both axes go
 * through LogAxis, so sizes must be above zero, and figures that are not are left out.
 */
#include "ScalingChart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PanelWidth = 640;
constexpr int PanelHeight = 420;
constexpr int TitleHeight = 44;
const QColor OursColour(31, 119, 180);
const QColor BaselineColour(255, 127, 14);
const QColor FailedColour(214, 39, 40);

// A logarithmic axis over [lo, hi] (decimal logarithms) mapped onto pixels.
struct LogAxis
{
    double lo;
    double hi;
    // Pixels at lo and hi. The y axis has from below to, at the plot's bottom, so that larger
    // values rise on the screen.
    double from;
    double to;

    double at(double value) const
    {
        // With lo 0, hi 2 and pixels 0 to 100, the value 10 lands on 50. The value must be above
        // zero and hi must differ from lo.
        return from + (std::log10(value) - lo) / (hi - lo) * (to - from);
    }

    // 1, 2 and 5 times each power of ten inside the axis; the ends when
    // none falls inside.
    QVector<double> ticks() const
    {
        QVector<double> values;
        // Rounding outwards covers the part decades at both ends; the test below drops what lies
        // outside. For lo 0.5 and hi 1.5 the ticks are 5, 10 and 20.
        for (int decade = int(std::floor(lo)); decade <= int(std::ceil(hi)); ++decade) {
            for (double m : { 1.0, 2.0, 5.0 }) {
                const double v = m * std::pow(10.0, decade);
                if (std::log10(v) >= lo && std::log10(v) <= hi)
                    values << v;
            }
        }
        // A single tick gives no sense of scale, so it too is replaced by the two ends.
        if (values.size() < 2)
            values = { std::pow(10.0, lo), std::pow(10.0, hi) };
        return values;
    }
};

// Widens the range by the factor margin at each end, so that points stay off the frame: 10 to 1000
// with margin 1.6 becomes 6.25 to 1600.
LogAxis axisAround(double minimum, double maximum, double margin, double from, double to)
{
    const double lo = std::log10(minimum / margin);
    const double hi = std::log10(maximum * margin);
    // An axis without width would divide by zero in at(), so it is made one decade wide.
    return { lo, hi > lo ? hi : lo + 1, from, to };
}

QString sizeText(double size)
{
    // 2500000 becomes 2.5M and 1500 becomes 1.5k.
    if (size >= 1e6)
        return QString::number(size / 1e6, 'g', 3) + QLatin1Char('M');
    if (size >= 1e3)
        return QString::number(size / 1e3, 'g', 3) + QLatin1Char('k');
    return QString::number(size, 'g', 3);
}

QString valueText(double value)
{
    // With three digits, 'g' would turn 1234 into 1.23e+03, so values from 1000 up are written out
    // in full.
    return value >= 1000 ? QString::number(value, 'f', 0) : QString::number(value, 'g', 3);
}

void drawMarker(QPainter& painter, const QPointF& at, bool square)
{
    const QRectF box(at.x() - 4, at.y() - 4, 8, 8);
    if (square)
        painter.drawRect(box);
    else
        painter.drawEllipse(box);
}

void drawSeries(QPainter& painter, const QVector<QPointF>& points, const QColor& colour,
                Qt::PenStyle style, bool square)
{
    painter.setPen(QPen(colour, 2.5, style));
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i < points.size(); ++i)
        painter.drawLine(points.at(i - 1), points.at(i));
    // Markers come after the lines to cover their joints, with a solid pen so that a dashed series
    // keeps whole outlines. A single point shows as a marker alone.
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(colour);
    for (const QPointF& point : points)
        drawMarker(painter, point, square);
}

void drawLegend(QPainter& painter, const QRectF& plot)
{
    const QList<QPair<QString, QColor>> entries = {
        { QStringLiteral("ours"), OursColour }, { QStringLiteral("baseline"), BaselineColour }
    };
    double y = plot.top() + 14;
    for (int i = 0; i < entries.size(); ++i) {
        const double x = plot.left() + 12;
        // The pens repeat those drawPanel() gives to drawSeries(): ours solid, baseline dashed.
        // Change them together.
        painter.setPen(QPen(entries.at(i).second, 2.5, i ? Qt::DashLine : Qt::SolidLine));
        painter.drawLine(QPointF(x, y), QPointF(x + 26, y));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 32, y + 4), entries.at(i).first);
        y += 18;
    }
}

} // namespace

// The first point of a chart creates its panel and sets the unit; units passed later for the same
// name are ignored.
void ScalingChart::add(const QString& chart, const QString& unit, double size, double ours,
                       double baseline, bool holds)
{
    auto panel = std::find_if(m_panels.begin(), m_panels.end(),
                              [&chart](const Panel& p) { return p.name == chart; });
    if (panel == m_panels.end()) {
        m_panels.append({ chart, unit, {} });
        // append() may move the list's storage, so the iterator is taken afresh.
        panel = m_panels.end() - 1;
    }
    panel->points.append({ size, ours, baseline, holds });
}

int ScalingChart::panelCount() const
{
    return m_panels.size();
}

QImage ScalingChart::draw() const
{
    const int columns = qMax(1, qMin(2, m_panels.size()));
    // Rounds up: three panels take two columns and two rows, an image of 1280 by 884 pixels.
    // Without panels there is still room for one, below the title that says so.
    const int rows = qMax(1, (m_panels.size() + columns - 1) / columns);
    QImage image(columns * PanelWidth, TitleHeight + rows * PanelHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont title = painter.font();
    title.setPixelSize(18);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(0, 0, image.width(), TitleHeight), Qt::AlignCenter,
                     m_panels.isEmpty()
                         ? QStringLiteral("No scaling figures in this run")
                         : QStringLiteral("Scaling: ours against the baseline (log-log)"));
    for (int i = 0; i < m_panels.size(); ++i) {
        const QRectF area((i % columns) * PanelWidth, TitleHeight + (i / columns) * PanelHeight,
                          PanelWidth, PanelHeight);
        drawPanel(painter, area, m_panels.at(i));
    }
    return image;
}

void ScalingChart::drawPanel(QPainter& painter, const QRectF& area, const Panel& panel) const
{
    // Sorted by size because drawSeries() joins neighbours in list order. There is at least one
    // point, as add() never leaves a panel empty.
    QVector<Point> points = panel.points;
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.size < b.size; });
    double minSize = points.first().size, maxSize = points.last().size;
    double minValue = 1e300, maxValue = 0;
    for (const Point& p : points) {
        for (double v : { p.ours, p.baseline }) {
            // Zero and negative figures have no logarithm, so they don't shape the axis and are
            // not plotted below.
            if (v > 0) {
                minValue = std::min(minValue, v);
                maxValue = std::max(maxValue, v);
            }
        }
    }
    // With no figure to plot, the value axis is centred on 1.
    if (maxValue <= 0)
        minValue = maxValue = 1;
    // The margins hold the value labels and unit on the left, the name above, and the sizes and
    // their caption below.
    const QRectF plot = area.adjusted(78, 40, -24, -58);
    const LogAxis x = axisAround(minSize, maxSize, 1.6, plot.left(), plot.right());
    const LogAxis y = axisAround(minValue, maxValue, 1.3, plot.bottom(), plot.top());

    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top() + 8, area.width(), 24), Qt::AlignCenter,
                     panel.name);
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);

    painter.setPen(QPen(QColor(225, 225, 225), 1));
    for (double v : y.ticks())
        painter.drawLine(QPointF(plot.left(), y.at(v)), QPointF(plot.right(), y.at(v)));
    for (const Point& p : points)
        painter.drawLine(QPointF(x.at(p.size), plot.top()), QPointF(x.at(p.size), plot.bottom()));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    for (double v : y.ticks())
        painter.drawText(QRectF(area.left(), y.at(v) - 8, 72, 16),
                         Qt::AlignRight | Qt::AlignVCenter, valueText(v));
    for (const Point& p : points)
        painter.drawText(QRectF(x.at(p.size) - 40, plot.bottom() + 4, 80, 16), Qt::AlignCenter,
                         sizeText(p.size));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 24, plot.width(), 18), Qt::AlignCenter,
                     QStringLiteral("size"));
    // The unit is written upwards: the origin moves to the middle of the plot's height and turns,
    // so the text's width runs along that height. restore() undoes this for the drawing that
    // follows.
    painter.save();
    painter.translate(area.left() + 14, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -9, plot.height(), 18), Qt::AlignCenter,
                     panel.unit);
    painter.restore();

    QVector<QPointF> ours, baseline;
    for (const Point& p : points) {
        if (p.ours > 0)
            ours << QPointF(x.at(p.size), y.at(p.ours));
        if (p.baseline > 0)
            baseline << QPointF(x.at(p.size), y.at(p.baseline));
    }
    // The baseline goes first, so that ours lies on top where they meet.
    drawSeries(painter, baseline, BaselineColour, Qt::DashLine, true);
    drawSeries(painter, ours, OursColour, Qt::SolidLine, false);
    // A figure whose bound failed is ringed in red.
    painter.setPen(QPen(FailedColour, 2));
    painter.setBrush(Qt::NoBrush);
    for (const Point& p : points) {
        // Without a positive figure of ours there is no marker to ring, so such a failure doesn't
        // show here.
        if (!p.holds && p.ours > 0)
            painter.drawEllipse(QPointF(x.at(p.size), y.at(p.ours)), 9, 9);
    }
    drawLegend(painter, plot);
}
