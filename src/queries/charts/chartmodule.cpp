// The charts of the statistics screens, drawn with Qt Charts. Built as a module of its
// own (libyk_charts.so), which queries/chartview.cpp loads when the first chart view is
// made, so that the program starts without Qt Charts and the OpenGL libraries it uses.
// Only Qt's types cross the boundary.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QValueAxis>

namespace {

void replaceChart(QChartView *view, QChart *chart)
{
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

} // namespace

extern "C" Q_DECL_EXPORT QGraphicsView *yk_chart_new_view(QWidget *parent)
{
    return new QChartView(parent);
}

extern "C" Q_DECL_EXPORT void yk_chart_draw_bars(QGraphicsView *view, const QString *title, const QStringList *labels,
                                                 const QList<double> *values, const QColor *color)
{
    auto *bars = new QBarSet(*title);
    bars->setColor(*color);
    for (double v : *values)
        *bars << v;
    auto *series = new QBarSeries;
    series->append(bars);
    auto *chart = new QChart;
    chart->setTitle(*title);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(*labels);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->hide();
    replaceChart(static_cast<QChartView *>(view), chart);
}

extern "C" Q_DECL_EXPORT void yk_chart_draw_pie(QGraphicsView *view, const QString *title, const QStringList *labels,
                                                const QList<double> *values)
{
    auto *pie = new QPieSeries;
    for (qsizetype i = 0; i < labels->size(); ++i)
        pie->append(labels->at(i), values->value(i))->setLabelVisible(true);
    auto *chart = new QChart;
    chart->setTitle(*title);
    chart->addSeries(pie);
    replaceChart(static_cast<QChartView *>(view), chart);
}
