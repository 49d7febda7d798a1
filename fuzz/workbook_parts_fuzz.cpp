// libFuzzer target for the XML side of the workbook reader: the input becomes one part of an otherwise
// sound workbook (its first byte chooses the sheet, the shared strings, the styles, the workbook part
// or its relationships), packed without compression so that every mutation reaches the XML reader.

#include "WorkbookReader.h"

#include <zlib.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Low byte first, the byte order of every number in a zip header.
void Put16(QByteArray &b, unsigned v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void Put32(QByteArray &b, unsigned long v) { Put16(b, unsigned(v & 0xFFFF)); Put16(b, unsigned((v >> 16) & 0xFFFF)); }

// A zip package of stored (uncompressed) parts.
QByteArray StoredZip(const std::vector<std::pair<QByteArray, QByteArray>> &parts)
{
    // The directory grows beside the archive because each central record needs its part's offset,
    // yet the records must follow all the part data.
    QByteArray zip, directory;
    for (const auto &[name, data] : parts) {
        // Computed from the bytes actually packed, so a replaced part still carries a matching
        // checksum and is not refused before its XML is parsed.
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
        // Read before the local header is appended, so it points at that header and not at the
        // data; the first part gets 0.
        const unsigned long offset = zip.size();
        // A local header and a central record share their middle fields in the same order. The
        // central one adds a version field in front and the comment length, disk number,
        // attributes and header offset behind.
        for (QByteArray *b : {&zip, &directory}) {
            const bool central = b == &directory;
            Put32(*b, central ? 0x02014b50 : 0x04034b50);
            if (central)
                Put16(*b, 20);
            Put16(*b, 20);
            Put16(*b, 0);
            Put16(*b, 0);   // stored
            Put16(*b, 0);
            Put16(*b, 0);
            Put32(*b, crc);
            // Packed and unpacked sizes are equal because the part is stored.
            Put32(*b, data.size());
            Put32(*b, data.size());
            Put16(*b, unsigned(name.size()));
            Put16(*b, 0);
            if (central) {
                Put16(*b, 0);
                Put16(*b, 0);
                Put16(*b, 0);
                Put32(*b, 0);
                Put32(*b, offset);
            }
            b->append(name);
        }
        zip.append(data);
    }
    // Must be taken before the directory is appended, since the end record gives the position
    // where the directory begins.
    const unsigned long start = zip.size();
    zip.append(directory);
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    // The entry count appears twice, once for this disk and once for the whole archive, which has
    // a single disk.
    Put16(zip, unsigned(parts.size()));
    Put16(zip, unsigned(parts.size()));
    Put32(zip, directory.size());
    Put32(zip, start);
    Put16(zip, 0);
    return zip;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Without a first byte there is nothing to choose the part with.
    if (size < 1)
        return 0;
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The order matters, since the choice below is an index. The parts also refer to each other:
    // A1 takes shared string 0, and B1 has style 1, the second xf, whose format 164 is the date
    // pattern.
    std::vector<std::pair<QByteArray, QByteArray>> parts = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><workbookPr date1904=\"0\"/><sheets>"
                            "<sheet name=\"Animal\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                       "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
                                       "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                     "<c r=\"B1\" s=\"1\"><v>45356</v></c></row></sheetData></worksheet>"},
        {"xl/styles.xml", "<styleSheet xmlns=\"" + main + "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
                          "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", "<sst xmlns=\"" + main + "\"><si><t>AnimalRecord</t></si></sst>"},
    };
    // Gives 1 to 5, so the package relationships at index 0 stay intact and the workbook can still
    // be found. A first byte of 7 gives 7 % 5 + 1 = 3, the sheet.
    const std::size_t chosen = data[0] % 5 + 1;
    // A one-byte input makes the chosen part empty.
    parts[chosen].second = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    tarv::xlsx::ReadLimits limits;
    limits.partBytes = 4 * 1024 * 1024;
    limits.totalBytes = 16 * 1024 * 1024;
    QString fault;
    const auto book = tarv::xlsx::ReadWorkbookBytes(StoredZip(parts), &fault, limits);
    // Mutated XML may claim a very high row number, so the walk stops at row 100. The columns run
    // well past the two in the sample sheet, which also exercises lookups of absent cells.
    if (book)
        for (const tarv::xlsx::Sheet &sheet : book->sheets)
            for (int row = 1; row <= sheet.LastRow() && row <= 100; ++row)
                for (int column = 1; column <= 40; ++column)
                    (void)sheet.At(row, column).text.size();
    return 0;
}
