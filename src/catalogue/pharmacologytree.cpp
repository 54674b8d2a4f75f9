/*
 * Maintains BM_CJYLBM, a tree whose nesting lives in the code text itself: a child's code is its
 * parent's plus two digits, so a branch is the set of codes sharing a prefix. Adding and changing
 * do not check the code, so CheckPharmacologyCode has to be called before them. Nor do adding and
 * deleting touch the parent's flag; MarkPharmacologyParent sets it as a separate step. Drugs point
 * at the tree through CYLLSH, which holds a row's LSH000.
 */
#include "catalogue/pharmacologytree.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QRegularExpression>
#include <QSqlQuery>

QVariant AddPharmacologyCode(const QString &cls, const QString &pharmacology, const PharmacologyCode &c, SqlSession &db)
{
    RequireTransaction(db);
    // The new row starts with FLAG00 '1', the mark of a code without children, and the returning
    // clause hands back the key just drawn from the sequence.
    QSqlQuery q =
        db.exec(QStringLiteral("insert into BM_CJYLBM (LSH000,LBBH00,YLBH00,CJYLBH,CJYLMC,FLAG00,PYSM00,WBSM00,"
                               "PYSMSR,WBSMSR) values (nextval('SQ_BM_CJYLBM_LSH000'),?,?,?,?,'1',?,?,?,?)"
                               " returning LSH000"),
                {cls, pharmacology, c.code, c.name, c.initials, c.fiveStroke, c.initialsTyped, c.fiveStrokeTyped});
    q.next();
    return q.value(0).toInt();
}

void ChangePharmacologyCode(int key, const PharmacologyCode &c, SqlSession &db)
{
    RequireTransaction(db);
    QSqlQuery q = db.exec(QStringLiteral("update BM_CJYLBM set CJYLBH=?, CJYLMC=?, PYSM00=?, WBSM00=?, PYSMSR=?,"
                                         " WBSMSR=? where LSH000=?"),
                          {c.code, c.name, c.initials, c.fiveStroke, c.initialsTyped, c.fiveStrokeTyped, key});
    // The row is looked up by its key alone, so a count of 0 means it is gone.
    if (q.numRowsAffected() != 1)
        throw StateConflictError(QStringLiteral("该次级药理已被其他操作员修改或删除,请刷新后重新修改!"));
}

void CheckPharmacologyCode(const QVariant &key, const QString &cls, const QString &parentCode, const QString &code,
                           SqlSession &db)
{
    // Two digits a level under the parent's code: the numbering of the next class and
    // the tree's nesting both read the code so.
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    // Under parent "01" the code "0103" passes because "03" remains; "013" leaves one digit and
    // "0203" starts wrongly, so both are refused. With no parent the whole code must be two
    // digits.
    if (!code.startsWith(parentCode) || !twoDigits.match(code.mid(parentCode.length())).hasMatch())
        throw StateConflictError(QStringLiteral("编码\"") + code +
                                 (parentCode.isEmpty() ? QStringLiteral("\"应为两位数字!")
                                                       : QStringLiteral("\"应为上级编码\"") + parentCode +
                                                             QStringLiteral("\"后加两位数字!")));
    // A new row has no key, so a null integer is bound and "is distinct from" then excludes no
    // row. A plain <> would yield null for each row and the duplicate would go unseen.
    QSqlQuery q = db.exec(QStringLiteral("select count(*) from BM_CJYLBM where LBBH00=? and CJYLBH=?"
                                         " and LSH000 is distinct from ?"),
                          {cls, code, key.isValid() ? key : QVariant(QMetaType::fromType<int>())});
    if (q.next() && q.value(0).toInt() > 0)
        throw StateConflictError(QStringLiteral("编码\"") + code + QStringLiteral("\"重复!"));
}

void DeletePharmacologyBranch(const QString &cls, const QString &code, SqlSession &db)
{
    RequireTransaction(db);
    // Drugs filed under a class of the branch would point at nothing.
    QSqlQuery used = db.exec(QStringLiteral("select count(*) from BM_YD0000 where CYLLSH in (select LSH000"
                                            " from BM_CJYLBM where LBBH00=? and left(CJYLBH, length(?))=?)"),
                             {cls, code, code});
    const int drugs = used.next() ? used.value(0).toInt() : 0;
    if (drugs > 0)
        throw StateConflictError(QStringLiteral("该药理及其子药理已有") + QString::number(drugs) +
                                 QStringLiteral("种药品使用,不能删除!"));
    // The prefix compared as text, so that a typed code cannot widen the deletion.
    db.exec(QStringLiteral("delete from BM_CJYLBM where LBBH00=? and left(CJYLBH, length(?))=?"), {cls, code, code});
}

void MarkPharmacologyParent(const QString &parentCode, const QString &cls, const QString &pharmacology,
                            bool hasChildren, SqlSession &db)
{
    RequireTransaction(db);
    // %1 becomes nothing or "not". The database thus tests hasChildren again, and a value that
    // disagrees with the table updates no row.
    const QString tail = QStringLiteral(" where CJYLBH=? and YLBH00=? and LBBH00=?"
                                        " and %1 Exists(Select CJYLBH from BM_CJYLBM where CJYLBH>? and CJYLBH<?)");
    const QVariantList params{parentCode, pharmacology, cls, parentCode, parentCode + QStringLiteral("99")};
    if (hasChildren)
        db.exec(QStringLiteral("Update BM_CJYLBM set Flag00='0'") + tail.arg(QString()), params);
    else
        db.exec(QStringLiteral("Update BM_CJYLBM set Flag00='1'") + tail.arg(QStringLiteral("not")), params);
}

void FileDrugsUnderPharmacology(const QString &cls, const QString &pharmacology, const QString &code,
                                const QStringList &drugs, SqlSession &db)
{
    // The keys travel as one text that the database splits, "12,15" giving two integers, so the
    // statement is the same for any number of drugs. The inner select may find at most one code:
    // two are a database error, and none sets CYLLSH to null.
    db.exec(QStringLiteral("UPDATE BM_YD0000 A SET CYLLSH=(SELECT B.LSH000 FROM BM_CJYLBM B WHERE "
                           "B.LBBH00 like ?||'%' AND B.YLBH00 like ?||'%' AND B.CJYLBH=?)"
                           " WHERE A.YPNM00 = ANY(string_to_array(?, ',')::integer[])"),
            {cls, pharmacology, code, drugs.join(QLatin1Char(','))});
}
