#pragma once
// Bar and pie charts of labelled values. Qt Charts is used through a module of its own
// (libyk_charts.so, queries/charts), loaded when the first chart view is made, so that the
// program starts without it. A chart view is a QGraphicsView (a QChartView): it renders
// onto a painter and is grabbed as a picture like any view.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QGraphicsView;
class QWidget;

// A chart view in PARENT; an empty view when the module cannot be loaded (said once on
// the error output).
QGraphicsView *NewChartView(QWidget *parent);
// Shows a bar chart (one bar per label, in COLOR, no legend) in a view NewChartView made.
void ShowBarChart(QGraphicsView *view, const QString &title, const QStringList &labels, const QList<double> &values,
                  const QColor &color);
// Shows a pie chart (one slice per label, labels shown) in a view NewChartView made.
void ShowPieChart(QGraphicsView *view, const QString &title, const QStringList &labels, const QList<double> &values);
