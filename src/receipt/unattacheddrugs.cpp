/*
 * Repeats a drug look-up against the drug catalogue, keeping the drugs in use that have no stock
 * row in the given store, and words the result for the user.
 */
#include "receipt/unattacheddrugs.h"

#include "foundation/db.h"

namespace {

constexpr int NamedAtMost = 5;

} // namespace

QStringList UnattachedDrugsMatching(const TQueryOption &lookup, const LookupSettings &settings, const QString &typed,
                                    int store)
{
    // Working on a copy keeps the caller's query as it was; settings not overwritten below carry
    // over.
    TQueryOption catalogue = lookup;
    catalogue.TableName = QStringLiteral("BM_YD0000");
    catalogue.FieldList.clear();
    AddLookupColumn(catalogue.FieldList, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(catalogue.FieldList, "YPBM00", QStringLiteral("编码"), 60, true);
    catalogue.FieldNumber = 2;
    catalogue.DisplayMemo = false;
    catalogue.ColorFieldName.clear();
    catalogue.FilterStr = QStringLiteral("TZRQ00 IS NULL AND NOT EXISTS (SELECT 1 FROM YK_YPKCXX x"
                                         " WHERE x.YPNM00 = BM_YD0000.YPNM00 AND x.YKBMBH = ?)");
    catalogue.FilterParams = {store};
    // One row beyond the five that are named is enough to know that more exist.
    catalogue.RecordNumber = NamedAtMost + 1;
    const LookupRows found =
        RunLookupStatement(TfrmDB::HisName, BuildLookupStatement(catalogue, settings, typed, LookupKind::Popup));
    QStringList drugs;
    for (const QVariantList &row : found.rows)
        drugs << QStringLiteral("%1(%2)").arg(LookupValueText(row.value(0)).trimmed(),
                                              LookupValueText(row.value(1)).trimmed());
    return drugs;
}

QString UnattachedDrugsMessage(const QStringList &drugs)
{
    // Five drugs are named in full; given six, the first five are joined and 等 follows.
    QString names = drugs.mid(0, NamedAtMost).join(QStringLiteral("、"));
    if (drugs.size() > NamedAtMost)
        names += QStringLiteral("等");
    return QStringLiteral("药品%1未隶属本药库,请先在药库系统隶属药品维护菜单添加!").arg(names);
}
