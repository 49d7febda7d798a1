// libFuzzer target: any bytes handed to the workbook reader as a package. The reader must refuse or
// read them, never crash, hang or leak. Limits are small so that inflated parts stay cheap.

#include "WorkbookReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tarv::xlsx::ReadLimits limits;
    limits.partBytes = 4 * 1024 * 1024;
    limits.totalBytes = 16 * 1024 * 1024;
    QString fault;
    const auto book = tarv::xlsx::ReadWorkbookBytes(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), &fault, limits);
    if (book) {
        for (const tarv::xlsx::Sheet &sheet : book->sheets)
            for (int row = 1; row <= sheet.LastRow() && row <= 1000; ++row)
                for (int column = 1; column <= 60; ++column)
                    (void)sheet.At(row, column).text.size();
    }
    // Every sheet row by row with the first 40 cells kept, the way the import reads it.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto file = tarv::xlsx::WorkbookFile::OpenBytes(bytes, &fault, limits)) {
        for (const QString &name : file->SheetNames()) {
            const auto rows = file->Rows(name, 40, &fault);
            tarv::xlsx::Row row;
            while (rows && rows->Next(row))
                for (int column = 1; column <= 41; ++column)
                    (void)row.At(column).text.size();
        }
    }
    return 0;
}
