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

std::optional<xlsx::Workbook> Read(const test::ZipParts &parts, QString *fault, const xlsx::ReadLimits &limits = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    EXPECT_TRUE(test::WriteZip(path, parts));
    return xlsx::ReadWorkbook(path, fault, limits);
}

} // namespace

TEST(WorkbookReader, ReadsEveryKindOfCell)
{
    const QString rows =
        QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><t>in</t><rPh><t>x</t></rPh></is></c>"
                       "<c r=\"D1\"><v>-2.5E3</v></c><c r=\"E1\" t=\"b\"><v>1</v></c><c r=\"F1\" s=\"1\"><v>45356</v></c>"
                       "<c r=\"G1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"H1\" t=\"str\"><f>A1</f><v>cached</v></c>"
                       "<c r=\"I1\" t=\"d\"><v>2024-03-05T14:30:00</v></c><c r=\"J1\" s=\"1\"/></row>"
                       "<row><c><v>7</v></c><c t=\"s\"><v>2</v></c></row>");
    const QString strings = QStringLiteral("<si><t>plain</t></si><si><r><t>ri</t></r><r><t>ch</t></r></si>"
                                           "<si><t>line_x000D_&#10;two</t></si>");
    QString fault;
    const auto book = Read(MinimalWorkbook({{QStringLiteral("Data"), rows}}, strings), &fault);
    ASSERT_TRUE(book) << fault.toStdString();
    const xlsx::Sheet &s = book->sheets.at(0);
    struct Expect {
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
        {2, 1, Kind::Number, 7, {}},   // no references: the next row, the next columns
        {2, 2, Kind::Text, 0, QStringLiteral("line\r\ntwo")},
        {3, 1, Kind::Empty, 0, {}},
    };
    for (const Expect &x : cells) {
        const xlsx::Cell &c = s.At(x.row, x.column);
        EXPECT_EQ(c.kind, x.kind) << x.row << ":" << x.column;
        if (x.kind == Kind::Text || x.kind == Kind::Error) {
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
    EXPECT_EQ(s.At(1, 2).number, rt::DateSerial(1904, 1, 2));
    EXPECT_EQ(s.At(1, 3).kind, Kind::Number);
    EXPECT_EQ(s.At(1, 4).number, rt::DateSerial(1904, 2, 29));

    // The 1900 system, before and after its 29 February 1900 that never was.
    const auto old = Read(MinimalWorkbook({{QStringLiteral("D"), RowXml(1, {"@59", "@61", "@1"})}}), &fault);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->sheets[0].At(1, 1).number, rt::DateSerial(1900, 2, 28));
    EXPECT_EQ(old->sheets[0].At(1, 2).number, rt::DateSerial(1900, 3, 1));
    EXPECT_EQ(old->sheets[0].At(1, 3).number, rt::DateSerial(1900, 1, 1));
}

TEST(WorkbookReader, RefusesHostileAndBrokenFiles)
{
    auto with = [](const QString &sheetPart) {
        test::ZipParts parts = MinimalWorkbook({{QStringLiteral("S"), {}}});
        parts[2].second = sheetPart.toUtf8();
        return parts;
    };
    test::ZipParts missing = MinimalWorkbook({{QStringLiteral("S"), {}}});
    missing.erase(missing.begin() + 2);
    const QString ns = QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    struct Case {
        const char *what;
        test::ZipParts parts;
        QString fault;
    };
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
    limits.partBytes = 4096;
    EXPECT_FALSE(Read(large, &fault, limits));
    EXPECT_TRUE(fault.contains(QStringLiteral("inflates past the limit"))) << fault.toStdString();
}

TEST(WorkbookReader, TheFuzzingCorpusReadsWithoutACrash)
{
    const QDir corpus(QStringLiteral(TARV_TEST_DATA_DIR "/workbook_corpus"));
    const QStringList files = corpus.entryList(QDir::Files);
    EXPECT_FALSE(files.isEmpty());
    int read = 0;
    for (const QString &name : files) {
        QFile f(corpus.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString fault;
        const auto book = xlsx::ReadWorkbookBytes(f.readAll(), &fault);
        EXPECT_TRUE(book || !fault.isEmpty()) << name.toStdString();
        read += book ? 1 : 0;
    }
    EXPECT_GT(read, 0);
}
