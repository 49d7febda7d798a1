/*
 * Turns the run options into the name of a stored query, has the grid refreshed from it, and then
 * measures the records read to size and centre the columns. The name is put together from the
 * grouping flags, so the stored queries have to follow exactly that pattern. Fitting works on the
 * rows the refresh left in the grid, so it must come after the refresh.
 */
#include "ResultQueryBinding.h"

#include "Twips.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>

namespace tarv {

namespace {

// Column alignment of the results grid: centred.
constexpr int Centred = 1;
// A text's width without a screen font.
constexpr int TwipsPerCharacter = 100;

// The caller's measure goes first, then the application font. QFontMetrics needs a
// QGuiApplication, so without one the width is an estimate: "Pen" with the appended letter gives 4
// * 100 = 400 twips.
int WidthOf(const TextWidth &textWidth, const QString &text)
{
    if (textWidth)
        return textWidth(text);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return PixelsToTwips(QFontMetrics(QGuiApplication::font()).horizontalAdvance(text));
    return int(text.size()) * TwipsPerCharacter;
}

void FitColumns(ResultGridState &grid, const TextWidth &textWidth)
{
    const int columns = grid.ColumnCount();
    // After a failed read there are no columns: both vectors become empty and the loop does
    // nothing.
    grid.colWidth.assign(size_t(columns), 0);
    grid.colAlign.assign(size_t(columns), Centred);
    const QString letter = QStringLiteral("A");
    for (int c = 0; c < columns; ++c) {
        // Every row is measured, each different text once: the widest value fits, not the first.
        int width = WidthOf(textWidth, grid.Caption(c) + letter);
        QSet<QString> measured;
        for (int r = 0; r < grid.RowCount(); ++r) {
            const QString text = grid.Text(r, c);
            if (!measured.contains(text)) {
                measured.insert(text);
                width = std::max(width, WidthOf(textWidth, text + letter));
            }
        }
        grid.colWidth[size_t(c)] = width;
    }
    grid.Touch();
}

} // namespace

QString ResultRecordSource(const RunOptions &o)
{
    const bool projection = o.mode == RunMode::GainProjection;
    // Animal wins over the other groupings, and completePeriodsOnly counts only here, without
    // projection.
    if (o.Grouped(ResultGrouping::Animal)) {
        if (projection)
            return QStringLiteral("ResultProjection_Individual");
        return o.completePeriodsOnly ? QStringLiteral("ResultPerformance_Individual")
                                     : QStringLiteral("ResultPerformance_Individual_AllPeriods");
    }
    QString grouping;
    if (o.Grouped(ResultGrouping::Pen))
        grouping += QStringLiteral("Pen");
    if (o.Grouped(ResultGrouping::Owner))
        grouping += QStringLiteral("Owner");
    if (o.Grouped(ResultGrouping::Sex))
        grouping += QStringLiteral("Sex");
    if (grouping.isEmpty())
        return {};
    // Performance by pen and sex with averages gives "ResultPerformance_PenSexAvg".
    return QStringLiteral("Result") + (projection ? QStringLiteral("Projection") : QStringLiteral("Performance")) +
           QLatin1Char('_') + grouping +
           (o.summary == ResultSummary::Sum ? QStringLiteral("Sum") : QStringLiteral("Avg"));
}

bool BindResultQuery(ResultDataControl &source, ResultGridState &grid, const QString &databasePath,
                     const RunOptions &options, const TextWidth &textWidth)
{
    source.databasePath = databasePath;
    const QString query = ResultRecordSource(options);
    // An empty name must not overwrite the record source; the refresh then reads the earlier query
    // from the new path.
    if (!query.isEmpty())
        source.recordSource = query;
    const bool read = RefreshResultGrid(source, grid);
    // A read that gave up on a busy database keeps what was shown, its layout too.
    if (options.autoResizeColumns && !grid.busy)
        FitColumns(grid, textWidth);
    return read;
}

} // namespace tarv
