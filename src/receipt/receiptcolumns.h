#pragma once
// Which columns of the receipt grids show, take typing or change their titles at a
// site and under the system parameters: one table per grid, read top to bottom, a
// later row overriding an earlier one for the same column. Columns are named by
// their field; a grid without that field ignores the row.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

enum class Site;

// One test of a switch's condition: a value (a parameter's session copy, a parameter
// read through the cache, or the site) that is one of the given values, or, negated,
// none of them.
struct SwitchTest {
    const QString *param = nullptr; // a session copy such as &ParamYK_SFXSPFJ
    QString cachedName;             // else a parameter read through the cache (default "N")
    QStringList values;             // neither: the site's code
    bool negated = false;

    bool holds() const;
};
SwitchTest SiteIs(Site site);
SwitchTest SiteIsNone(std::initializer_list<Site> sites);
SwitchTest ParamIs(const QString &param, std::initializer_list<const char *> values);
SwitchTest ParamIsNot(const QString &param, const char *value);
SwitchTest CachedParamIs(const char *name, const char *value);

enum class ColumnChange { Show, Hide, ReadOnly, Editable, Title };

// When every test holds, the change applies to the fields.
struct ColumnSwitch {
    QList<SwitchTest> when;
    ColumnChange change;
    QStringList fields;
    QString title; // for ColumnChange::Title
};

// A column's settings after the table: what the table says, nothing where it is silent.
struct ColumnState {
    std::optional<bool> visible;
    std::optional<bool> readOnly;
    std::optional<QString> title;
};
QMap<QString, ColumnState> ResolveColumnSwitches(const QList<ColumnSwitch> &table);

// The receipt entry screen's lines grid.
QList<ColumnSwitch> EntryLineColumnSwitches();
// The lines grids of the confirmation and audit screens.
QList<ColumnSwitch> ListLineColumnSwitches();
// The lines grid of the merged receipt print: wholesale or retail prices, by YK_SFXSPFJ.
QList<ColumnSwitch> MergedPrintLineColumnSwitches();
// The notes grid of the confirmation screen and of the audit screen.
QList<ColumnSwitch> ConfirmationNoteColumnSwitches();
QList<ColumnSwitch> AuditNoteColumnSwitches();
// The reversal screen's lines grid.
QList<ColumnSwitch> ReversalLineColumnSwitches();
