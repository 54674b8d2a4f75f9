/*
 * Builds a small xlsx workbook in memory as a map from part name to bytes, then zips it. Parts()
 * lays out the sheets, the optional shared strings and styles, and the relationships and content
 * types that tie them together. WriteParts() stores a map as it stands, so a caller can change
 * parts between the two. The cell helpers produce text for a sheet's data, which goes into the
 * package without further escaping.
 */
#pragma once
// Workbooks written part by part for the tests, in the forms other programs write
// them: cells as raw <c> elements (inline strings, shared strings, cached formula
// results, cells without a reference), worksheet relationships with an absolute
// or a relative target, the workbook part where the package relationships say.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <zip.h>

#include <utility>

namespace xlsxpackage {

// Writes the parts into a zip package; false when libzip could not.
inline bool WriteParts(const QString &path, const QMap<QString, QByteArray> &parts)
{
    int error = 0;
    // An existing file at the path is replaced, not added to.
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        // The last argument, 0, leaves the bytes owned by the map: libzip reads them only in
        // zip_close, so the map must stay unchanged until then.
        zip_source_t *src = zip_source_buffer(z, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        if (!src || zip_file_add(z, it.key().toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // A failed add leaves the source with the caller, while a successful one hands it to
            // the archive. Discarding then drops the archive without writing it to the path.
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // The package is written out here, so a failed write shows up only now.
    return zip_close(z) == 0;
}

struct Sheet {
    QString name;
    QByteArray sheetData; // the <row>/<c> elements inside <sheetData>
};

struct Options {
    bool absoluteTargets = false; // "/xl/worksheets/sheet1.xml" rather than "worksheets/sheet1.xml"
    // Cells refer to these by zero-based position, so their order matters and duplicates keep
    // separate entries.
    QStringList sharedStrings;    // none: no shared strings part
    QByteArray cellXfs;           // the <xf> elements of the styles part; empty: no styles part
    QByteArray numFmts;           // the <numFmt> elements of the styles part
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    bool recalculateOnLoad = false; // the workbook's stored formula results were never computed
};

// Double quotes are escaped as well as angle brackets and ampersands, so the result fits both
// attribute values and element text.
inline QByteArray escaped(const QString &s)
{
    return s.toHtmlEscaped().toUtf8();
}

inline QMap<QString, QByteArray> Parts(const QList<Sheet> &sheets, const Options &o = {})
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // For xl/workbook.xml the folder is xl/ and the file workbook.xml. Without a slash lastIndexOf
    // gives -1, so the folder is empty and the workbook sits at the package root.
    const QString folder = o.workbookPart.left(o.workbookPart.lastIndexOf(QLatin1Char('/')) + 1);
    const QString file = o.workbookPart.mid(folder.size());
    QMap<QString, QByteArray> parts;
    QByteArray types = head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                              "<Default Extension=\"rels\" ContentType=\"application/"
                              "vnd.openxmlformats-package.relationships+xml\"/>"
                              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    types += "<Override PartName=\"/" + o.workbookPart.toUtf8() +
             "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    QByteArray wbRels = head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray workbook = head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>";
    // The number i + 1 ties a sheet's entries together: the second sheet is rId2 in both the
    // workbook and its relationships, and its part is worksheets/sheet2.xml under the workbook's
    // folder.
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        const QString part = QStringLiteral("worksheets/sheet%1.xml").arg(i + 1);
        // A relative target is resolved from the workbook's folder and so omits it; an absolute
        // one starts at the package root, as in /xl/worksheets/sheet2.xml.
        const QByteArray target = o.absoluteTargets ? "/" + (folder + part).toUtf8() : part.toUtf8();
        wbRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"" + target + "\"/>";
        workbook += "<sheet name=\"" + escaped(sheets.at(i).name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        parts.insert(folder + part, head + "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheetData>" +
                                        sheets.at(i).sheetData + "</sheetData></worksheet>");
        types += "<Override PartName=\"/" + (folder + part).toUtf8() +
                 "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    workbook += "</sheets>";
    // The workbook schema wants calcPr after sheets.
    if (o.recalculateOnLoad)
        workbook += "<calcPr fullCalcOnLoad=\"1\"/>";
    workbook += "</workbook>";
    if (!o.sharedStrings.isEmpty()) {
        QByteArray sst = head + "<sst xmlns=\"" + main + "\">";
        for (const QString &s : o.sharedStrings)
            sst += "<si><t>" + escaped(s) + "</t></si>";
        parts.insert(folder + QStringLiteral("sharedStrings.xml"), sst + "</sst>");
        const QByteArray target = o.absoluteTargets ? "/" + folder.toUtf8() + "sharedStrings.xml" : "sharedStrings.xml";
        // The ids rIdS and rIdT cannot collide with the numbered ids of the sheets.
        wbRels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/sharedStrings\" Target=\"" + target + "\"/>";
    }
    if (!o.cellXfs.isEmpty()) {
        parts.insert(folder + QStringLiteral("styles.xml"), head + "<styleSheet xmlns=\"" + main + "\"><numFmts>" +
                                                                o.numFmts + "</numFmts><cellXfs>" + o.cellXfs +
                                                                "</cellXfs></styleSheet>");
        wbRels += "<Relationship Id=\"rIdT\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
    }
    parts.insert(QStringLiteral("[Content_Types].xml"), types + "</Types>");
    parts.insert(QStringLiteral("_rels/.rels"),
                 head +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" +
                     rel + "/officeDocument\" Target=\"" + (o.absoluteTargets ? "/" : "") + o.workbookPart.toUtf8() +
                     "\"/></Relationships>");
    // A part's relationships live in a _rels folder beside it, under its own name plus .rels: by
    // default xl/_rels/workbook.xml.rels.
    parts.insert(folder + QStringLiteral("_rels/") + file + QStringLiteral(".rels"), wbRels + "</Relationships>");
    parts.insert(o.workbookPart, workbook);
    return parts;
}

inline bool Write(const QString &path, const QList<Sheet> &sheets, const Options &o = {})
{
    return WriteParts(path, Parts(sheets, o));
}

// An inline-string cell, as streaming writers write every text.
inline QByteArray InlineCell(const QString &ref, const QString &text)
{
    return "<c r=\"" + ref.toUtf8() + "\" t=\"inlineStr\"><is><t>" + escaped(text) + "</t></is></c>";
}

inline QByteArray NumberCell(const QString &ref, const QByteArray &value, int style = -1)
{
    // The style is a zero-based index into the cellXfs elements; 0 is written out, and a negative
    // value leaves the attribute off. The value goes in as given, so it must already be valid XML
    // text.
    const QByteArray s = style >= 0 ? " s=\"" + QByteArray::number(style) + "\"" : QByteArray();
    return "<c r=\"" + ref.toUtf8() + "\"" + s + "><v>" + value + "</v></c>";
}

} // namespace xlsxpackage
