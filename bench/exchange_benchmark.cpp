// The exchange of a database of 10,000 animals (the generated pen database: 100 pens of 100 animals,
// three diets and nine feeds a pen, three weighings an animal): export to a workbook and to a text file,
// and the import of that workbook into an empty database (reading every sheet row by row, checking and
// appending each row as it is read, in one transaction). The progress window is left out.
//
//   scripts/build bench && build/bench/bench/exchange_benchmark

#include "PenDatabaseGenerator.h"

#include "Database.h"
#include "WorkbookReader.h"
#include "exchange/ExportCommand.h"
#include "exchange/ImportCommand.h"
#include "individual_db/DatabaseFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchmarkApplication.h"

#include <benchmark/benchmark.h>

#include <cstdio>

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

void BM_ExportWorkbook(benchmark::State &state)
{
    auto c = db::Connection::Open(Herd());
    const QString target = Folder().filePath(QStringLiteral("Export.xlsx"));
    NoProgress none;
    ExportCounts counts;
    for (auto _ : state)
        counts = WriteExchangeWorkbook(*c, Options(), target, none);
    SetCounters(state, counts);
    state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
}
BENCHMARK(BM_ExportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportText(benchmark::State &state)
{
    auto c = db::Connection::Open(Herd());
    const QString target = Folder().filePath(QStringLiteral("Export.TXT"));
    ExchangeOptions o = Options();
    o.workbook = false;
    NoProgress none;
    ExportCounts counts;
    for (auto _ : state)
        counts = WriteExchangeText(*c, o, target, none);
    SetCounters(state, counts);
    state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->Iterations(3);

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
