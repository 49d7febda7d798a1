#include "ResultQueryBinding.h"

#include "Twips.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace tarv {

namespace {

// Column alignment of the results grid: centred.
constexpr int Centred = 1;
// A text's width without a screen font.
constexpr int TwipsPerCharacter = 100;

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
    grid.colWidth.assign(size_t(columns), 0);
    grid.colAlign.assign(size_t(columns), Centred);
    const QString letter = QStringLiteral("A");
    for (int c = 0; c < columns; ++c) {
        const int caption = WidthOf(textWidth, grid.Caption(c) + letter);
        const int firstCell = grid.RowCount() > 0 ? WidthOf(textWidth, grid.Text(0, c) + letter) : 0;
        grid.colWidth[size_t(c)] = std::max(caption, firstCell);
    }
    grid.Touch();
}

} // namespace

QString ResultRecordSource(const RunOptions &o)
{
    const bool projection = o.mode == RunMode::GainProjection;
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
    return QStringLiteral("Result") + (projection ? QStringLiteral("Projection") : QStringLiteral("Performance")) +
           QLatin1Char('_') + grouping +
           (o.summary == ResultSummary::Sum ? QStringLiteral("Sum") : QStringLiteral("Avg"));
}

void BindResultQuery(ResultDataControl &source, ResultGridState &grid, const QString &databasePath,
                     const RunOptions &options, const TextWidth &textWidth)
{
    source.databasePath = databasePath;
    const QString query = ResultRecordSource(options);
    if (!query.isEmpty())
        source.recordSource = query;
    RefreshResultGrid(source, grid);
    if (options.autoResizeColumns)
        FitColumns(grid, textWidth);
}

} // namespace tarv
