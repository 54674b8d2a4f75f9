/*
 * Writes one template through the TestDb's admin statements: the type, the template itself, a row
 * per text, the grid, then a row per grid column. Callers describe only what varies, in two lists
 * of small structs; the other positions, the fonts and the flags are constants in the SQL. The id
 * passed in ties the texts, grid and columns to their template.
 */
#pragma once
// A print template stored as the template tables hold it: texts of the master row
// across the top and one grid of the detail rows below, on A4.
#include "testdb.h"

#include <QList>
#include <QString>

// Every text is 800 wide at the same height on the page, so two texts left at the default 100
// coincide; the next one clears the first from 900 on.
struct TemplateText {
    QString name;
    QString field;
    int left = 100;
};

// The grid is 1900 wide: two columns of the default width take 1800, a third brings them to 2700.
struct TemplateColumn {
    QString caption;
    QString field;
    int width = 900;
    int align = 0;    // 0 left, 1 right
    int dataType = 0; // 0 text, 2 number
};

inline void InsertListTemplate(TestDb &db, int id, const QString &typeName, const QString &name,
                               const QList<TemplateText> &texts, const QList<TemplateColumn> &columns)
{
    // Every template shares type 1. When that row conflicts with one already there, the old one
    // stays and this call's typeName is ignored.
    db.admin(QStringLiteral("INSERT INTO T_TEMPTYPE (F_SYSID, F_TYPEID, F_TYPENAME) VALUES ('3', 1, ?)"
                            " ON CONFLICT DO NOTHING"),
             {typeName});
    // 2100 by 2970 is A4 upright in tenths of a millimetre.
    db.admin(QStringLiteral("INSERT INTO T_CTLTEMP (F_SYSID, F_TEMPID, F_TEMPTYPE, F_NAMECN, F_WIDTH, F_HEIGHT,"
                            " F_ORIENTATION, F_DATASRC, F_MENUSHOW, F_MODEL, F_SQL)"
                            " VALUES ('3', ?, 1, ?, 2100, 2970, 0, 0, 0, 0, '')"),
             {id, name});
    for (int i = 0; i < texts.size(); ++i)
        db.admin(QStringLiteral("INSERT INTO T_CTLEDIT (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_FIELD, F_LEFT,"
                                " F_TOP, F_WIDTH, F_HEIGHT, F_FONTNAME, F_FONTSIZE, F_FONTSTYLE, F_HALIGN, F_VALIGN,"
                                " F_PRINT, F_VISUAL) VALUES ('3', ?, ?, ?, ?, ?, 100, 800, 50, '宋体', 10, '00', '0',"
                                " '2', '1', '1')"),
                 {id, i + 1, texts.at(i).name, texts.at(i).field, texts.at(i).left});
    // Written even when columns is empty. It starts at 300, below the texts, which end at 150.
    db.admin(
        QStringLiteral("INSERT INTO T_CTLGRID (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_SQL, F_LEFT, F_TOP,"
                       " F_WIDTH, F_HEIGHT, F_FIXROWS, F_FIXHEIGHT, F_DETAILHEIGHT, F_INTERVAL, F_FONTNAME1,"
                       " F_FONTSIZE1, F_FONTSTYLE1, F_FONTNAME2, F_FONTSIZE2, F_FONTSTYLE2, F_FIXCOLOR, F_LINECOLOR,"
                       " F_BORDERCOLOR, F_BORDERSTYLE, F_PRINTHEADER, F_PRINTDETAIL, F_PRINTHLINE, F_PRINTVLINE,"
                       " F_FILLALL, F_VISUAL) VALUES ('3', ?, 1, 'Grid', '', 100, 300, 1900, 2000, 1, 60, 50, 0,"
                       " '宋体', 10, '10', '宋体', 9, '00', 16777215, 0, 0, 0, '1', '1', '1', '1', '0', '1')"),
        {id});
    // F_SEQUENCE repeats the grid's 1, while F_COLID counts the columns from 0 in list order.
    for (int i = 0; i < columns.size(); ++i) {
        const TemplateColumn &c = columns.at(i);
        db.admin(QStringLiteral("INSERT INTO T_CTLGRIDCOL (F_SYSID, F_TEMPID, F_SEQUENCE, F_COLID, F_COLCAPTION,"
                                " F_COLFIELD, F_COLWIDTH, F_COLALIGN, F_COLDATATYPE, F_COLPAGETYPE, F_COLDATANAME,"
                                " F_COLFIXED, F_COLPRINT, F_COLVISUAL) VALUES ('3', ?, 1, ?, ?, ?, ?, ?, ?, 0, '', '0',"
                                " '1', '1')"),
                 {id, i, c.caption, c.field, c.width, c.align, c.dataType});
    }
}
