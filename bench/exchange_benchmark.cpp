// The exchange of a database of 10,000 animals (the generated pen database: 100 pens of 100 animals,
// three diets and nine feeds a pen, three weighings an animal): export to a text file, to a new workbook
// and into an existing workbook of that size (an earlier export of the same database), and the import of
// that workbook into an empty database (reading every sheet row by row, checking and appending each row
// as it is read, in one transaction). The progress window is left out.
//
// Each export case gives its peak resident memory (peak_MB: the process's peak, reset before the case)
// and its time as a multiple of the text export's (x_text; the text export runs first).
//
// Two more cases export a small database (one pen of ten animals) into a workbook that keeps a sheet of
// 1,000,000 cells written by openpyxl: 90 % formulas, or the numbers they give. The formulas' case
// gives its time as a multiple of the numbers' (x_values; the numbers' case runs first).
//
//   scripts/build bench && build/bench/bench/exchange_benchmark

#include "PenDatabaseGenerator.h"

#include "Database.h"
#include "WorkbookReader.h"
#include "exchange/ExchangeSource.h"
#include "exchange/ExportCommand.h"
#include "exchange/ImportCommand.h"
#include "individual_db/DatabaseFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchmarkApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace tarv;
using namespace tarv::exchange;

QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &Herd()
{
    static QString path;
    if (path.isEmpty()) {
        EnsureBenchmarkApplication();
        path = Folder().filePath(QStringLiteral("Herd.MDB"));
        QString error;
        if (!test::GeneratePenDatabase(path, {}, nullptr, &error))
            std::fprintf(stderr, "The pen database cannot be made: %s\n", qPrintable(error));
    }
    return path;
}

ExchangeOptions Options()
{
    ExchangeOptions o;
    o.databasePath = Herd();
    return o;
}

const QString &HerdWorkbook()
{
    static QString path;
    if (path.isEmpty()) {
        path = Folder().filePath(QStringLiteral("Herd.xlsx"));
        auto c = db::Connection::Open(Herd());
        NoProgress none;
        WriteExchangeWorkbook(*c, Options(), path, none);
    }
    return path;
}

void SetCounters(benchmark::State &state, const ExportCounts &counts)
{
    state.counters["animals"] = double(counts[ExchangeTable::Animal]);
    state.counters["periods"] = double(counts[ExchangeTable::Period]);
    state.counters["feeds"] = double(counts[ExchangeTable::Feed]);
}

// The process's peak resident memory is set back to its present size (Linux: clear_refs 5).
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's peak resident memory since the last reset, in MB.
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double &TextExportSeconds()
{
    static double seconds = 0;
    return seconds;
}

// Runs an export per iteration, with `prepare` (untimed) before each; the counters of the last one.
template <typename Prepare, typename Export>
void MeasureExport(benchmark::State &state, const QString &target, Prepare prepare, Export run)
{
    ExportCounts counts;
    double seconds = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        ResetPeakMemory();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        try {
            counts = run();
        } catch (const ExchangeError &e) {
            state.SkipWithError(qPrintable(e.description));
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        peak = std::max(peak, PeakMegabytes());
        state.ResumeTiming();
    }
    SetCounters(state, counts);
    seconds /= double(state.iterations());
    state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
    state.counters["peak_MB"] = peak;
    if (TextExportSeconds() > 0)
        state.counters["x_text"] = seconds / TextExportSeconds();
    else
        TextExportSeconds() = seconds;
}

void BM_ExportText(benchmark::State &state)
{
    auto c = db::Connection::Open(Herd());
    const QString target = Folder().filePath(QStringLiteral("Export.TXT"));
    ExchangeOptions o = Options();
    o.workbook = false;
    NoProgress none;
    TextExportSeconds() = 0;
    MeasureExport(state, target, [] {}, [&] { return WriteExchangeText(*c, o, target, none); });
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->Iterations(3);

// A new workbook: no file of that name before.
void BM_ExportWorkbook(benchmark::State &state)
{
    auto c = db::Connection::Open(Herd());
    const QString target = Folder().filePath(QStringLiteral("Export.xlsx"));
    NoProgress none;
    MeasureExport(state, target, [&] { QFile::remove(target); },
                  [&] { return WriteExchangeWorkbook(*c, Options(), target, none); });
}
BENCHMARK(BM_ExportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

// Into an existing workbook of that size: an earlier export of the same database, whose sheets the
// export replaces.
void BM_ExportIntoWorkbook(benchmark::State &state)
{
    auto c = db::Connection::Open(Herd());
    const QString existing = HerdWorkbook();
    const QString target = Folder().filePath(QStringLiteral("Into.xlsx"));
    NoProgress none;
    MeasureExport(state, target, [&] { QFile::remove(target); QFile::copy(existing, target); },
                  [&] { return WriteExchangeWorkbook(*c, Options(), target, none); });
}
BENCHMARK(BM_ExportIntoWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

// A database of one pen of ten animals: what the export writes is small beside the kept sheet.
const QString &SmallHerd()
{
    static QString path;
    if (path.isEmpty()) {
        EnsureBenchmarkApplication();
        path = Folder().filePath(QStringLiteral("Small.MDB"));
        test::PenDatabaseShape shape;
        shape.pens = 1;
        shape.animalsPerPen = 10;
        QString error;
        if (!test::GeneratePenDatabase(path, shape, nullptr, &error))
            std::fprintf(stderr, "The small pen database cannot be made: %s\n", qPrintable(error));
    }
    return path;
}

// A workbook whose one sheet "Kept" holds 100,000 rows of ten cells (kind: "formulas" or "values"),
// written by openpyxl; empty when it cannot be written.
QString KeptSheetWorkbook(const QString &kind)
{
    const QString path = Folder().filePath(QStringLiteral("Kept-") + kind + QStringLiteral(".xlsx"));
    if (QFileInfo::exists(path))
        return path;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TARV_BENCH_FOLDER "/kept_sheet_workbook.py"), kind, QStringLiteral("100000"), path});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::fprintf(stderr, "The kept sheet's workbook cannot be written: %s\n", python.readAllStandardError().constData());
        return {};
    }
    return path;
}

double &KeptValuesSeconds()
{
    static double seconds = 0;
    return seconds;
}

// The small database into a copy of the workbook with the kept sheet; the time per export in seconds.
void ExportBesideKeptSheet(benchmark::State &state, const QString &kind)
{
    const QString existing = KeptSheetWorkbook(kind);
    if (existing.isEmpty()) {
        state.SkipWithError("no python3 with openpyxl");
        return;
    }
    auto c = db::Connection::Open(SmallHerd());
    ExchangeOptions o;
    o.databasePath = SmallHerd();
    const QString target = Folder().filePath(QStringLiteral("Beside.xlsx"));
    NoProgress none;
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(existing, target);
        ResetPeakMemory();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        try {
            WriteExchangeWorkbook(*c, o, target, none);
        } catch (const ExchangeError &e) {
            state.SkipWithError(qPrintable(e.description));
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        peak = std::max(peak, PeakMegabytes());
        state.ResumeTiming();
    }
    seconds /= double(state.iterations());
    state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
    state.counters["peak_MB"] = peak;
    if (kind == QLatin1String("values"))
        KeptValuesSeconds() = seconds;
    else if (KeptValuesSeconds() > 0)
        state.counters["x_values"] = seconds / KeptValuesSeconds();
}

void BM_ExportBesideKeptValues(benchmark::State &state) { ExportBesideKeptSheet(state, QStringLiteral("values")); }
BENCHMARK(BM_ExportBesideKeptValues)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportBesideKeptFormulas(benchmark::State &state) { ExportBesideKeptSheet(state, QStringLiteral("formulas")); }
BENCHMARK(BM_ExportBesideKeptFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading of the workbook alone, a part of the import.
void BM_ReadWorkbook(benchmark::State &state)
{
    const QString workbook = HerdWorkbook();
    for (auto _ : state) {
        QString fault;
        benchmark::DoNotOptimize(xlsx::ReadWorkbook(workbook, &fault));
    }
}
BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportWorkbook(benchmark::State &state)
{
    const QString workbook = HerdWorkbook();
    const QString empty = Folder().filePath(QStringLiteral("Empty.MDB"));
    if (!QFileInfo::exists(empty))
        CreateDatabaseFromTemplate(empty);
    const QString target = Folder().filePath(QStringLiteral("Imported.MDB"));
    NoProgress none;
    ImportCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(empty, target);
        state.ResumeTiming();
        QString fault;
        const auto book = xlsx::WorkbookFile::Open(workbook, &fault);
        auto c = db::Connection::Open(target);
        counts = ImportWorkbook(*c, *book, {true, true, true, true, true, true}, none);
    }
    state.counters["animals"] = double(counts[ExchangeTable::Animal]);
    state.counters["periods"] = double(counts[ExchangeTable::Period]);
    state.counters["feeds"] = double(counts[ExchangeTable::Feed]);
}
BENCHMARK(BM_ImportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
