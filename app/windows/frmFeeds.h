#pragma once
// frmFeeds: the modal feed list of one growth period. A grid of up to 50 feeds (name, % of dry
// matter, price), the total share and the diet cost, checked before "Ok" lets the user confirm.
//
// Opener: EditPeriodFeeds() below, or by hand: create the window, SetFeeds, SetCaption, ExecModal,
// then (when it returns true) Feeds() and DietCostText().

#include "CellEditor.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace tarv {

struct FeedRowText {
    QString name;
    QString share;   // % of dry matter
    QString price;   // per unit of weight of the scenario's unit system
    bool operator==(const FeedRowText &) const = default;
};

struct FeedsState {
    static constexpr int Rows = 51;   // row 0 is the heading
    static constexpr int Cols = 4;    // column 0 is the row number
    std::array<std::array<QString, Cols>, Rows> cells;
    QString caption = QStringLiteral("Feeds");
    bool isMetric = true;
    QString label2;                   // "Diet cost ($/kg)" or "Diet cost ($/lb)"
    QString label3;                   // total share, "0.00"
    QString label4;                   // diet cost, "0.00"
    int row = 1;                      // current cell
    int col = 1;
    CellEditorState editor;           // the floating cell editor TxtEdit
};

class FeedsController {
public:
    explicit FeedsController(FeedsState &state);

    // Fills the headings, row numbers and unit texts (the window's load).
    void Load(bool isMetric);
    void SetFeeds(const QList<FeedRowText> &feeds);
    // Rows 1, 2, ... up to the first row with an empty name.
    QList<FeedRowText> Feeds() const;

    // Totals: returns the total share and updates the total and diet cost labels.
    double SumDM();
    // "Ok": commits an open editor, then checks. True when the window may hide (accepted).
    bool Ok();

    // The grid's floating cell editor; each step below also updates the totals.
    CellEditor &Editor() { return editor_; }
    void GridKeyPress(char16_t character);   // a character typed on the grid opens the editor
    void GridDoubleClick();
    using EditorKey = tarv::EditorKey;
    void EditorKeyDown(EditorKey key);
    void EditorTextChanged(const QString &text);
    // The grid gains the focus: an open editor writes its text into its cell.
    void GridGotFocus();
    // The grid moves to another cell: an open editor writes into the cell being left.
    void MoveTo(int row, int col);

private:
    // The grid's cells as the editor sees them.
    class Cells final : public EditorGrid {
    public:
        explicit Cells(FeedsState &state) : s(state) {}
        int Rows() const override { return FeedsState::Rows; }
        int Cols() const override { return FeedsState::Cols; }
        int Row() const override { return s.row; }
        int Col() const override { return s.col; }
        void SetCurrent(int row, int col) override
        {
            s.row = row;
            s.col = col;
        }
        QString Text(int row, int col) const override { return s.cells[size_t(row)][size_t(col)]; }
        void SetText(int row, int col, const QString &text) override { s.cells[size_t(row)][size_t(col)] = text; }

    private:
        FeedsState &s;
    };

    FeedsState &state_;
    Cells cells_{state_};
    CellEditor editor_{cells_, state_.editor};
};

class frmFeeds : public QDialog {
    Q_OBJECT
public:
    explicit frmFeeds(bool isMetric, QWidget *parent = nullptr);

    FeedsState &state() { return state_; }
    FeedsController &controller() { return controller_; }

    void SetFeeds(const QList<FeedRowText> &feeds);
    void SetCaption(const QString &caption);
    // Shows the window modal; true when the user confirmed with "Ok".
    bool ExecModal();
    QList<FeedRowText> Feeds() const { return controller_.Feeds(); }
    QString DietCostText() const { return state_.label4; }

    QTableWidget *Fg2 = nullptr;
    QLineEdit *TxtEdit = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QToolButton *Command1 = nullptr;   // Ok
    QToolButton *Command2 = nullptr;   // Cancel

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    FeedsState state_;
    FeedsController controller_;
    class FloatingCellEditor *floating_ = nullptr;
};

struct PeriodFeedsResult {
    bool accepted = false;
    QList<FeedRowText> feeds;
    QString dietCost;   // Label4's text
};

// The whole opener's protocol for one period: fills the window, shows it modal and reads it back.
PeriodFeedsResult EditPeriodFeeds(int period, const QList<FeedRowText> &feeds, bool isMetric,
                                  QWidget *parent = nullptr);

} // namespace tarv
