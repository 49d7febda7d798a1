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
        // Touch every sheet's cells the way the import does.
        for (const tarv::xlsx::Sheet &sheet : book->sheets)
            for (int row = 1; row <= sheet.LastRow() && row <= 1000; ++row)
                for (int column = 1; column <= 60; ++column)
                    (void)sheet.At(row, column).text.size();
    }
    return 0;
}
