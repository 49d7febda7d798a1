// The workbook reader: cell values of every kind, the date systems, and the files it refuses; the
// fuzzing corpus read again without a crash.

#include "WorkbookReader.h"
#include "ZipPackage.h"

#include "VbDate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using tarv::test::MinimalWorkbook;
using tarv::test::RowXml;
using Kind = xlsx::Cell::Kind;

namespace {

// Writes the parts as a real file and reads it back, so the tests go through the package layer
// too. The file is removed with its directory on return, when the result has already been built.
// EXPECT is used since ASSERT cannot stand in a function that returns a value.
std::optional<xlsx::Workbook> Read(const test::ZipParts &parts, QString *fault, const xlsx::ReadLimits &limits = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    EXPECT_TRUE(test::WriteZip(path, parts));
    return xlsx::ReadWorkbook(path, fault, limits);
}

} // namespace

// One row holds a cell of each type the reader knows, and a second row leaves out its references.
// The expected table below lists the cells in the same order, so a new cell in the XML needs its
// line there.
TEST(WorkbookReader, ReadsEveryKindOfCell)
{
    // C1 carries a phonetic reading, the "x" in rPh, which must not be added to the text "in". F1
    // has style 1, a date format, so its number 45356 must come out as 5 March 2024.
    const QString rows =
        QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><t>in</t><rPh><t>x</t></rPh></is></c>"
                       "<c r=\"D1\"><v>-2.5E3</v></c><c r=\"E1\" t=\"b\"><v>1</v></c><c r=\"F1\" s=\"1\"><v>45356</v></c>"
                       "<c r=\"G1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"H1\" t=\"str\"><f>A1</f><v>cached</v></c>"
                       "<c r=\"I1\" t=\"d\"><v>2024-03-05T14:30:00</v></c><c r=\"J1\" s=\"1\"/>"
                       "<c r=\"K1\"><f>1+1</f></c><c r=\"L1\" t=\"str\"><f>A1</f></c><c r=\"M1\"><f>1+1</f><v></v></c>"
                       "<c r=\"N1\" t=\"n\"><f>1+1</f><v/></c><c r=\"O1\" t=\"str\"><f>\"\"</f><v></v></c></row>"
                       "<row><c><v>7</v></c><c t=\"s\"><v>2</v></c></row>");
    // Cells with t="s" refer to these by position from 0. The second is split into two runs that
    // must be joined to "rich". The third writes its carriage return as the escape _x000D_ and its
    // line feed as a character reference, so "line\r\ntwo" is expected.
    const QString strings = QStringLiteral("<si><t>plain</t></si><si><r><t>ri</t></r><r><t>ch</t></r></si>"
                                           "<si><t>line_x000D_&#10;two</t></si>");
    QString fault;
    const auto book = Read(MinimalWorkbook({{QStringLiteral("Data"), rows}}, strings), &fault);
    ASSERT_TRUE(book) << fault.toStdString();
    const xlsx::Sheet &s = book->sheets.at(0);
    struct Expect {
        // Rows and columns count from 1, so A1 is 1, 1.
        int row, column;
        Kind kind;
        double number;
        QString text;
    };
    const Expect cells[] = {
        {1, 1, Kind::Text, 0, QStringLiteral("plain")},
        {1, 2, Kind::Text, 0, QStringLiteral("rich")},
        {1, 3, Kind::Text, 0, QStringLiteral("in")},
        {1, 4, Kind::Number, -2500, {}},
        {1, 5, Kind::Boolean, 1, {}},
        {1, 6, Kind::Date, rt::DateSerial(2024, 3, 5), {}},
        {1, 7, Kind::Error, 0, QStringLiteral("#DIV/0!")},
        {1, 8, Kind::Text, 0, QStringLiteral("cached")},
        {1, 9, Kind::Date, rt::DateSerial(2024, 3, 5) + rt::TimeSerial(14, 30, 0), {}},
        {1, 10, Kind::Empty, 0, {}},
        {1, 11, Kind::Uncalculated, 0, {}},   // formulas saved without their results
        {1, 12, Kind::Uncalculated, 0, {}},
        {1, 13, Kind::Uncalculated, 0, {}},   // and with an empty value, as scripts save them
        {1, 14, Kind::Uncalculated, 0, {}},
        {1, 15, Kind::Text, 0, QString()},    // a formula whose text result is empty
        {2, 1, Kind::Number, 7, {}},   // no references: the next row, the next columns
        {2, 2, Kind::Text, 0, QStringLiteral("line\r\ntwo")},
        {3, 1, Kind::Empty, 0, {}},
    };
    for (const Expect &x : cells) {
        // At() also answers for places the sheet does not hold: 3, 1 lies below the last row and
        // gives an empty cell.
        const xlsx::Cell &c = s.At(x.row, x.column);
        EXPECT_EQ(c.kind, x.kind) << x.row << ":" << x.column;
        if (x.kind == Kind::Text || x.kind == Kind::Error) {
            // The text is checked for Text and Error cells; the other kinds except Empty are
            // checked by number, which for an uncalculated formula must be 0.
            EXPECT_EQ(c.text, x.text) << x.row << ":" << x.column;
        } else if (x.kind != Kind::Empty) {
            EXPECT_DOUBLE_EQ(c.number, x.number) << x.row << ":" << x.column;
        }
    }
    EXPECT_EQ(s.LastRow(), 2);
}

TEST(WorkbookReader, DatesOfBothDateSystemsAndCustomFormats)
{
    // Style 1 is the built-in date format; a custom format and a number format that is no date.
    test::ZipParts parts = MinimalWorkbook(
        {{QStringLiteral("D"), QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43894</v></c><c r=\"B1\" s=\"2\"><v>1</v></c>"
                                              "<c r=\"C1\" s=\"3\"><v>2</v></c><c r=\"D1\" s=\"1\"><v>59</v></c></row>")}},
        {}, QStringLiteral("<workbookPr date1904=\"1\"/>"));
    // A cell's s attribute is a position in cellXfs, counted from 0: style 2 leads to format 164,
    // a date, and style 3 to format 165. The "day" in 165 is quoted text, so its d and y must not
    // make the format a date.
    for (auto &[name, data] : parts)
        if (name == QLatin1String("xl/styles.xml"))
            data = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
                   "<numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/><numFmt numFmtId=\"165\" formatCode=\"&quot;day&quot; 0.00\"/>"
                   "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";
    QString fault;
    const auto book = Read(parts, &fault);
    ASSERT_TRUE(book) << fault.toStdString();
    const xlsx::Sheet &s = book->sheets.at(0);
    EXPECT_TRUE(book->date1904);
    EXPECT_EQ(s.At(1, 1).kind, Kind::Date);
    EXPECT_EQ(s.At(1, 1).number, rt::DateSerial(2024, 3, 5));   // 43894 days after 1904-01-01
    EXPECT_EQ(s.At(1, 2).kind, Kind::Date);
    // Day 0 of this system is 1 January 1904, serial 1462 in the program's count, so the stored 1
    // becomes 1463, 2 January.
    EXPECT_EQ(s.At(1, 2).number, rt::DateSerial(1904, 1, 2));
    EXPECT_EQ(s.At(1, 3).kind, Kind::Number);
    // 1904 is a leap year: 31 January is day 30, and 29 days more give 59. The 1900 system below
    // reads the same 59 as 28 February.
    EXPECT_EQ(s.At(1, 4).number, rt::DateSerial(1904, 2, 29));

    // The 1900 system, before and after its 29 February 1900 that never was.
    const auto old = Read(MinimalWorkbook({{QStringLiteral("D"), RowXml(1, {"@59", "@61", "@1", "@2958465.99998", "@2958465.999995"})}}),
                          &fault);
    ASSERT_TRUE(old);
    // Numbers before the day that never was move up by one: the stored 59 becomes serial 60 in the
    // program's count, which has no 29 February 1900. From 61 on both counts agree.
    EXPECT_EQ(old->sheets[0].At(1, 1).number, rt::DateSerial(1900, 2, 28));
    EXPECT_EQ(old->sheets[0].At(1, 2).number, rt::DateSerial(1900, 3, 1));
    EXPECT_EQ(old->sheets[0].At(1, 3).number, rt::DateSerial(1900, 1, 1));
    // The last second of 9999 is a date; a time that rounds into the year 10000 leaves the number a number.
    EXPECT_EQ(old->sheets[0].At(1, 4).kind, Kind::Date);
    // 0.99998 of a day is 86398.27 seconds, which rounds to 23:59:58. The next value is less than
    // half a second before midnight and would round into the next day.
    EXPECT_EQ(rt::SplitDate(old->sheets[0].At(1, 4).number).second, 58);
    EXPECT_EQ(old->sheets[0].At(1, 5).kind, Kind::Number);
    EXPECT_EQ(old->sheets[0].At(1, 5).number, 2958465.999995);
}

// Each case breaks a small valid workbook in one place and checks that the fault text names that
// place. The limits are then lowered, so that small parts can pass them.
TEST(WorkbookReader, RefusesHostileAndBrokenFiles)
{
    // Replaces the sheet's XML. The index relies on the order in which MinimalWorkbook lists its
    // parts, where position 2 is xl/worksheets/sheet1.xml.
    auto with = [](const QString &sheetPart) {
        test::ZipParts parts = MinimalWorkbook({{QStringLiteral("S"), {}}});
        parts[2].second = sheetPart.toUtf8();
        return parts;
    };
    test::ZipParts missing = MinimalWorkbook({{QStringLiteral("S"), {}}});
    // Drops the sheet part while the workbook still refers to it.
    missing.erase(missing.begin() + 2);
    // Leaves worksheet and sheetData open, so each case that uses it adds its rows and closes both
    // itself.
    const QString ns = QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    struct Case {
        const char *what;
        test::ZipParts parts;
        // A piece of the expected fault, which the whole message must contain.
        QString fault;
    };
    // The grid cases go just one step too far: row 1,048,577 after the last row 1,048,576, and
    // column XFE after the last column XFD. The long text is likewise one character over 4 MB.
    const Case cases[] = {
        {"entity expansion", with(QStringLiteral("<!DOCTYPE w [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>") + ns +
                                  QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>")),
         QStringLiteral("holds a document type declaration or an entity")},
        {"broken XML", with(ns + QStringLiteral("<row r=\"1\"><c r=\"A1\"></row>")), QStringLiteral("is not well-formed XML")},
        {"missing part", missing, QStringLiteral("its part xl/worksheets/sheet1.xml is missing")},
        {"row past the grid", with(ns + QStringLiteral("<row r=\"1048577\"/></sheetData></worksheet>")),
         QStringLiteral("has a row past row 1,048,576")},
        {"cell past the grid", with(ns + QStringLiteral("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData></worksheet>")),
         QStringLiteral("has a cell past column XFD")},
        {"not a number", with(ns + QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row></sheetData></worksheet>")),
         QStringLiteral("cell A1, holds a number that is not one")},
        {"bad yes/no", with(ns + QStringLiteral("<row r=\"1\"><c r=\"B1\" t=\"b\"><v>2</v></c></row></sheetData></worksheet>")),
         QStringLiteral("cell B1, holds a yes/no value that is neither 0 nor 1")},
        {"rows out of order", with(ns + QStringLiteral("<row r=\"5\"/><row r=\"3\"/></sheetData></worksheet>")),
         QStringLiteral("the sheet 'S' has row 3 after row 5: its rows are out of order")},
        {"a cell of another row", with(ns + QStringLiteral("<row r=\"2\"><c r=\"A7\"><v>1</v></c></row></sheetData></worksheet>")),
         QStringLiteral("the sheet 'S' has the cell A7 in its row 2")},
        {"a text without markup past 4 MB", with(ns + QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>") +
                                                QString(4 * 1024 * 1024 + 1, QLatin1Char('x')) +
                                                QStringLiteral("</t></is></c></row></sheetData></worksheet>")),
         QStringLiteral("holds more than 4 MB of text without markup")},
    };
    for (const Case &c : cases) {
        QString fault;
        EXPECT_FALSE(Read(c.parts, &fault)) << c.what;
        EXPECT_TRUE(fault.contains(c.fault)) << c.what << ": " << fault.toStdString();
    }

    // A part that inflates past the limit, whatever size its entry claims.
    test::ZipParts large = MinimalWorkbook({{QStringLiteral("S"), RowXml(1, {QString(5000, QLatin1Char('x'))})}});
    QString fault;
    xlsx::ReadLimits limits;
    // The cell's text alone has 5000 characters, so the sheet passes 4096 bytes whatever its
    // markup adds.
    limits.partBytes = 4096;
    EXPECT_FALSE(Read(large, &fault, limits));
    EXPECT_TRUE(fault.contains(QStringLiteral("its part xl/worksheets/sheet1.xml inflates past the limit of 4096 bytes for one part")))
        << fault.toStdString();

    // Parts that each stay within the limit of one part but together pass the limit of all parts: the
    // fault names the limit that was hit.
    test::ZipParts together = MinimalWorkbook({{QStringLiteral("S"), RowXml(1, {QString(3000, QLatin1Char('x'))})}},
                                              QStringLiteral("<si><t>") + QString(3000, QLatin1Char('y')) + QStringLiteral("</t></si>"));
    // The limit of 4096 bytes for one part still holds from above. The two texts of 3000
    // characters pass it neither alone nor with their markup, but together with the other parts
    // they exceed 7000.
    limits.totalBytes = 7000;
    EXPECT_FALSE(Read(together, &fault, limits));
    // The sheet is named as the place because the shared strings have been counted by the time it
    // is inflated.
    EXPECT_TRUE(fault.contains(QStringLiteral("its parts together inflate past the limit of 7000 bytes for all parts "
                                              "(reached in its part xl/worksheets/sheet1.xml)")))
        << fault.toStdString();
}

// The package's relationships name its workbook part by the format's own type, exactly, and of two the
// first in the order they are listed: a type that only ends in "/officeDocument", or a later relationship
// of the type, names no workbook part, whatever the relationships' ids.
TEST(WorkbookReader, TheWorkbookPartIsTheFirstOfTheFormatsOwnTypeAmongThePackagesRelationships)
{
    // The format has two variants, each with its own type for this relationship, and the cases
    // accept both as naming the workbook part.
    const QString transitional = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
    const QString strict = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");
    // Ends in "/officeDocument" like the real types, so a comparison by suffix would take it for
    // one of them.
    const QString lookalike = QStringLiteral("urn:example:relationships/officeDocument");
    struct Listed {
        const char *id;
        QString type;
        const char *target;
    };
    // Replaces the package's relationships, which stand at position 1, and keeps their order as
    // listed. The sheet has 7 in A1, by which the right workbook is recognised below.
    auto package = [](const std::vector<Listed> &listed) {
        test::ZipParts parts = MinimalWorkbook({{QStringLiteral("S"), RowXml(1, {"#7"})}});
        QString rels = QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
        for (const Listed &r : listed)
            rels += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                        .arg(QLatin1String(r.id), r.type, QLatin1String(r.target));
        parts[1].second = (rels + QStringLiteral("</Relationships>")).toUtf8();
        return parts;
    };
    const char *const book = "xl/workbook.xml";
    const char *const elsewhere = "xl/elsewhere.xml";   // no part of the package
    const struct {
        const char *what;
        std::vector<Listed> listed;
    } cases[] = {
        {"the format's type first", {{"rId1", transitional, book}, {"rId2", lookalike, elsewhere}}},
        {"the format's type first, the ids the other way round", {{"rId2", transitional, book}, {"rId1", lookalike, elsewhere}}},
        {"the format's type second", {{"rId1", lookalike, elsewhere}, {"rId2", transitional, book}}},
        {"the format's type second, the ids the other way round", {{"rId2", lookalike, elsewhere}, {"rId1", transitional, book}}},
        {"the strict type", {{"rId1", lookalike, elsewhere}, {"rId2", strict, book}}},
        {"the format's type twice", {{"rId2", transitional, book}, {"rId1", transitional, elsewhere}}},
        {"the transitional type, then the strict", {{"rId1", transitional, book}, {"rId2", strict, elsewhere}}},
    };
    // Each wrong choice leads to xl/elsewhere.xml, which the package does not hold, so following
    // the wrong relationship cannot end in the expected result.
    for (const auto &c : cases) {
        QString fault;
        const auto read = Read(package(c.listed), &fault);
        // The outcome is put into one string, so that a failed comparison shows at once whether
        // the file was refused, had another number of sheets or held another value. std::to_string
        // writes six decimals, hence 7.000000.
        const std::string got = !read                       ? "refused: " + fault.toStdString()
                                : read->sheets.size() != 1u ? std::to_string(read->sheets.size()) + " sheets"
                                                            : read->sheets[0].name.toStdString() + " A1 " +
                                                                  std::to_string(read->sheets[0].At(1, 1).number);
        EXPECT_EQ(got, "S A1 7.000000") << c.what;
    }
}

// Parts built to fill memory or time: each is refused early with the part and the limit it passes.
TEST(WorkbookReader, RefusesPartsThatWouldFillMemoryOrTime)
{
    const QString ns = QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    const QString end = QStringLiteral("</sheetData></worksheet>");
    const QString cell = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>");
    const QString cellEnd = QStringLiteral("</t></is></c></row>");
    // 101 nested elements pass the limit of 100 by themselves, wherever they are placed.
    const QString deep = QStringLiteral("<x>").repeated(101) + QStringLiteral("</x>").repeated(101);
    // Two characters repeated 2,097,153 times make 4,194,306, two more than 4 MB. With a ">" at
    // every second place, a scan that took any ">" for the end of a piece would start its count
    // again and miss the length.
    const QString past = QStringLiteral("x>").repeated(2 * 1024 * 1024 + 1);   // more than 4 MB, ">" all through
    // The values hold an "=" too, so counting equals signs would give twice the number of
    // attributes. The row already has its r, which makes 65 with the 64 added.
    auto attributes = [](int count) {
        QString xml;
        for (int i = 0; i < count; ++i)
            xml += QStringLiteral(" a%1=\"=\"").arg(i);
        return xml;
    };
    // The start number keeps the prefixes of two calls apart, so that both sets count.
    auto namespaces = [](int from, int count) {
        QString xml;
        for (int i = from; i < from + count; ++i)
            xml += QStringLiteral(" xmlns:n%1=\"urn:n%1\"").arg(i);
        return xml;
    };
    // Puts the given XML in place of the sheet in an otherwise valid workbook, so the refusal can
    // come from that part alone.
    auto sheet = [&](const QString &part) {
        test::ZipParts parts = MinimalWorkbook({{QStringLiteral("S"), RowXml(1, {"#1"})}});
        parts[2].second = part.toUtf8();
        return parts;
    };
    test::ZipParts formats = MinimalWorkbook({{QStringLiteral("S"), RowXml(1, {"#1"})}});
    // Position 5 holds the styles. The 65537 entries are one over the limit and carry no
    // attributes, so they must be counted as elements, whether usable or not.
    formats[5].second = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>" +
                        QByteArray("<numFmt/>").repeated(65537) + "</numFmts><cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>";
    struct Case {
        const char *what;
        test::ZipParts parts;
        QString fault;
    };
    // The namespace case spreads its declarations over a row and the cell inside it, 32 on each.
    // Neither element passes 64 alone, but with the worksheet's default namespace 65 are in force
    // inside the cell.
    const Case cases[] = {
        {"nested in a sheet", sheet(ns + RowXml(1, {"#1"}) + deep + end),
         QStringLiteral("its part xl/worksheets/sheet1.xml nests its elements more than 100 deep, which a workbook does not")},
        {"nested in the shared strings", MinimalWorkbook({{QStringLiteral("S"), RowXml(1, {"#1"})}}, QStringLiteral("<si><t>a</t></si>") + deep),
         QStringLiteral("its part xl/sharedStrings.xml nests its elements more than 100 deep, which a workbook does not")},
        {"number formats", formats,
         QStringLiteral("its part xl/styles.xml holds more than 65536 number formats, which a workbook does not")},
        {"text", sheet(ns + cell + past + cellEnd + end),
         QStringLiteral("its part xl/worksheets/sheet1.xml holds more than 4 MB of text without markup, which a workbook does not")},
        {"CDATA", sheet(ns + cell + QStringLiteral("<![CDATA[") + past + QStringLiteral("]]>") + cellEnd + end),
         QStringLiteral("its part xl/worksheets/sheet1.xml holds more than 4 MB of text without markup, which a workbook does not")},
        {"comment", sheet(ns + QStringLiteral("<!--") + past + QStringLiteral("-->") + end),
         QStringLiteral("its part xl/worksheets/sheet1.xml holds a comment longer than 4 MB, which a workbook does not")},
        {"processing instruction", sheet(ns + QStringLiteral("<?note ") + past + QStringLiteral("?>") + end),
         QStringLiteral("its part xl/worksheets/sheet1.xml holds a processing instruction longer than 4 MB, which a workbook does not")},
        {"tag", sheet(ns + QStringLiteral("<row r=\"1\" a=\"") + past + QStringLiteral("\"/>") + end),
         QStringLiteral("its part xl/worksheets/sheet1.xml holds a tag longer than 4 MB, which a workbook does not")},
        {"attributes", sheet(ns + QStringLiteral("<row r=\"1\"") + attributes(64) + QStringLiteral("/>") + end),
         QStringLiteral("its part xl/worksheets/sheet1.xml has an element of more than 64 attributes, which a workbook does not")},
        {"namespaces", sheet(ns + QStringLiteral("<row r=\"1\"") + namespaces(0, 32) + QStringLiteral("><c") + namespaces(32, 32) +
                             QStringLiteral("/></row>") + end),
         QStringLiteral("its part xl/worksheets/sheet1.xml declares more than 64 namespaces at once, which a workbook does not")},
    };
    for (const Case &c : cases) {
        QString fault;
        EXPECT_FALSE(Read(c.parts, &fault)) << c.what;
        // Compared as a whole, unlike the faults of the broken files, so a change of wording in
        // the reader must be made here too.
        EXPECT_EQ(fault, c.fault) << c.what << ": " << fault.toStdString();
    }

    // More relationships than the package may hold parts (here 20).
    test::ZipParts relationships = MinimalWorkbook({{QStringLiteral("S"), RowXml(1, {"#1"})}});
    relationships[4].second.replace("</Relationships>", QByteArray("<Relationship Id=\"x\" Type=\"t\" Target=\"u\"/>").repeated(19) +
                                                            "</Relationships>");
    xlsx::ReadLimits limits;
    // The limit on parts also bounds the relationships and the sheets, as the two checks below
    // show.
    limits.parts = 20;
    QString fault;
    EXPECT_FALSE(Read(relationships, &fault, limits));
    EXPECT_EQ(fault, QStringLiteral("its part xl/_rels/workbook.xml.rels holds more than 20 relationships, which a workbook does not"));
    // replace() takes out each pair it finds: of the 19 added entries nine pairs go and one entry
    // stays. That brings the list back within the limit, and the same package is read.
    relationships[4].second.replace(QByteArray("<Relationship Id=\"x\" Type=\"t\" Target=\"u\"/>").repeated(2), "");
    EXPECT_TRUE(Read(relationships, &fault, limits)) << fault.toStdString();

    // More sheets than the package may hold parts, all naming one relationship.
    test::ZipParts sheets = MinimalWorkbook({{QStringLiteral("S"), RowXml(1, {"#1"})}});
    // One sheet is there already, so 20 more make 21. They share one relationship, so the limit on
    // relationships does not catch them.
    sheets[3].second.replace("</sheets>", QByteArray("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>").repeated(20) + "</sheets>");
    EXPECT_FALSE(Read(sheets, &fault, limits));
    EXPECT_EQ(fault, QStringLiteral("its part xl/workbook.xml names more than 20 sheets, which a workbook does not"));
}

// Long pieces within the limits, across the pieces in which a part is inflated, in UTF-8 and UTF-16:
// read whole, whatever "<", ">" and quotes they hold.
TEST(WorkbookReader, LongPiecesWithinTheLimitsAreReadWhole)
{
    // Inside CDATA nothing is markup: the tags and the "&amp;" must come back letter by letter,
    // not decoded.
    const QString cdata = QStringLiteral("<a href=\"x\">&amp;</a> ").repeated(40000);   // 880 KB
    // The comment is full of row elements with number 9. Taken for markup they would change the
    // last row, which is checked to be 2 below. The 100,000 repeats also carry the comment across
    // many inflated pieces.
    const QString rows = QStringLiteral("<!--") + QStringLiteral("<row r=\"9\"/> \"' -> ").repeated(100000) + QStringLiteral("-->") +
                         QStringLiteral("<?note a > b ?>") +
                         QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[") + cdata +
                         QStringLiteral("]]></t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>") + QStringLiteral("1 > 0; ").repeated(100000) +
                         QStringLiteral("</t></is></c><c r=\"C1\" s=\"2\"><v>45356</v></c></row>") +
                         QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>\u3C22\u3E3C &lt;22</t></is></c></row>");
    test::ZipParts parts = MinimalWorkbook({{QStringLiteral("Data"), rows}});
    // The date format's condition holds a ">".
    parts[5].second = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
                      "<numFmt numFmtId=\"164\" formatCode=\"[>100]yyyy\\-mm\\-dd;0\"/></numFmts>"
                      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
    // The same sheet in UTF-16, where the bytes of "\u3C22" and "\u3E3C" are "<", '"' and ">".
    test::ZipParts wide = parts;
    const QString sheetText = QString::fromUtf8(parts[2].second);
    // Both byte orders are tried, each with its byte order mark in front: FE FF for the high byte
    // first, FF FE for the low byte first.
    for (const bool bigEndian : {false, true}) {
        QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
        // A QChar is one 16-bit unit, so splitting each into two bytes yields UTF-16 directly.
        for (const QChar c : sheetText) {
            const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
        }
        wide[2].second = bytes;
        for (const test::ZipParts *book : {&parts, &wide}) {
            QString fault;
            const auto read = Read(*book, &fault);
            ASSERT_TRUE(read) << fault.toStdString();
            const xlsx::Sheet &s = read->sheets.at(0);
            EXPECT_EQ(s.At(1, 1).text, cdata);
            EXPECT_EQ(s.At(1, 2).text, QStringLiteral("1 > 0; ").repeated(100000));
            // The ">" in the style's condition "[>100]" must neither end the tag early nor keep
            // the format from counting as a date.
            EXPECT_EQ(s.At(1, 3).kind, Kind::Date);
            // U+3C22 consists of the bytes 3C and 22, the codes of "<" and of the double quote,
            // and U+3E3C of 3E and 3C. A scan by single bytes would see markup in the middle of
            // this text.
            EXPECT_EQ(s.At(2, 1).text, QStringLiteral("\u3C22\u3E3C <22"));
            EXPECT_EQ(s.LastRow(), 2);
        }
    }
}

// Reads a sheet through WorkbookFile and its row reader instead of loading the whole book. Rows
// before a bad cell are delivered in full, and the fault comes up when its row is reached, not
// when the file or the sheet is opened.
TEST(WorkbookReader, SheetsAreReadRowByRowUpToTheirFirstFault)
{
    // 40 shared strings, two of them long enough to fill blocks of their own, one of several bytes a character.
    QStringList strings;
    QString sst, cells;
    // Strings 20 and 21 have 700,000 letters each, one all "u" and the other all "v", so a mix-up
    // of neighbours would show. Row i + 2 refers to string 39 - i, so the rows ask for the strings
    // from last to first.
    for (int i = 0; i < 40; ++i) {
        strings << (i == 20 || i == 21 ? QString(700000, QLatin1Char('a' + i % 26)) : i == 7 ? QStringLiteral("Ähre ✓ %1").arg(i)
                                                                                                : QStringLiteral("s%1").arg(i));
        sst += QStringLiteral("<si><t>") + strings.last() + QStringLiteral("</t></si>");
        // The first arg() fills all places marked %1 with the row number, the second the one
        // marked %2 with the string's position.
        cells += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>%2</v></c><c r=\"B%1\"><v>%1</v></c><c r=\"C%1\"><v>9</v></c></row>")
                     .arg(i + 2)
                     .arg(39 - i);
    }
    // Row 1 lists C1 before A1. Row 50 holds the bad number, and row 51 after it must not be
    // delivered.
    const QString rows = QStringLiteral("<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row>") + cells +
                         QStringLiteral("<row r=\"50\"><c r=\"A50\"><v>x</v></c></row><row r=\"51\"/>");
    // Declared before the book and the sheet, so it is destroyed after them and the file exists as
    // long as they do.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(test::WriteZip(path, MinimalWorkbook({{QStringLiteral("Other"), {}}, {QStringLiteral("Rows"), rows}}, sst)));
    QString fault;
    const auto book = xlsx::WorkbookFile::Open(path, &fault);
    ASSERT_TRUE(book) << fault.toStdString();
    EXPECT_EQ(book->SheetNames(), (QStringList{"Other", "Rows"}));
    // The search ignores case but answers with the name as the workbook spells it.
    EXPECT_EQ(book->FindSheet(QStringLiteral("rOWS")), QStringLiteral("Rows"));
    EXPECT_FALSE(book->Rows(QStringLiteral("Missing"), 2, &fault));
    EXPECT_EQ(fault, QStringLiteral("the workbook has no sheet 'Missing'"));

    // The 2 is the last column to keep; the third cell of each row is dropped.
    const auto sheet = book->Rows(QStringLiteral("rows"), 2, &fault);
    ASSERT_TRUE(sheet) << fault.toStdString();
    // One Row serves for the whole sheet and is filled anew by Next(), so its cells must be
    // checked before the next call.
    xlsx::Row row;
    // Row 1: its cells in any order, those past column B read but not kept.
    ASSERT_TRUE(sheet->Next(row));
    EXPECT_EQ(row.number, 1);
    EXPECT_EQ(row.At(1).number, 1);
    // The file has 3 in this cell; a column that was not kept reads as empty.
    EXPECT_EQ(row.At(3).kind, Kind::Empty);
    EXPECT_LE(row.cells.size(), 2u);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(sheet->Next(row)) << sheet->Fault().toStdString();
        EXPECT_EQ(row.number, i + 2);
        EXPECT_EQ(row.At(1).text, strings[39 - i]) << i;
        EXPECT_EQ(row.At(2).number, i + 2);
    }
    // The row that holds the fault ends the sheet with it.
    EXPECT_FALSE(sheet->Next(row));
    // Next() also returns false after a fault, so the reason has to be asked for here.
    EXPECT_EQ(sheet->Fault(), QStringLiteral("the sheet 'Rows', cell A50, holds a number that is not one"));
    // Asking again must not skip the bad row and go on with row 51.
    EXPECT_FALSE(sheet->Next(row));
}

// Reads each stored file from memory and accepts either outcome, a workbook or a refusal with a
// reason. A crash would end the test program itself.
TEST(WorkbookReader, TheFuzzingCorpusReadsWithoutACrash)
{
    // The directory is a macro joined to the literal by the compiler, so the build must define it
    // as a quoted string.
    const QDir corpus(QStringLiteral(TARV_TEST_DATA_DIR "/workbook_corpus"));
    const QStringList files = corpus.entryList(QDir::Files);
    // Without this check an empty or misplaced directory would let the loop pass without reading
    // anything.
    EXPECT_FALSE(files.isEmpty());
    int read = 0;
    for (const QString &name : files) {
        QFile f(corpus.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString fault;
        const auto book = xlsx::ReadWorkbookBytes(f.readAll(), &fault);
        // A refusal must state its reason: no workbook together with an empty fault fails the
        // test.
        EXPECT_TRUE(book || !fault.isEmpty()) << name.toStdString();
        read += book ? 1 : 0;
    }
    // At least one file must be read, or a reader that refused the whole corpus would pass.
    EXPECT_GT(read, 0);
}
