/*
 * Fetches three chart functions from a shared library at run time and passes the calls on to them,
 * or leaves a plain empty view when they are not to be had. The result of loading sits in one
 * function-local static, so it is tried once and a failure is not retried.
 */
#include "queries/chartview.h"

#include <QGraphicsView>
#include <cstdio>
#include <dlfcn.h>

namespace {

struct ChartModule {
    // These types must match the exported C functions by hand: dlsym checks only the name.
    QGraphicsView *(*newView)(QWidget *) = nullptr;
    void (*drawBars)(QGraphicsView *, const QString *, const QStringList *, const QList<double> *,
                     const QColor *) = nullptr;
    void (*drawPie)(QGraphicsView *, const QString *, const QStringList *, const QList<double> *) = nullptr;
};

// dlopen is called from this library (or the program), whose run path names the folder
// of the project's libraries.
const ChartModule &chartModule()
{
    static const ChartModule module = [] {
        ChartModule m;
        // RTLD_NOW makes a missing symbol fail here, not at the first drawing. The handle stays
        // open because the pointers are used until the program ends.
        void *handle = dlopen("libyk_charts.so", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "yk: charts unavailable: %s\n", dlerror());
            return m;
        }
        m.newView = reinterpret_cast<decltype(m.newView)>(dlsym(handle, "yk_chart_new_view"));
        m.drawBars = reinterpret_cast<decltype(m.drawBars)>(dlsym(handle, "yk_chart_draw_bars"));
        m.drawPie = reinterpret_cast<decltype(m.drawPie)>(dlsym(handle, "yk_chart_draw_pie"));
        // All or nothing: the drawing functions cast the view to QChartView, so they must not meet
        // a plain view.
        if (!m.newView || !m.drawBars || !m.drawPie) {
            std::fprintf(stderr, "yk: charts unavailable: libyk_charts.so lacks its functions\n");
            m = ChartModule();
        }
        return m;
    }();
    return module;
}

} // namespace

QGraphicsView *NewChartView(QWidget *parent)
{
    const ChartModule &m = chartModule();
    return m.newView ? m.newView(parent) : new QGraphicsView(parent);
}

void ShowBarChart(QGraphicsView *view, const QString &title, const QStringList &labels, const QList<double> &values,
                  const QColor &color)
{
    if (const ChartModule &m = chartModule(); m.drawBars)
        m.drawBars(view, &title, &labels, &values, &color);
}

void ShowPieChart(QGraphicsView *view, const QString &title, const QStringList &labels, const QList<double> &values)
{
    if (const ChartModule &m = chartModule(); m.drawPie)
        m.drawPie(view, &title, &labels, &values);
}
