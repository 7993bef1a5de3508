#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// The scaling figures as one image: a panel per chart name, our figure and
// the baseline's against the input size, both axes logarithmic.
class ScalingChart
{
public:
    void add(const QString& chart, const QString& unit, double size, double ours, double baseline,
             bool holds);
    int panelCount() const;
    QImage draw() const;

private:
    struct Point
    {
        double size;
        double ours;
        double baseline;
        bool holds;
    };
    struct Panel
    {
        QString name;
        QString unit;
        QVector<Point> points;
    };

    void drawPanel(QPainter& painter, const QRectF& area, const Panel& panel) const;

    QList<Panel> m_panels;
};
