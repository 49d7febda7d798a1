#pragma once
// frmFeeds: the modal feed list of one growth period. A grid of up to 50 feeds (name, % of dry
// matter, price), the total share and the diet cost, checked before "Ok" lets the user confirm.
//
// Opener: EditPeriodFeeds() below, or by hand: create the window, SetFeeds, SetCaption, ExecModal,
// then (when it returns true) Feeds() and DietCostText().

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
    // The floating cell editor.
    bool editorVisible = false;
    QString editorText;
    int editorCursor = 0;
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

    // Cell editor.
    void GridKeyPress(char16_t character);   // a character typed on the grid opens the editor
    void GridDoubleClick();
    // Keys in the editor; returns the row and column to move to (unchanged when no move).
    enum class EditorKey { Escape, Enter, Up, Down };
    void EditorKeyDown(EditorKey key);
    void EditorTextChanged(const QString &text);
    // The grid gains the focus: an open editor writes its text into the current cell.
    void GridGotFocus();
    // The grid moves to another cell: an open editor writes into the cell being left.
    void MoveTo(int row, int col);

private:
    void CommitEditor();

    FeedsState &state_;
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
    void placeEditor();

    FeedsState state_;
    FeedsController controller_;
    bool refreshing_ = false;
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
