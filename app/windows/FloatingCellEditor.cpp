#include "FloatingCellEditor.h"

#include "Twips.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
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
    syncing_ = true;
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
        const bool hadFocus = editor_->hasFocus();
        editor_->hide();
        if (hadFocus)
            table_->setFocus(Qt::OtherFocusReason);
    }
    syncing_ = false;
}

bool FloatingCellEditor::TableKey(QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // Esc belongs to the window (its cancel button), Tab to the focus chain.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    const int row = table_->currentRow(), col = table_->currentColumn();
    if (row >= 0 && col >= 0)
        MoveTo(row + rowOffset_, col);
    if (logic_.Open(text.at(0).unicode()))
        Changed();
    return true;   // typed characters never reach the table itself
}

bool FloatingCellEditor::EditorKeyPress(QKeyEvent *event)
{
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
