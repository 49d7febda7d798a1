#pragma once
// The import/export window's logic: its options with their defaults and rules, and the handlers of
// its buttons. The window (frmImpExp) only shows this state and forwards the user's actions.

#include "ExchangeProgress.h"

#include <QPoint>
#include <QString>

#include <array>
#include <functional>

namespace tarv::exchange {

// The format option buttons TypeImpExp(0) and TypeImpExp(1).
enum ExchangeFormat : int { FormatWorkbook = 0, FormatText = 1 };

// The check boxes by their number (Check1 .. Check8).
enum ImpExpCheck : int {
    ShowFileAfterExport = 1,     // Check1 "Show file after exporting the data?"
    HeadersOnly = 2,             // Check2 "Export only the database fields?"
    ResultsOnly = 3,             // Check3 "Export results only?"
    NoResults = 4,               // Check4 "Do not export results?"
    HideOutputColumns = 5,       // Check5 "Hide output columns?"
    AutoFormatAndFreeze = 6,     // Check6 "AutoFormat and freeze panes?"
    GreyOutputColumns = 7,       // Check7 "Change color of output columns?"
    ProjectionResults = 8,       // Check8 "Results are simulated Projection" (set by the opener only)
};

struct CheckBoxState {
    int value = 0;
    bool enabled = true;
};

struct ImpExpState {
    QString databasePath;                  // Label2: the database path handed over by the opener
    int format = FormatWorkbook;           // the selected TypeImpExp button
    std::array<CheckBoxState, 9> checks;   // Check1 .. Check8 at their numbers; [0] unused
    bool busy = false;                     // a command runs: the buttons are disabled

    ImpExpState();
    CheckBoxState &Check(int number) { return checks.at(size_t(number)); }
    const CheckBoxState &Check(int number) const { return checks.at(size_t(number)); }
    // A box counts as ticked at the value 1 only.
    bool Ticked(int number) const { return Check(number).value == 1; }
};

// The options as a command takes them at its start.
struct ExchangeOptions {
    QString databasePath;
    bool workbook = true;
    bool showFile = false;
    bool headersOnly = false;
    bool resultsOnly = false;
    bool noResults = false;
    bool hideOutputs = false;
    bool autoFormat = true;
    bool greyOutputs = true;
    bool projectionResults = false;
};
ExchangeOptions OptionsOf(const ImpExpState &state);

class ImpExpController {
public:
    explicit ImpExpController(ImpExpState &state) : s(state) {}
    ImpExpController(const ImpExpController &) = delete;
    ImpExpController &operator=(const ImpExpController &) = delete;

    // The window's place on load: centred, Top and Left in twips.
    static QPoint CentredPlace(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

    // The user's clicks, and code setting a value, which runs the same rules.
    void SelectFormat(int index);
    void SetCheck(int number, int value);
    // "&Template": the preset of an empty input workbook, then the export.
    void Template_Click();
    void Export_Click();
    void Import_Click();
    // "&Return": closes the window.
    void Command3_Click();
    // The window is closing (by "&Return" or its close box): the main window comes back.
    void Form_Unload();

    // Set by the window.
    std::function<void()> unload;
    std::function<void()> restoreMainWindow;
    std::function<void()> stateChanged;
    ExchangeProgress *progress = &StatusWindowProgress();

    ImpExpState &s;

private:
    void TypeImpExp_Click();
    void Check3_Click();
    void Check4_Click();
    // Runs a command with the buttons disabled; one command at a time.
    void RunCommand(const std::function<void(const ExchangeOptions &)> &command);
};

} // namespace tarv::exchange
