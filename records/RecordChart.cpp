#include "records/RecordChart.h"

#include "platform/ShownText.h"

#include <QChart>
#include <QFont>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

QImage MarkerImage(RecordChart::Marker marker, const QColor& fill, int size) {
    // A marker a few pixels wide is all fill: an outline would cover it. It
    // is drawn at its own size, antialiased, so a small circle keeps a round
    // edge.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    if (marker == RecordChart::Marker::Square)
        painter.drawRect(QRectF(0, 0, size, size));
    else
        painter.drawEllipse(QRectF(0, 0, size, size));
    painter.end();
    return image;
}

// A tick step of 1, 2 or 5 times a power of ten, at least 1, that gives at
// most about ten ticks over `span`.
double BottomTickStep(double span) {
    const double raw = std::max(1.0, span / 10.0);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

} // namespace

QString PlainTextMarkup(const QString& text) {
    // Escaped, and every blank kept (markup would run blanks together).
    return text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

QList<QPointF> PointsToDraw(const QList<QPointF>& all, double xMin, double xMax, int columns) {
    const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    qsizetype first = std::lower_bound(all.begin(), all.end(), xMin, byX) - all.begin();
    qsizetype last = std::upper_bound(all.begin(), all.end(), xMax,
                                      [](double x, const QPointF& p) { return x < p.x(); }) -
                     all.begin();
    // One more on each side, so the line leaves the plot at its edges.
    first = std::max<qsizetype>(0, first - 1);
    last = std::min<qsizetype>(all.size(), last + 1);
    columns = std::max(1, columns);
    if (last - first <= 4 * static_cast<qsizetype>(columns) || !(xMax > xMin))
        return all.mid(first, last - first);

    QList<QPointF> shown;
    shown.reserve(4 * columns + 2);
    const double scale = columns / (xMax - xMin);
    qsizetype i = first;
    if (all[i].x() < xMin)
        shown.append(all[i++]);
    const qsizetype end = last < all.size() && all[last - 1].x() > xMax ? last - 1 : last;
    while (i < end) {
        const auto column = static_cast<long long>(std::floor((all[i].x() - xMin) * scale));
        qsizetype low = i, high = i;
        qsizetype j = i + 1;
        for (; j < end && static_cast<long long>(std::floor((all[j].x() - xMin) * scale)) == column;
             ++j) {
            if (all[j].y() < all[low].y())
                low = j;
            if (all[j].y() > all[high].y())
                high = j;
        }
        shown.append(all[std::min(low, high)]);
        if (low != high)
            shown.append(all[std::max(low, high)]);
        i = j;
    }
    if (end < last)
        shown.append(all[end]);
    return shown;
}

RecordChart::RecordChart(Marker marker, const QColor& fill, int markerSize, QWidget* parent)
    : QChartView(parent) {
    auto* chart = new QChart;
    chart->legend()->hide();
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);

    series = new QLineSeries;
    chart->addSeries(series);
    // After addSeries, which gives the series the colours of the chart's theme.
    series->setColor(Qt::black);
    series->setPointsVisible(true);
    series->setMarkerSize(markerSize);
    series->setLightMarker(MarkerImage(marker, fill, markerSize));

    axisX = new QValueAxis;
    axisX->setLabelFormat(QStringLiteral("%.0f"));
    axisX->setTickType(QValueAxis::TicksDynamic);
    axisX->setTickAnchor(0.0);
    axisY = new QValueAxis;
    QFont axisTitleFont = axisY->titleFont();
    axisTitleFont.setBold(true);
    axisY->setTitleFont(axisTitleFont);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    // The view was made with a chart of its own, which it gives up without
    // deleting it.
    QChart* unused = this->chart();
    setChart(chart);
    delete unused;
    setRenderHint(QPainter::Antialiasing, false);

    // The title and ranges of the empty chart, until a record is shown.
    SetTitleText(QStringLiteral("TChart"));
    SetRanges(-0.5, 0.5, 0.0, 1000.0);

    connect(axisX, &QValueAxis::rangeChanged, this, [this] { UpdateSeries(); });
}

void RecordChart::SetTitleText(const QString& text) {
    title = platform::ShownText(text);
    chart()->setTitle(PlainTextMarkup(title));
}

void RecordChart::SetLeftAxisTitle(const QString& text) {
    leftTitle = platform::ShownText(text);
    axisY->setTitleText(PlainTextMarkup(leftTitle));
}

void RecordChart::SetPoints(QList<QPointF> all) {
    points = std::move(all);
    UpdateSeries();
}

void RecordChart::SetRanges(double xMin, double xMax, double yMin, double yMax) {
    holdUpdates = true;
    shownSpan = xMax - xMin;
    ChangeBottomRange(shownSpan, [&] {
        axisY->setRange(yMin, yMax);
        axisX->setRange(xMin, xMax);
    });
    holdUpdates = false;
    UpdateSeries();
}

void RecordChart::ZoomPercent(double percent) {
    const double span = (axisX->max() - axisX->min()) * 100.0 / percent;
    ChangeBottomRange(span, [&] { chart()->zoom(percent / 100.0); });
}

void RecordChart::UndoZoom() {
    if (!chart()->isZoomed())
        return;
    ChangeBottomRange(shownSpan, [&] { chart()->zoomReset(); });
}

void RecordChart::ChangeBottomRange(double newSpan, const std::function<void()>& change) {
    // The axis lays out its ticks at once whenever its range or its tick step
    // changes, so the range and the step never meet in a state that has more
    // ticks than the old or the new one: the larger of the two steps holds
    // while the range changes, and the new step comes last. A small step over
    // the old, long range would make one tick (and one label) per row.
    const double step = BottomTickStep(newSpan);
    axisX->setTickInterval(std::max(axisX->tickInterval(), step));
    change();
    axisX->setTickInterval(step);
}

void RecordChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    UpdateSeries();
}

void RecordChart::UpdateSeries() {
    if (holdUpdates)
        return;
    const double xMin = axisX->min();
    const double xMax = axisX->max();
    const int columns = std::max(1, static_cast<int>(chart()->plotArea().width()));
    series->replace(PointsToDraw(points, xMin, xMax, std::max(columns, 200)));
}
