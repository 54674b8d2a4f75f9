/*
 * Decides which columns of a receipt grid are shown, locked or retitled at the current site and
 * parameters. The table functions build lists of rows, each pairing conditions with one change to
 * some fields. ResolveColumnSwitches runs down such a list, asks SwitchTest::holds for the
 * conditions and gathers the outcome per field. The tests read session values when they are
 * resolved, not when the table is built, so the session must be set up before resolving. Row order
 * is part of the rules: a later row overrides an earlier one.
 */
#include "receipt/receiptcolumns.h"

#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"

namespace {

using C = ColumnChange;

// Field names go through Latin-1, so they must stay plain ASCII.
QStringList fields(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QLatin1String(n);
    return out;
}

ColumnSwitch change(QList<SwitchTest> when, ColumnChange c, std::initializer_list<const char *> names)
{
    return {std::move(when), c, fields(names), QString()};
}

// The title comes as a QString, not a char pointer, because these captions are Chinese and the
// Latin-1 path of fields() would garble them.
ColumnSwitch retitle(QList<SwitchTest> when, const char *field, const QString &title)
{
    return {std::move(when), C::Title, fields({field}), title};
}

// The entry screen sets its columns only for the two layouts of the manufacturer
// column (YK_CJWZTZ "N" in place, "Y" moved before the retail price).
SwitchTest anyLayout()
{
    // With any other value of YK_CJWZTZ this test fails, and the entry table is left with its last
    // two rows only.
    return ParamIs(ParamYK_CJWZTZ, {"N", "Y"});
}
SwitchTest makerInPlace()
{
    return ParamIs(ParamYK_CJWZTZ, {"N"});
}
SwitchTest makerMoved()
{
    return ParamIs(ParamYK_CJWZTZ, {"Y"});
}

} // namespace

// The source is picked in a fixed order: the session copy, then the cached name, then the site
// code. The comparison is exact, so case and stray blanks count.
bool SwitchTest::holds() const
{
    QString value;
    if (param)
        value = *param;
    else if (!cachedName.isEmpty())
        value = ParamCache ? ParamCache->GetCS(cachedName, QStringLiteral("N")) : QStringLiteral("N");
    else
        value = ParamYK_YYGXH;
    // A plain test needs a match and a negated one needs a miss. With values {"N"} and negated
    // set, "Y" holds, and so does an empty parameter.
    return values.contains(value) != negated;
}

SwitchTest SiteIs(Site site)
{
    return {nullptr, QString(), {SiteCode(site)}, false};
}

// All the sites go into one negated list, so the test holds only when the current site is none of
// them. An empty list would hold at any site.
SwitchTest SiteIsNone(std::initializer_list<Site> sites)
{
    SwitchTest t;
    for (Site s : sites)
        t.values << SiteCode(s);
    t.negated = true;
    return t;
}

// Keeps the address of the parameter, not its text. Pass a variable that outlives the table, never
// a temporary string.
SwitchTest ParamIs(const QString &param, std::initializer_list<const char *> values)
{
    return {&param, QString(), fields(values), false};
}

SwitchTest ParamIsNot(const QString &param, const char *value)
{
    return {&param, QString(), fields({value}), true};
}

// Without a parameter cache the value counts as "N", so a test for "Y" fails and its row is
// skipped.
SwitchTest CachedParamIs(const char *name, const char *value)
{
    return {nullptr, QLatin1String(name), fields({value}), false};
}

QMap<QString, ColumnState> ResolveColumnSwitches(const QList<ColumnSwitch> &table)
{
    QMap<QString, ColumnState> states;
    for (const ColumnSwitch &s : table) {
        // A row without tests applies unconditionally; otherwise one failing test drops the whole
        // row.
        bool applies = true;
        for (const SwitchTest &t : s.when)
            applies = applies && t.holds();
        if (!applies)
            continue;
        for (const QString &f : s.fields) {
            // Creates the entry on first use, so fields no applying row names stay out of the map.
            // Visibility, locking and title are separate: a later Show undoes a Hide but leaves an
            // earlier ReadOnly in force.
            ColumnState &state = states[f];
            switch (s.change) {
            case C::Show:
            case C::Hide:
                state.visible = s.change == C::Show;
                break;
            case C::ReadOnly:
            case C::Editable:
                state.readOnly = s.change == C::ReadOnly;
                break;
            case C::Title:
                state.title = s.title;
                break;
            }
        }
    }
    return states;
}

// Order matters here. At site 15 with YK_CJWZTZ "Y" and YK_SFXSPFJ "N", the wholesale rows first
// hide PFDJ00 and C_PFJE, then a later row shows C_PFJE again, read-only. Likewise the site 18
// lock on LSDJ00 must follow the row that makes it editable.
QList<ColumnSwitch> EntryLineColumnSwitches()
{
    const SwitchTest any = anyLayout();
    const SwitchTest wholesale = ParamIsNot(ParamYK_SFXSPFJ, "N");
    const SwitchTest noWholesale = ParamIs(ParamYK_SFXSPFJ, {"N"});
    const SwitchTest wholesaleTitles = ParamIs(ParamYK_SFGWPFJ, {"Y"});
    return {
        change({any, SiteIs(Site::S13)}, C::Show, {"FPRQ00", "YPBM00"}),
        change({any, SiteIs(Site::S13)}, C::Hide, {"KL0000", "JHRQ00"}),
        change({any, CachedParamIs("YK_SFXXFPRQ", "Y")}, C::Show, {"FPRQ00"}),
        change({any, ParamIs(ParamYK_RKDSRSFXSSWSBZD, {"Y"})}, C::Show, {"FPDM00", "FPZLMC"}),
        change({any, ParamIs(ParamYK_SFZJYPZCZ, {"Y"})}, C::Show, {"YPZCZ0"}),
        change({any, ParamIsNot(ParamYK_SFZJYPZCZ, "Y")}, C::Hide, {"YPZCZ0"}),
        change({any, wholesale}, C::Hide, {"KL0000"}),
        change({any, wholesale, SiteIsNone({Site::S6, Site::S15})}, C::Hide, {"LSDJ00", "LSJE00"}),
        change({any, noWholesale, SiteIsNone({Site::S17})}, C::Hide, {"PFDJ00", "C_PFJE"}),
        change({any, noWholesale, SiteIs(Site::S17)}, C::Show, {"PFDJ00", "C_PFJE", "YPJCL0"}),
        change({any, SiteIs(Site::S2)}, C::Show, {"YPJCL0"}),
        change({any, SiteIs(Site::S12)}, C::Show, {"YPJCL0"}),
        change({makerMoved(), SiteIs(Site::S4)}, C::Show, {"ZKJE00"}),
        change({makerInPlace(), SiteIs(Site::S15)}, C::Show, {"YPJCL0"}),
        change({makerInPlace(), SiteIs(Site::S15)}, C::ReadOnly, {"YPJCL0"}),
        change({makerMoved(), SiteIs(Site::S15)}, C::Show, {"C_PFJE"}),
        change({makerMoved(), SiteIs(Site::S15)}, C::ReadOnly, {"C_PFJE"}),
        change({any, ParamIs(ParamYK_YF_LSJSFDLGL, {"Y"})}, C::Editable, {"LSDJ00", "FPGJDJ"}),
        change({makerInPlace(), SiteIs(Site::S18)}, C::ReadOnly, {"LSDJ00"}),
        retitle({any, wholesaleTitles}, "FPGJDJ", QStringLiteral("批发价|单价")),
        retitle({any, wholesaleTitles}, "GJJE00", QStringLiteral("批发价|金额")),
        retitle({any, ParamIsNot(ParamYK_SFGWPFJ, "Y")}, "FPGJDJ", QStringLiteral("购进价|单价")),
        retitle({any, ParamIsNot(ParamYK_SFGWPFJ, "Y")}, "GJJE00", QStringLiteral("购进价|金额")),
        change({any, ParamIs(ParamYK_RKDSFZJZBH, {"N"})}, C::Hide, {"SFZBYP"}),
        // For every layout:
        retitle({ParamIs(ParamYK_RKDBZSFGCSHDH, {"Y"})}, "BZ0000", QStringLiteral("随货单号")),
        change({CachedParamIs("YK_SFXSKL", "Y")}, C::Hide, {"KL0000"}),
    };
}

// None of these rows depends on the manufacturer column's layout, unlike most of the entry table.
QList<ColumnSwitch> ListLineColumnSwitches()
{
    const SwitchTest wholesale = ParamIsNot(ParamYK_SFXSPFJ, "N");
    const SwitchTest wholesaleTitles = ParamIs(ParamYK_SFGWPFJ, {"Y"});
    return {
        change({wholesale}, C::Hide, {"KL0000"}),
        change({wholesale, SiteIsNone({Site::S6})}, C::Hide, {"LSDJ00", "LSJE00"}),
        change({ParamIs(ParamYK_SFXSPFJ, {"N"}), SiteIsNone({Site::S17})}, C::Hide, {"PFDJ00", "C_PFJE"}),
        retitle({wholesaleTitles}, "FPGJDJ", QStringLiteral("批发价|单价")),
        retitle({wholesaleTitles}, "GJJE00", QStringLiteral("批发价|金额")),
        retitle({ParamIsNot(ParamYK_SFGWPFJ, "Y")}, "FPGJDJ", QStringLiteral("购进价|单价")),
        retitle({ParamIsNot(ParamYK_SFGWPFJ, "Y")}, "GJJE00", QStringLiteral("购进价|金额")),
        change({ParamIs(ParamYK_RKDSFZJZBH, {"N"})}, C::Hide, {"ZBXH00"}),
        retitle({ParamIs(ParamYK_RKDBZSFGCSHDH, {"Y"})}, "BZ0000", QStringLiteral("随货单号")),
        // Site "13" checks invoices by date.
        change({SiteIs(Site::S13)}, C::Show, {"FPRQ00"}),
    };
}

// Here only "Y" means wholesale; an empty or unknown YK_SFXSPFJ prints retail prices, while the
// entry, list and reversal tables treat it as wholesale.
QList<ColumnSwitch> MergedPrintLineColumnSwitches()
{
    const SwitchTest wholesale = ParamIs(ParamYK_SFXSPFJ, {"Y"});
    const SwitchTest retail = ParamIsNot(ParamYK_SFXSPFJ, "Y");
    return {
        change({wholesale}, C::Hide, {"LSDJ00", "LSJE00", "JXCJ00"}),
        change({wholesale}, C::Show, {"PFDJ00", "C_PFJE"}),
        change({retail}, C::Hide, {"PFDJ00", "C_PFJE"}),
        change({retail}, C::Show, {"LSDJ00", "LSJE00", "JXCJ00"}),
    };
}

// ZKJE00 is set either way, but L_CGYXM and YKBMMC have no Hide row: away from site 13 the table
// says nothing of them.
QList<ColumnSwitch> ConfirmationNoteColumnSwitches()
{
    return {
        change({SiteIs(Site::S2)}, C::Show, {"ZKJE00"}),
        change({SiteIsNone({Site::S2})}, C::Hide, {"ZKJE00"}),
        change({SiteIs(Site::S13)}, C::Show, {"L_CGYXM", "YKBMMC"}),
    };
}

QList<ColumnSwitch> AuditNoteColumnSwitches()
{
    return {
        // The tick column serves only the way of choosing notes by ticks.
        change({ParamIsNot(ParamYK_CRKDSHDJXZFS, "0")}, C::Show, {"FLAG00"}),
        change({ParamIs(ParamYK_CRKDSHDJXZFS, {"0"})}, C::Hide, {"FLAG00"}),
        change({SiteIs(Site::S13)}, C::Show, {"YKBMMC"}),
    };
}

// Exactly one of the two conditions holds, and both groups name the same five columns, so each
// column gets a definite state. A column added to one group needs its counterpart in the other.
QList<ColumnSwitch> ReversalLineColumnSwitches()
{
    const SwitchTest wholesale = ParamIsNot(ParamYK_SFXSPFJ, "N");
    const SwitchTest noWholesale = ParamIs(ParamYK_SFXSPFJ, {"N"});
    return {
        change({wholesale}, C::Show, {"PFDJ00", "C_PFJE"}),
        change({wholesale}, C::Hide, {"KL0000", "LSDJ00", "LSJE00"}),
        change({noWholesale}, C::Hide, {"PFDJ00", "C_PFJE"}),
        change({noWholesale}, C::Show, {"KL0000", "LSDJ00", "LSJE00"}),
    };
}
