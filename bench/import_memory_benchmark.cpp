// Peak memory and time of the workbook import on workbooks whose parts are far larger than their file:
// a 250 MB sheet part of 17 million tiny cells behind a bad cell in row 2, four such parts, a valid
// sheet of 1,048,575 rows, a valid sheet of 200,001 rows of shared strings and dates; and hostile parts
// that the reader must refuse early: elements nested 10 million deep in a sheet and in the shared
// strings, 28 million number formats in the styles, and 250 MB of text, CDATA, a comment or a processing
// instruction in which ">" appears. Each import runs in a process of its own, so that its peak resident
// memory (getrusage of that process) is its alone; the time is the import's, from opening the workbook to
// the answer, without the start of the process.
//
//   scripts/build bench && build/bench/bench/import_memory_benchmark
//
// The counter peak_MB is the import process's peak resident memory, cpu_s its processor time (less
// moved by a loaded machine than the time); the label says how it ended.

#include "Database.h"
#include "WorkbookReader.h"
#include "exchange/ExchangeSource.h"
#include "exchange/ImportCommand.h"
#include "individual_db/DatabaseFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchmarkApplication.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

// Builds synthetic workbooks on demand, imports each in a freshly spawned copy of this same
// program, and reports the child's time and memory as benchmark results. A workbook starts as XML
// part files written to one shared temporary folder; these are packed into a zip package and then
// deleted, and the finished path is kept in a static so that it is built once. The measuring code
// spawns the program with a special first argument, which main catches before the benchmark
// library starts. The child prints one line, seconds then outcome, and the parent reads it from a
// pipe before collecting the child's resource usage.
extern char **environ;

namespace {

using namespace tarv;
using namespace tarv::exchange;

// The position here fixes the sheet's number in the package: Animal becomes sheet1.xml with
// relationship rId1, Pen becomes sheet6.xml with rId6.
const char *const SheetOrder[] = {"Animal", "Period", "Feed", "Diet", "Owner", "Pen"};

// Created at first use and removed with its contents when the process ends. The import child never
// calls this; it gets full paths on its command line, so it neither makes nor deletes a folder.
QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The database is made from the template once per process. It serves twice: as the source of the
// tables' field names for the header rows, and as the file the import child copies before each
// import, so nothing may write to it.
const QString &EmptyDatabase()
{
    static QString path;
    if (path.isEmpty()) {
        EnsureBenchmarkApplication();
        path = Folder().filePath(QStringLiteral("Empty.MDB"));
        CreateDatabaseFromTemplate(path);
    }
    return path;
}

// Turns a 1-based column and row into a cell reference such as B2. Columns are counted in base 26
// without a zero digit, hence the n - 1 in both the remainder and the division: column 28 gives B,
// then (28 - 1) / 26 = 1 gives A, so the result is AB. Column 0 would give no letters at all.
QString CellRef(int column, int row)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row);
}

// The header row of a table: its field names in the database's order.
QByteArray HeaderRow(const QString &table)
{
    auto c = db::Connection::Open(EmptyDatabase());
    // LIMIT 0 fetches no records but still delivers the column names, which are all that is needed
    // here.
    const auto rows = c->Select(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0"));
    QString xml = QStringLiteral("<row r=\"1\">");
    // The names are written as inline strings, so the header needs no shared strings part and
    // works in workbooks that have none. Column i of the result is sheet column i + 1.
    for (int i = 0; i < rows->columns->names.size(); ++i)
        xml += QStringLiteral("<c r=\"") + CellRef(i + 1, 1) + QStringLiteral("\" t=\"inlineStr\"><is><t>") +
               rows->columns->names[i] + QStringLiteral("</t></is></c>");
    return (xml + QStringLiteral("</row>")).toUtf8();
}

// Every sheet part opens with this, so whatever follows is already inside sheetData and must
// consist of rows, or of markup that may stand between them.
const QByteArray SheetStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray SheetEnd = "</sheetData></worksheet>";

// A sheet part written to a file: the table's header row, then what body writes.
template <class Body>
QString SheetFile(const QString &name, const QString &table, Body body)
{
    // An existing file of the same name is overwritten. The file is closed when f goes out of
    // scope, which is before the caller can pass the path on to be packed.
    const QString path = Folder().filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(SheetStart);
    f.write(HeaderRow(table));
    body(f);
    f.write(SheetEnd);
    return path;
}

// Row 2 holds an error value in column B; 17 million tiny cells follow in rows of 40.
QString HugeBadSheet(const QString &table)
{
    return SheetFile(table + QStringLiteral("-huge.xml"), table, [](QFile &f) {
        // The t="e" marks B2 as an error value. It stands before the bulk of the part, so an
        // import that stops at the first bad cell has no need to read the rest.
        f.write("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"e\"><v>#N/A</v></c></row>");
        // These rows and cells carry no r attribute, so their position follows only from their
        // order. One row is 5 + 40 * 15 + 6 = 611 bytes, which makes the whole part about 260 MB.
        QByteArray row = "<row>";
        for (int c = 0; c < 40; ++c)
            row += "<c><v>1</v></c>";
        row += "</row>";
        // A block of 1000 rows is built once and written 425 times, so the generator itself holds
        // only about 0.6 MB.
        QByteArray block;
        for (int r = 0; r < 1000; ++r)
            block += row;
        for (int b = 0; b < 425; ++b)   // 425,000 rows of 40 cells
            f.write(block);
    });
}

// 1,048,575 animals: record number, identity, pen and weight.
QString AllRowsSheet()
{
    return SheetFile(QStringLiteral("Animal-all.xml"), QStringLiteral("Animal"), [](QFile &f) {
        QByteArray block;
        // Row 1 is the header, so data starts at row 2 and the record number is the row less one.
        // Row 2 becomes record 1, identity A-1, pen 2, weight 252.5. The loop includes MaxRows
        // itself, so the sheet is filled to its last permitted row.
        for (int r = 2; r <= xlsx::MaxRows; ++r) {
            const QByteArray n = QByteArray::number(r);
            const QByteArray k = QByteArray::number(r - 1);
            block += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + k + "</v></c><c r=\"B" + n +
                     "\" t=\"inlineStr\"><is><t>A-" + k + "</t></is></c><c r=\"C" + n + "\"><v>" + QByteArray::number(r % 100) +
                     "</v></c><c r=\"H" + n + "\"><v>" + QByteArray::number(250 + r % 200) + ".5</v></c></row>";
            // Writing out after each mebibyte keeps the generator's memory small; what is left
            // after the loop is written below.
            if (block.size() > (1 << 20)) {
                f.write(block);
                block.clear();
            }
        }
        f.write(block);
    });
}

// A workbook of the six sheets; the tables named in `parts` have those sheet part files, the others
// their header row alone; `shared` names the files of its shared strings and styles parts, if any.
struct SharedParts {
    // Paths of part files, not their contents. An empty path means that the workbook gets neither
    // the part nor a relationship to it.
    QString strings;
    QString styles;
};

// Packs the part files into a workbook and returns its path. The part files are deleted
// afterwards, so each can serve only one call. A name that already exists in the folder is
// returned as it is, without a look at parts or shared, so different contents need different
// names.
QString Workbook(const QString &name, const std::map<QString, QString> &parts, const SharedParts &shared = {})
{
    const QString path = Folder().filePath(name);
    if (QFileInfo::exists(path))
        return path;
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"" + rel + "\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Small parts are kept in memory and large ones are named by file, so that hundreds of
    // megabytes are never loaded at once. Both lists must stay alive until the package is closed,
    // because libzip is handed pointers into the small buffers and reads all sources only then.
    std::vector<std::pair<QByteArray, QByteArray>> small;   // name, content
    std::vector<std::pair<QByteArray, QString>> large;      // name, file
    int i = 0;
    for (const char *table : SheetOrder) {
        const QByteArray n = QByteArray::number(++i);
        // The r:id here and the Id in the relationships below must agree, since that pair is what
        // leads from the sheet's name to its part. Targets are relative to the xl folder.
        workbook += "<sheet name=\"" + QByteArray(table) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        const QByteArray part = "xl/worksheets/sheet" + n + ".xml";
        const auto file = parts.find(QLatin1String(table));
        if (file != parts.end())
            large.push_back({part, file->second});
        else
            small.push_back({part, SheetStart + HeaderRow(QLatin1String(table)) + SheetEnd});
    }
    workbook += "</sheets></workbook>";
    if (!shared.strings.isEmpty()) {
        // The letter suffixes keep these two ids apart from rId1 to rId6 of the sheets.
        rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        large.push_back({"xl/sharedStrings.xml", shared.strings});
    }
    if (!shared.styles.isEmpty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
        large.push_back({"xl/styles.xml", shared.styles});
    }
    rels += "</Relationships>";
    small.push_back({"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    small.push_back({"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    small.push_back({"xl/workbook.xml", workbook});
    small.push_back({"xl/_rels/workbook.xml.rels", rels});

    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The final 0 of zip_source_buffer leaves ownership of the bytes with the list; libzip neither
    // copies nor frees them.
    for (const auto &[name, data] : small)
        zip_file_add(zip, name.constData(), zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0), 0);
    for (const auto &[name, file] : large) {
        // Start 0 and length -1 take the file from its beginning to its end.
        const zip_int64_t index =
            zip_file_add(zip, name.constData(), zip_source_file(zip, QFile::encodeName(file).constData(), 0, -1), 0);
        // Highest deflate level: the repetitive parts shrink to a small fraction of their size,
        // which gives a small workbook file that unpacks to a very large part.
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    // This call does the real work of reading, compressing and writing every source. The part
    // files may therefore be deleted only after it, not after zip_file_add.
    if (zip_close(zip) != 0)
        std::fprintf(stderr, "The workbook %s cannot be written\n", qPrintable(path));
    // The parts' files are in the package now.
    for (const auto &[part, file] : large)
        QFile::remove(file);
    return path;
}

const QString &HugeBadWorkbook()
{
    // The sheet part is generated while the arguments are evaluated, so the static is what keeps
    // it from being written again on a later call.
    static const QString path = Workbook(QStringLiteral("OneHugePart.xlsx"), {{QStringLiteral("Animal"), HugeBadSheet(QStringLiteral("Animal"))}});
    return path;
}

const QString &FourHugeBadWorkbook()
{
    // Each table needs its own part file, because its header row differs and because packing
    // deletes the files. Owner and Pen keep their header alone.
    static const QString path = [] {
        std::map<QString, QString> parts;
        for (const char *table : {"Animal", "Period", "Feed", "Diet"})
            parts[QLatin1String(table)] = HugeBadSheet(QLatin1String(table));
        return Workbook(QStringLiteral("FourHugeParts.xlsx"), parts);
    }();
    return path;
}

const QString &AllRowsWorkbook()
{
    static const QString path = Workbook(QStringLiteral("AllRows.xlsx"), {{QStringLiteral("Animal"), AllRowsSheet()}});
    return path;
}

// `count` copies of `piece`, written a block at a time.
void WriteRepeated(QFile &f, const QByteArray &piece, qint64 count)
{
    // As many whole copies as fit in one mebibyte, but at least one, so a longer piece still makes
    // progress. The piece must not be empty, since its size is the divisor. For the 3 bytes of an
    // opening x tag and 10,000,000 copies, a block holds 349,525 copies; 28 blocks are written and
    // the last line adds the remaining 213,300.
    const qint64 perBlock = std::max<qint64>(1, (1 << 20) / piece.size());
    const QByteArray block = piece.repeated(perBlock);
    for (; count >= perBlock; count -= perBlock)
        f.write(block);
    f.write(piece.repeated(count));
}

// A part that is not a sheet: head, what body writes, tail.
template <class Body>
QString PartFile(const QString &name, const QByteArray &head, Body body, const QByteArray &tail)
{
    // Unlike the sheet writer this adds nothing of its own, so head, body and tail together must
    // form the complete XML document.
    const QString path = Folder().filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(head);
    body(f);
    f.write(tail);
    return path;
}

// Opening tags take 3 bytes and closing tags 4, so this depth gives about 70 MB of markup.
constexpr qint64 DeepElements = 10'000'000;
constexpr qint64 HostileBytes = 250'000'000;   // of the text, CDATA, comment or instruction

// Every opened element is closed again, so the XML stays well formed and its depth is the only
// unusual thing about it.
void WriteDeep(QFile &f)
{
    WriteRepeated(f, "<x>", DeepElements);
    WriteRepeated(f, "</x>", DeepElements);
}

// An Animal sheet whose header row is followed by head, 250 MB of "x>" and tail.
QString HostileSheet(const QString &name, const QByteArray &head, const QByteArray &tail)
{
    return SheetFile(name, QStringLiteral("Animal"), [&](QFile &f) {
        f.write(head);
        // The piece is 2 bytes, so half as many copies give the wanted size. A lone ">" is legal
        // in text, CDATA, comments and instructions, and "x>" never forms the closing mark of any
        // of them, so the construct ends only at the tail.
        WriteRepeated(f, "x>", HostileBytes / 2);
        f.write(tail);
    });
}

// Shared by the parts that are not sheets; the sheets carry the same namespace inside their own
// opening text.
const QByteArray MainNamespace = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

const QString &DeepSheetWorkbook()
{
    // The nested elements stand directly in sheetData after the header row, in the place where the
    // next row would be.
    static const QString path = Workbook(QStringLiteral("DeepSheet.xlsx"),
                                         {{QStringLiteral("Animal"), SheetFile(QStringLiteral("deep-sheet.xml"), QStringLiteral("Animal"), WriteDeep)}});
    return path;
}

const QString &DeepStringsWorkbook()
{
    // No table has a part file here, so all sheets are header rows of inline strings and no cell
    // refers to the shared strings. One ordinary entry precedes the nesting.
    static const QString path = Workbook(
        QStringLiteral("DeepStrings.xlsx"), {},
        {PartFile(QStringLiteral("deep-strings.xml"), "<?xml version=\"1.0\"?><sst " + MainNamespace + "><si><t>a</t></si>", WriteDeep,
                  "</sst>"),
         {}});
    return path;
}

const QString &ManyNumberFormatsWorkbook()
{
    // The first member, the shared strings, stays empty and only the styles part is given. Each
    // empty numFmt element is 9 bytes, so 28 million of them come to about 252 MB; one valid cell
    // format follows them.
    static const QString path = Workbook(
        QStringLiteral("ManyNumberFormats.xlsx"), {},
        {{},
         PartFile(
             QStringLiteral("many-formats.xml"), "<?xml version=\"1.0\"?><styleSheet " + MainNamespace + "><numFmts>",
             [](QFile &f) { WriteRepeated(f, "<numFmt/>", 28'000'000); },
             "</numFmts><cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>")});
    return path;
}

const QString &HostileRowWorkbook(const char *kind)
{
    // One path is kept for each kind. An empty path means that this kind has not been built yet,
    // and the reference into the map stays valid because std::map does not move its entries.
    static std::map<std::string, QString> paths;
    QString &path = paths[kind];
    if (path.isEmpty()) {
        // Text and CDATA go inside cell B2 of row 2, so the huge content is the value of one cell.
        // Comment and instruction replace the row altogether and stand between the header and the
        // end of sheetData.
        const QByteArray cell = "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>";
        const QByteArray end = "</t></is></c></row>";
        QByteArray head, tail;
        if (std::strcmp(kind, "text") == 0) {
            head = cell, tail = end;
        } else if (std::strcmp(kind, "cdata") == 0) {
            head = cell + "<![CDATA[", tail = "]]>" + end;
        } else if (std::strcmp(kind, "comment") == 0) {
            head = "<!--", tail = "-->";
        } else {
            // Any kind that is not one of the three above ends up here as a processing
            // instruction.
            head = "<?note ", tail = "?>";
        }
        const QString name = QStringLiteral("Hostile-") + QLatin1String(kind);
        path = Workbook(name + QStringLiteral(".xlsx"), {{QStringLiteral("Animal"), HostileSheet(name + QStringLiteral(".xml"), head, tail)}});
    }
    return path;
}

// 200,000 animals whose identities are shared strings and whose birth dates are dates of a custom format.
const QString &SharedStringsWorkbook()
{
    static const QString path = [] {
        constexpr int animals = 200'000;
        const QString strings = PartFile(
            QStringLiteral("strings.xml"), "<?xml version=\"1.0\"?><sst " + MainNamespace + ">",
            [](QFile &f) {
                QByteArray block;
                // Entry i is written at zero-based index i - 1: A-1 has index 0 and A-200000 has
                // index 199,999.
                for (int i = 1; i <= animals; ++i) {
                    block += "<si><t>A-" + QByteArray::number(i) + "</t></si>";
                    if (block.size() > (1 << 20)) {
                        f.write(block);
                        block.clear();
                    }
                }
                f.write(block);
            },
            "</sst>");
        // The head is already the complete styles document, so body and tail are empty. Cell
        // format 0 is the plain one and format 1 points to the custom date format 164; the date
        // cells select it with s="1".
        const QString styles = PartFile(QStringLiteral("styles.xml"),
                                        "<?xml version=\"1.0\"?><styleSheet " + MainNamespace +
                                            "><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
                                            "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>",
                                        [](QFile &) {}, {});
        const QString sheet = SheetFile(QStringLiteral("Animal-strings.xml"), QStringLiteral("Animal"), [](QFile &f) {
            QByteArray block;
            // Sheet row r holds record r - 1 and refers to string index r - 2. Row 2 is record 1
            // with string 0, A-1; the last row, 200,001, is record 200,000 with string 199,999. An
            // offset wrong by one would leave the last row pointing past the table.
            for (int r = 2; r <= animals + 1; ++r) {
                const QByteArray n = QByteArray::number(r);
                block += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + QByteArray::number(r - 1) + "</v></c><c r=\"B" + n +
                         "\" t=\"s\"><v>" + QByteArray::number(r - 2) + "</v></c><c r=\"C" + n + "\"><v>" +
                         QByteArray::number(r % 100) + "</v></c><c r=\"G" + n + "\" s=\"1\"><v>" +
                         QByteArray::number(44000 + r % 1000) + "</v></c><c r=\"H" + n + "\"><v>" +
                         QByteArray::number(250 + r % 200) + ".5</v></c></row>";
                if (block.size() > (1 << 20)) {
                    f.write(block);
                    block.clear();
                }
            }
            f.write(block);
        });
        return Workbook(QStringLiteral("SharedStrings.xlsx"), {{QStringLiteral("Animal"), sheet}}, {strings, styles});
    }();
    return path;
}

// The import process: imports every sheet of the workbook into a copy of the empty database and
// prints the seconds it took and how it ended.
int ImportChild(const QString &workbook, const QString &empty, const QString &database)
{
    EnsureBenchmarkApplication();
    // QFile::copy does not overwrite an existing file, so the previous import's database has to go
    // first. Each import thus starts from an empty database.
    QFile::remove(database);
    QFile::copy(empty, database);
    NoProgress none;
    QElapsedTimer clock;
    // The clock starts after the application and the database copy are ready. It covers opening
    // the workbook, opening the database and the import itself.
    clock.start();
    QString outcome;
    try {
        QString fault;
        const auto file = xlsx::WorkbookFile::Open(workbook, &fault);
        // A workbook that cannot be opened takes the same route as a refused import, so both are
        // reported as an answer with a time.
        if (!file)
            throw ExchangeError{fault};
        auto c = db::Connection::Open(database);
        const ImportCounts counts = ImportWorkbook(*c, *file, {true, true, true, true, true, true}, none);
        outcome = QStringLiteral("imported ") + QString::number(counts[ExchangeTable::Animal]) + QStringLiteral(" animals");
    } catch (const ExchangeError &e) {
        outcome = QStringLiteral("refused: ") + e.description;
    }
    // This is the line the parent parses: seconds, one blank, outcome, newline, for example "1.234
    // imported 200000 animals". Nothing else may be printed to standard output before it. A
    // refusal is a normal result, so the exit code is 0 for it too.
    std::printf("%.3f %s\n", double(clock.nsecsElapsed()) / 1e9, qPrintable(outcome.left(150)));
    return 0;
}

struct ChildResult {
    double seconds = 0;
    // User and system time together.
    double cpuSeconds = 0;   // of the whole import process, its start included
    double peakMegabytes = 0;
    std::string outcome;
};

// Spawns this program as an import child, collects its line and its resource usage, and returns
// them. If the pipe or the spawn fails, the result is all zeros with an empty outcome.
ChildResult RunChild(const QString &workbook)
{
    ChildResult result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    // The link is resolved to the program's real path here, so that the child is the same
    // executable.
    const std::string self = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).toStdString();
    // These strings must outlive the spawn call, because argv only points into them. Asking for
    // the empty database also makes sure that it exists before the child needs it.
    const std::string book = QFile::encodeName(workbook).toStdString();
    const std::string database = QFile::encodeName(Folder().filePath(QStringLiteral("Imported.MDB"))).toStdString();
    const std::string empty = QFile::encodeName(EmptyDatabase()).toStdString();
    const char *argv[] = {self.c_str(), "--import-child", book.c_str(), empty.c_str(), database.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and the child drops the read
    // end, which it does not use.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own copy of the write end before reading. Otherwise the pipe would
    // never report its end and the loop below would wait forever.
    close(out[1]);
    std::string text;
    char buffer[512];
    // Reading to the end comes before waiting for the process, so a child can never be stuck on a
    // full pipe while the parent waits for it to exit.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    // wait4 returns the usage of exactly this child, so the peak of an earlier, larger import does
    // not show up in this result.
    wait4(pid, &status, 0, &usage);
    // Linux gives ru_maxrss in kibibytes: 204,800 becomes 200.
    result.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // The text up to the first blank is the time, and the text from there to the newline is the
    // outcome. A child that died before printing leaves no blank, so its time reads as 0 and the
    // outcome says that it failed.
    const size_t blank = text.find(' ');
    result.seconds = std::atof(text.c_str());
    result.outcome = blank == std::string::npos ? "the import process failed" : text.substr(blank + 1, text.find('\n') - blank - 1);
    return result;
}

// The workbook is built while the caller evaluates the argument, before the timing loop, so
// generating it is not part of any measurement.
void Measure(benchmark::State &state, const QString &workbook)
{
    ChildResult r;
    for (auto _ : state) {
        r = RunChild(workbook);
        // Passes on the child's own time. This takes effect only with UseManualTime, so every
        // benchmark registered on this function needs it.
        state.SetIterationTime(r.seconds);
    }
    state.counters["peak_MB"] = r.peakMegabytes;
    state.counters["cpu_s"] = r.cpuSeconds;
    // Size of the compressed package, in units of 1,000,000 bytes, whereas peak_MB counts units of
    // 1,048,576.
    state.counters["file_MB"] = double(QFileInfo(workbook).size()) / 1e6;
    state.SetLabel(r.outcome);
}

void BM_ImportOneHugeSheetPart(benchmark::State &state) { Measure(state, HugeBadWorkbook()); }
// One iteration means one import process, so the counters and the label describe the same run as
// the time.
BENCHMARK(BM_ImportOneHugeSheetPart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportFourHugeSheetParts(benchmark::State &state) { Measure(state, FourHugeBadWorkbook()); }
BENCHMARK(BM_ImportFourHugeSheetParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportAllRowsOfASheet(benchmark::State &state) { Measure(state, AllRowsWorkbook()); }
BENCHMARK(BM_ImportAllRowsOfASheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportSharedStringsAndDates(benchmark::State &state) { Measure(state, SharedStringsWorkbook()); }
BENCHMARK(BM_ImportSharedStringsAndDates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportDeepSheet(benchmark::State &state) { Measure(state, DeepSheetWorkbook()); }
BENCHMARK(BM_ImportDeepSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportDeepSharedStrings(benchmark::State &state) { Measure(state, DeepStringsWorkbook()); }
BENCHMARK(BM_ImportDeepSharedStrings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportManyNumberFormats(benchmark::State &state) { Measure(state, ManyNumberFormatsWorkbook()); }
BENCHMARK(BM_ImportManyNumberFormats)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The string selects the construct in HostileRowWorkbook and is also part of the workbook's file
// name.
void BM_ImportHugeText(benchmark::State &state) { Measure(state, HostileRowWorkbook("text")); }
BENCHMARK(BM_ImportHugeText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportHugeCdata(benchmark::State &state) { Measure(state, HostileRowWorkbook("cdata")); }
BENCHMARK(BM_ImportHugeCdata)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportHugeComment(benchmark::State &state) { Measure(state, HostileRowWorkbook("comment")); }
BENCHMARK(BM_ImportHugeComment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportHugeInstruction(benchmark::State &state) { Measure(state, HostileRowWorkbook("instruction")); }
BENCHMARK(BM_ImportHugeInstruction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Must match the argument list built in RunChild: program, flag, workbook, empty database,
    // target database. It stands before the benchmark library's start, so a child runs its one
    // import and exits without running benchmarks or spawning children of its own.
    if (argc == 5 && std::strcmp(argv[1], "--import-child") == 0)
        return ImportChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    EnsureBenchmarkApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
