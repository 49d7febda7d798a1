/*
 * Writes and reads zip packages through libzip and builds the XML parts of a small .xlsx workbook.
 * RowXml() makes the rows of a sheet, MinimalWorkbook() wraps them with the parts that refer to
 * them, and WriteZip() puts the result into a file; ZipPart() and ZipPartNames() each open a
 * package on their own for reading. The builders return plain data, so a test can change or drop a
 * part before writing it.
 */
#include "ZipPackage.h"

#include <zip.h>

#include <memory>

namespace tarv::test {

bool WriteZip(const QString &path, const ZipParts &parts)
{
    int error = 0;
    zip_t *zip = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    // The sources read the parts when the package is closed.
    std::vector<std::unique_ptr<QByteArray>> keep;
    for (const auto &[name, data] : parts) {
        keep.push_back(std::make_unique<QByteArray>(data));
        // Each source points into the copy held by keep, whose heap objects stay in place as the
        // vector grows; the last argument 0 leaves their freeing to keep.
        zip_source_t *source = zip_source_buffer(zip, keep.back()->constData(), zip_uint64_t(keep.back()->size()), 0);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // The archive owns a source only once zip_file_add() has succeeded; after a failed add
            // it must be freed here.
            if (source)
                zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

QByteArray ZipPart(const QString &path, const QString &name)
{
    int error = 0;
    zip_t *zip = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    if (zip_file_t *file = zip_fopen(zip, name.toUtf8().constData(), 0)) {
        char chunk[65536];
        zip_int64_t n = 0;
        // zip_fread() gives 0 at the end and -1 on an error, and both end the loop.
        while ((n = zip_fread(file, chunk, sizeof chunk)) > 0)
            data.append(chunk, qsizetype(n));
        zip_fclose(file);
    }
    zip_discard(zip);
    return data;
}

QStringList ZipPartNames(const QString &path)
{
    int error = 0;
    zip_t *zip = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
    zip_discard(zip);
    return names;
}

// The number i + 1 ties a sheet together: the second sheet has sheetId 2, relationship rId2 and
// part xl/worksheets/sheet2.xml. Names, rows, sharedStrings and workbookPr go in as raw XML, so
// the caller must escape them.
ZipParts MinimalWorkbook(const std::vector<SheetXml> &sheets, const QString &sharedStrings, const QString &workbookPr)
{
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    ZipParts parts;
    parts.push_back({QStringLiteral("[Content_Types].xml"),
                     QByteArrayLiteral("<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")});
    parts.push_back({QStringLiteral("_rels/.rels"),
                     (QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                     "<Relationship Id=\"rId1\" Type=\"") + rel +
                      QStringLiteral("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")).toUtf8()});
    QString workbook = QStringLiteral("<?xml version=\"1.0\"?><workbook xmlns=\"") + main + QStringLiteral("\" xmlns:r=\"") +
                       rel + QStringLiteral("\">") + workbookPr + QStringLiteral("<sheets>");
    QString rels = QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QString n = QString::number(i + 1);
        workbook += QStringLiteral("<sheet name=\"") + sheets[i].name + QStringLiteral("\" sheetId=\"") + n +
                    QStringLiteral("\" r:id=\"rId") + n + QStringLiteral("\"/>");
        rels += QStringLiteral("<Relationship Id=\"rId") + n + QStringLiteral("\" Type=\"") + rel +
                QStringLiteral("/worksheet\" Target=\"worksheets/sheet") + n + QStringLiteral(".xml\"/>");
        parts.push_back({QStringLiteral("xl/worksheets/sheet") + n + QStringLiteral(".xml"),
                         (QStringLiteral("<?xml version=\"1.0\"?><worksheet xmlns=\"") + main + QStringLiteral("\"><sheetData>") +
                          sheets[i].rows + QStringLiteral("</sheetData></worksheet>")).toUtf8()});
    }
    // Letters keep these two ids apart from the rId1, rId2, ... of the sheets.
    rels += QStringLiteral("<Relationship Id=\"rIdS\" Type=\"") + rel + QStringLiteral("/styles\" Target=\"styles.xml\"/>");
    rels += QStringLiteral("<Relationship Id=\"rIdT\" Type=\"") + rel +
            QStringLiteral("/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    workbook += QStringLiteral("</sheets></workbook>");
    parts.push_back({QStringLiteral("xl/workbook.xml"), workbook.toUtf8()});
    parts.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8()});
    // cellXfs is indexed from 0: the second entry, with the built-in date format 14, is the style
    // 1 that RowXml() sets on date cells.
    parts.push_back({QStringLiteral("xl/styles.xml"),
                     (QStringLiteral("<?xml version=\"1.0\"?><styleSheet xmlns=\"") + main +
                      QStringLiteral("\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>")).toUtf8()});
    parts.push_back({QStringLiteral("xl/sharedStrings.xml"),
                     (QStringLiteral("<?xml version=\"1.0\"?><sst xmlns=\"") + main + QStringLiteral("\">") + sharedStrings +
                      QStringLiteral("</sst>")).toUtf8()});
    return parts;
}

QString RowXml(int row, const QStringList &cells)
{
    QString xml = QStringLiteral("<row r=\"") + QString::number(row) + QStringLiteral("\">");
    for (int c = 0; c < cells.size(); ++c) {
        const QString &v = cells[c];
        // No cell is written, yet c still counts, so {"a", "", "b"} fills columns A and C.
        if (v.isEmpty())
            continue;
        QString ref;
        // Column letters have no zero digit, hence the n - 1. For c = 27, n is 28: 27 % 26 = 1
        // gives B, then n = 27 / 26 = 1 gives A in front, so AB.
        for (int n = c + 1; n > 0; n = (n - 1) / 26)
            ref.prepend(QChar(u'A' + (n - 1) % 26));
        ref += QString::number(row);
        // What follows # or @ goes into the XML unescaped, so it has to be valid there as it
        // stands; other text is escaped.
        if (v.startsWith(QLatin1Char('#')))
            xml += QStringLiteral("<c r=\"") + ref + QStringLiteral("\"><v>") + v.mid(1) + QStringLiteral("</v></c>");
        else if (v.startsWith(QLatin1Char('@')))
            xml += QStringLiteral("<c r=\"") + ref + QStringLiteral("\" s=\"1\"><v>") + v.mid(1) + QStringLiteral("</v></c>");
        else
            xml += QStringLiteral("<c r=\"") + ref + QStringLiteral("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">") +
                   v.toHtmlEscaped() + QStringLiteral("</t></is></c>");
    }
    return xml + QStringLiteral("</row>");
}

} // namespace tarv::test
