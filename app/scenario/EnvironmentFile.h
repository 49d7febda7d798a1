#pragma once
// The monthly environment file: the metric flag, then for each month January to December the texts of
// the environment table's columns 1 to 8, each in double quotes, one line per month. The reader takes
// the 96 values as a sequence of comma- or line-separated items (quoted or not), whatever the lines.

#include "GrowState.h"
#include "UnitConversion.h"

#include <QString>

#include <array>

namespace tarv {

// The value columns of the monthly environment table (grid columns 1 to 8; column 0 names the month).
namespace EnvironmentColumn {
constexpr int CurrentTemperature = 1, PreviousTemperature = 2, RelativeHumidity = 3, Sunshine = 4, Wind = 5,
              Mud = 6, HairDepth = 7, HairCoat = 8;
constexpr int First = 1, Last = 8;
} // namespace EnvironmentColumn

constexpr int EnvironmentMonths = 12;

// What a file holds: its metric flag and the cell texts [month 0..11][column 1..8 at 0..7].
struct EnvironmentFileContent {
    bool metric = true;
    std::array<std::array<QString, EnvironmentColumn::Last>, EnvironmentMonths> cells;
};

// Reads a whole file. False with msg (the description of what failed: "Input past end of file",
// "Type mismatch", ...) when the file cannot be read or holds fewer than 96 values, or when a value of an
// English file is too large to convert to metric units by the window's model settings; content is then
// only partly filled and must not be used.
bool ReadEnvironmentFile(const QString &path, const ModelSettingsArray &settings, EnvironmentFileContent &content,
                         QString &msg);

// The table's value cells as they stand in the grid (rows 1 to 12, columns 1 to 8).
EnvironmentFileContent EnvironmentOfGrid(const GridState &grid, bool metric);
// Puts the values into the grid's rows 1 to 12, columns 1 to 8.
void PutEnvironmentIntoGrid(const EnvironmentFileContent &content, GridState &grid);

// A cell that the file cannot hold (a double quote ends a quoted item): its month row (1 to 12) and
// column, or row 0 when every cell can be written.
struct CellPlace {
    int row = 0;
    int col = 0;
};
CellPlace UnwritableEnvironmentCell(const EnvironmentFileContent &content);

// Writes the file whole (the previous file is replaced only once the new one is written). False with msg
// when it cannot be written; the file on disk is then as it was.
bool WriteEnvironmentFile(const QString &path, const EnvironmentFileContent &content, QString &msg);

} // namespace tarv
