#include "FloatingCellEditor.h"

#include "Twips.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableWidget>

#include <optional>

namespace tarv {

namespace {

std::optional<EditorKey> EditingKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return EditorKey::Enter;
    case Qt::Key_Escape: return EditorKey::Escape;
    case Qt::Key_Up: return EditorKey::Up;
    case Qt::Key_Down: return EditorKey::Down;
    default: return std::nullopt;
    }
}

// Tab (1) or Shift+Tab (-1) without Ctrl or Alt, which belong to the window; 0 for other keys.
int TabDirection(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier)))
        return -1;
    return event->key() == Qt::Key_Tab ? 1 : 0;
}

} // namespace

QRect EditorRectOverCell(const QRect &cell)
{
    const int less = TwipsToPixels(8);
    return {cell.left(), cell.top(), cell.width() - less, cell.height() - less};
}

FloatingCellEditor::FloatingCellEditor(QTableWidget *table, QLineEdit *editor, CellEditor &logic, int rowOffset,
                                       QObject *parent)
    : QObject(parent), table_(table), editor_(editor), logic_(logic), rowOffset_(rowOffset)
{
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves through the value cells here (TableKey); the table's own Tab moves would land on the
    // captions and answer the focus leaving a hidden editor with a second move.
    table_->setTabKeyNavigation(false);
    editor_->setParent(table_->viewport());
    editor_->setFrame(false);
    editor_->hide();
    table_->installEventFilter(this);
    editor_->installEventFilter(this);

    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (syncing_ || row < 0 || col < 0)
            return;
        const bool open = logic_.IsOpen();
        MoveTo(row + rowOffset_, col);
        if (open)
            Changed();
        else
            Sync();
    });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        MoveTo(row + rowOffset_, col);
        if (logic_.DoubleClick())
            Changed();
    });
    connect(editor_, &QLineEdit::textEdited, this,
            [this](const QString &text) { logic_.TextEdited(text, editor_->cursorPosition()); });
}

void FloatingCellEditor::MoveTo(int row, int col)
{
    if (moveTo)
        moveTo(row, col);
    else
        logic_.MoveTo(row, col);
}

void FloatingCellEditor::Changed()
{
    if (changed)
        changed();
    Sync();
}

void FloatingCellEditor::Sync()
{
    const QScopedValueRollback syncing(syncing_, true);
    const EditorGrid &grid = logic_.Grid();
    const int row = grid.Row() - rowOffset_;
    if (row >= 0 && row < table_->rowCount() && grid.Col() >= 0 && grid.Col() < table_->columnCount() &&
        (table_->currentRow() != row || table_->currentColumn() != grid.Col()))
        table_->setCurrentCell(row, grid.Col());
    const CellEditorState &state = logic_.State();
    if (state.visible) {
        const QModelIndex cell = table_->model()->index(state.row - rowOffset_, state.col);
        table_->scrollTo(cell);
        editor_->setGeometry(EditorRectOverCell(table_->visualRect(cell)));
        if (editor_->isHidden()) {
            editor_->setText(state.text);
            editor_->setCursorPosition(state.cursor);
            editor_->show();
            editor_->raise();
            editor_->setFocus(Qt::OtherFocusReason);
        }
    } else if (!editor_->isHidden()) {
        // The grid takes the focus before the editor goes: a hidden focus widget would pass the focus
        // on to whatever follows it.
        if (editor_->hasFocus())
            table_->setFocus(Qt::OtherFocusReason);
        editor_->hide();
    }
}

bool FloatingCellEditor::TableKey(QKeyEvent *event)
{
    if (const int tab = TabDirection(event)) {
        MoveToTableCurrent();
        if (!logic_.Tab(tab > 0))
            return false;   // past the grid's last (first) value cell: the focus moves on (back)
        Changed();
        return true;
    }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // Esc belongs to the window (its cancel button).
    if (event->key() == Qt::Key_Escape)
        return false;
    MoveToTableCurrent();
    if (logic_.Open(text.at(0).unicode()))
        Changed();
    else
        QApplication::beep();   // a grid that takes no input: the key is refused aloud
    return true;   // typed characters never reach the table itself
}

void FloatingCellEditor::MoveToTableCurrent()
{
    const int row = table_->currentRow(), col = table_->currentColumn();
    if (row >= 0 && col >= 0)
        MoveTo(row + rowOffset_, col);
}

bool FloatingCellEditor::EditorKeyPress(QKeyEvent *event)
{
    if (TabDirection(event)) {
        // The text goes into its cell and the grid takes the focus back; the grid then answers the key
        // as its own, moving one value cell or passing the focus on.
        logic_.TextEdited(editor_->text(), editor_->cursorPosition());
        logic_.Commit();
        table_->setFocus(Qt::OtherFocusReason);
        Changed();
        QKeyEvent tab(event->type(), event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(table_, &tab);
        return true;
    }
    const std::optional<EditorKey> key = EditingKey(event);
    if (!key)
        return false;
    logic_.TextEdited(editor_->text(), editor_->cursorPosition());
    logic_.Key(*key);
    table_->setFocus(Qt::OtherFocusReason);
    Changed();
    return true;   // the Enter character is swallowed
}

bool FloatingCellEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table_) {
        if (event->type() == QEvent::KeyPress)
            return TableKey(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusIn && logic_.IsOpen()) {
            logic_.Commit();
            Changed();
        }
    } else if (watched == editor_) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The editing keys are the editor's, not the window's shortcuts (Esc closes the window).
            if (EditingKey(static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            return EditorKeyPress(static_cast<QKeyEvent *>(event));
        case QEvent::FocusOut:
            // Whatever takes the focus (a button, another box, another window) finds the text stored.
            if (!syncing_ && logic_.IsOpen() && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
                logic_.TextEdited(editor_->text(), editor_->cursorPosition());
                logic_.Commit();
                Changed();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarv
