/*
 * Reads and writes the monthly environment file and carries its cells between
 * EnvironmentFileContent and the grid. Reading and writing both run inside one wrapper that turns
 * a failure into false and a message. The content counts months and columns from 0, while the grid
 * keeps row 0 for headings and column 0 for month names, so each copy shifts by one.
 * WriteEnvironmentFile does not look for double quotes itself, so a caller asks
 * UnwritableEnvironmentCell first.
 */
#include "EnvironmentFile.h"

#include "EnvironmentLookup.h"
#include "RuntimeError.h"
#include "SeqFile.h"
#include "common/TARVModule.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <filesystem>

namespace tarv {

namespace {

std::filesystem::path FsPath(const QString &path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

// Runs a read or a write of the file: false, with the error's description in msg, when it fails.
template <class Operation>
bool FileOperation(QString &msg, Operation operation)
{
    try {
        operation();
        return true;
    } catch (const rt::RuntimeError &e) {
        // The description is decoded as UTF-8, whereas the text of other exceptions below is taken
        // in the local 8-bit encoding.
        msg = QString::fromStdString(e.description());
    } catch (const std::exception &e) {
        msg = QString::fromLocal8Bit(e.what());
    }
    return false;
}

} // namespace

bool ReadEnvironmentFile(const QString &path, const ModelSettingsArray &settings, EnvironmentFileContent &content,
                         QString &msg)
{
    return FileOperation(msg, [&] {
        // Only a regular file is read: a device or a pipe could feed the reader without end.
        if (!QFileInfo(path).isFile())
            rt::Raise(rt::ErrFileNotFound);
        rt::SeqReader reader(FsPath(path));
        content.metric = reader.InputBool();
        // Items fill the array month by month and column by column, the same order in which
        // WriteEnvironmentFile puts them out; the two loops must stay alike.
        for (auto &month : content.cells)
            for (QString &cell : month)
                cell = QString::fromStdString(reader.InputString());
        // The runs take every value in metric units: an English value that has none is no usable file.
        for (int m = 0; m < EnvironmentMonths; ++m)
            for (int c = EnvironmentColumn::First; c <= EnvironmentColumn::Last; ++c) {
                // Here c is the grid's column number, so wind, column 5, of January is
                // cells[0][4]. Text that is no number passes this check unchanged.
                const QString &cell = content.cells[size_t(m)][size_t(c - 1)];
                if (TextIsNumber(cell) &&
                    !std::isfinite(MetricEnvironmentValue(TextToDouble(cell), c, content.metric, settings)))
                    rt::Raise(rt::ErrOverflow,
                              QStringLiteral("Overflow: the value %1 of month %2, column %3 is too large to convert "
                                             "to metric units")
                                  .arg(cell.trimmed())
                                  .arg(m + 1)
                                  .arg(c)
                                  .toStdString(),
                              {});
            }
    });
}

EnvironmentFileContent EnvironmentOfGrid(const GridState &grid, bool metric)
{
    EnvironmentFileContent content;
    content.metric = metric;
    // The grid's own size bounds both loops, so with a smaller grid the remaining cells of the
    // content stay empty.
    for (int m = 1; m <= EnvironmentMonths && m < grid.rows; ++m)
        for (int c = EnvironmentColumn::First; c <= EnvironmentColumn::Last && c < grid.cols; ++c)
            content.cells[size_t(m - 1)][size_t(c - 1)] = grid.Cell(m, c);
    return content;
}

void PutEnvironmentIntoGrid(const EnvironmentFileContent &content, GridState &grid)
{
    for (int m = 1; m <= EnvironmentMonths && m < grid.rows; ++m)
        for (int c = EnvironmentColumn::First; c <= EnvironmentColumn::Last && c < grid.cols; ++c)
            grid.Cell(m, c) = content.cells[size_t(m - 1)][size_t(c - 1)];
}

CellPlace UnwritableEnvironmentCell(const EnvironmentFileContent &content)
{
    // Searches in month order and returns the first hit in grid numbering: a quote in cells[2][6]
    // gives row 3, column 7.
    for (int m = 0; m < EnvironmentMonths; ++m)
        for (int c = 0; c < EnvironmentColumn::Last; ++c)
            if (content.cells[size_t(m)][size_t(c)].contains(QLatin1Char('"')))
                return {m + 1, c + 1};
    return {};
}

bool WriteEnvironmentFile(const QString &path, const EnvironmentFileContent &content, QString &msg)
{
    return FileOperation(msg, [&] {
        rt::SeqWriter writer(FsPath(path));
        writer.Bool(content.metric).EndRecord();
        for (const auto &month : content.cells) {
            for (const QString &cell : month)
                writer.String(cell.toStdString());
            // One record for the flag and one for each month make 13 lines.
            writer.EndRecord();
        }
        // Comes last, so an exception in any step above skips it and the previous file is kept.
        writer.Commit();
    });
}

} // namespace tarv
