#pragma once
// One chart of the records window: a line series with point markers over two
// value axes, a title, zoom by a factor and back.
//
// The chart keeps every point of the record, but hands the series at most
// the lowest and the highest point of each pixel column of the plot (plus
// the points just outside the range shown, so the line runs on to the edge).
// That draws the same picture as all the points and keeps a 50000-point
// record quick; it is worked out again whenever the range shown or the size
// changes.
#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

class QLineSeries;
class QValueAxis;

class RecordChart : public QChartView {
    Q_OBJECT

public:
    enum class Marker { Square, Circle };

    RecordChart(Marker marker, const QColor& fill, int markerSize, QWidget* parent = nullptr);

    QLineSeries* Series() const { return series; }
    QValueAxis* LeftAxis() const { return axisY; }
    QValueAxis* BottomAxis() const { return axisX; }

    // The title and the left axis title, shown as typed (never as markup)
    // and cut to what a title shows (platform::ShownText).
    void SetTitleText(const QString& text);
    QString TitleText() const { return title; }
    void SetLeftAxisTitle(const QString& text);
    QString LeftAxisTitle() const { return leftTitle; }

    // Every point of the record, x ascending; Clear drops them.
    void SetPoints(QList<QPointF> all);
    void Clear() { SetPoints({}); }
    const QList<QPointF>& Points() const { return points; }

    // The ranges of the axes; the series is worked out once for both.
    void SetRanges(double xMin, double xMax, double yMin, double yMax);

    // Zooms around the middle of the plot: 120 shows 1/1.2 of the range.
    void ZoomPercent(double percent);
    // Back to the ranges before the first zoom.
    void UndoZoom();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Hands the series the points to draw for the range shown.
    void UpdateSeries();
    // Runs `change`, which sets the bottom axis to a range `newSpan` wide,
    // and gives the axis the tick step of that range.
    void ChangeBottomRange(double newSpan, const std::function<void()>& change);

    QLineSeries* series = nullptr;
    QValueAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
    QList<QPointF> points;
    QString title;
    QString leftTitle;
    double shownSpan = 1.0; // of the bottom axis as last set, unzoomed
    bool holdUpdates = false;
};

// `text` as markup that shows it exactly as typed.
QString PlainTextMarkup(const QString& text);

// The points of `all` (x ascending) worth drawing between xMin and xMax on a
// plot `columns` pixels wide: all of them when they are few, else per pixel
// column the lowest and highest, in x order, plus the nearest point on each
// side outside the range.
QList<QPointF> PointsToDraw(const QList<QPointF>& all, double xMin, double xMax, int columns);
