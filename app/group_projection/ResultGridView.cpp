/*
 * Shows a GridState in a table widget and keeps its first columns in sight with a second view laid
 * over the table's left edge. The two views share one model and one selection model, and their
 * vertical scroll bars drive each other, so cells, selection and position agree without copying.
 * Show refills the cells when the grid's revision has changed and then tells the overlay which
 * columns to display. After that, the event filter and the header's resize signal keep the overlay
 * in place.
 */
#include "ResultGridView.h"

#include "Twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

namespace tarv {

// The table is the QObject parent of this object and of the overlay, so both are destroyed with
// it.
ResultGridView::ResultGridView(QTableWidget *table) : QObject(table), table_(table), fixed_(new QTableView(table))
{
    table_->horizontalHeader()->show();
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    fixed_->setObjectName(QStringLiteral("ResultGridFixedColumns"));
    fixed_->setModel(table_->model());
    fixed_->setSelectionModel(table_->selectionModel());
    fixed_->setFocusPolicy(Qt::NoFocus);
    fixed_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fixed_->verticalHeader()->hide();
    // The rows of the two views line up only while their heights agree.
    fixed_->verticalHeader()->setDefaultSectionSize(table_->verticalHeader()->defaultSectionSize());
    fixed_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fixed_->horizontalHeader()->setSectionsClickable(false);
    fixed_->horizontalHeader()->setHighlightSections(false);
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll positions are handed from one bar to the other unchanged, so both views must scroll
    // in the same unit, pixels.
    fixed_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    fixed_->setFrameShape(QFrame::NoFrame);
    // Fixed cells have the colour of the fixed row.
    QPalette palette = fixed_->palette();
    palette.setBrush(QPalette::Base, palette.brush(QPalette::Button));
    fixed_->setPalette(palette);
    table_->viewport()->stackUnder(fixed_);

    // The two connections form a circle that ends by itself, because a slider does not emit
    // valueChanged when it is set to the value it already has.
    connect(table_->verticalScrollBar(), &QAbstractSlider::valueChanged, fixed_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(fixed_->verticalScrollBar(), &QAbstractSlider::valueChanged, table_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column < fixedCount_) {
            fixed_->setColumnWidth(column, width);
            PlaceFixedColumns();
        }
    });
    table_->installEventFilter(this);
    ShowFixedColumns(1);
}

// No layout manages the overlay, so it is placed by hand when the table is resized or shown. The
// event is not consumed and goes on to the table.
bool ResultGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PlaceFixedColumns();
    return QObject::eventFilter(watched, event);
}

void ResultGridView::Show(const GridState &grid)
{
    if (!shown_ || grid.revision != shownRevision_) {
        FillCells(grid);
        shownRevision_ = grid.revision;
        shown_ = true;
        // The count passed below is at least 1 and so differs from -1, which keeps
        // ShowFixedColumns from returning early: hidden columns and widths are set anew after a
        // refill.
        fixedCount_ = -1;   // the columns may be new
    }
    ShowFixedColumns(std::max(1, grid.fixedCols));
}

void ResultGridView::FillCells(const GridState &grid)
{
    ++fills_;
    table_->setUpdatesEnabled(false);
    // Grid row 0 becomes the header, so a grid of 122 rows fills 121 table rows.
    const int rows = std::max(grid.rows - 1, 0);
    if (table_->columnCount() != grid.cols)
        table_->setColumnCount(grid.cols);
    if (table_->rowCount() != rows)
        table_->setRowCount(rows);
    QStringList headings;
    for (int c = 0; c < grid.cols; ++c)
        headings << (grid.rows > 0 ? grid.Cell(0, c) : QString());
    table_->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < grid.cols; ++c) {
        const int align = size_t(c) < grid.colAlign.size() ? grid.colAlign[size_t(c)] : 0;
        const Qt::Alignment alignment =
            Qt::AlignVCenter | (align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft);
        if (QTableWidgetItem *heading = table_->horizontalHeaderItem(c))
            heading->setTextAlignment(Qt::AlignCenter);
        for (int r = 0; r < rows; ++r) {
            QTableWidgetItem *item = table_->item(r, c);
            const QString &text = grid.Cell(r + 1, c);
            // Items from an earlier fill are reused and changed only where text or alignment
            // differs, which spares needless change signals.
            if (!item) {
                item = new QTableWidgetItem(text);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setTextAlignment(alignment);
                table_->setItem(r, c, item);
            } else {
                if (item->text() != text)
                    item->setText(text);
                if (item->textAlignment() != int(alignment))
                    item->setTextAlignment(alignment);
            }
        }
        // A column without a width yet takes the larger of its heading plus 12 pixels and 600
        // twips.
        const int width = size_t(c) < grid.colWidth.size() ? grid.colWidth[size_t(c)] : 0;
        const int heading = table_->fontMetrics().horizontalAdvance(headings.at(c)) + 12;
        table_->setColumnWidth(c, width > 0 ? TwipsToPixels(width) : std::max(heading, TwipsToPixels(600)));
    }
    table_->setUpdatesEnabled(true);
}

void ResultGridView::ShowFixedColumns(int count)
{
    if (count == fixedCount_)
        return;
    fixedCount_ = count;
    for (int c = 0; c < table_->columnCount(); ++c) {
        // The overlay sees all columns of the shared model, so those past the count are hidden.
        fixed_->setColumnHidden(c, c >= count);
        if (c < count)
            fixed_->setColumnWidth(c, table_->columnWidth(c));
    }
    PlaceFixedColumns();
}

void ResultGridView::PlaceFixedColumns()
{
    int width = 0;
    for (int c = 0; c < std::min(fixedCount_, table_->columnCount()); ++c)
        width += table_->columnWidth(c);
    fixed_->horizontalHeader()->setFixedHeight(table_->horizontalHeader()->height());
    // The overlay starts inside the table's frame and covers header and viewport together, so its
    // own header lies exactly over the table's.
    fixed_->setGeometry(table_->frameWidth(), table_->frameWidth(), width,
                        table_->viewport()->height() + table_->horizontalHeader()->height());
    fixed_->setVisible(table_->columnCount() > 0 && width > 0);
}

} // namespace tarv
