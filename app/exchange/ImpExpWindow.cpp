/*
 * Keeps the import/export options consistent and starts the commands that use them. Clicks and
 * presets both go through SelectFormat and SetCheck, so the same rules run whichever of them
 * changes a value. Export and import share RunCommand, which copies the state into an
 * ExchangeOptions, marks the state busy for the length of the call and reports both changes
 * through stateChanged.
 */
#include "ImpExpWindow.h"

#include "ExportCommand.h"
#include "ImportCommand.h"

#include <cmath>

namespace tarv::exchange {

ImpExpState::ImpExpState()
{
    Check(GreyOutputColumns).value = 1;
    Check(AutoFormatAndFreeze).value = 1;
    // Set by the opener only.
    Check(ProjectionResults).enabled = false;
}

ExchangeOptions OptionsOf(const ImpExpState &state)
{
    ExchangeOptions o;
    o.databasePath = state.databasePath;
    o.workbook = state.format == FormatWorkbook;
    o.showFile = state.Ticked(ShowFileAfterExport);
    o.headersOnly = state.Ticked(HeadersOnly);
    o.resultsOnly = state.Ticked(ResultsOnly);
    o.noResults = state.Ticked(NoResults);
    o.hideOutputs = state.Ticked(HideOutputColumns);
    o.autoFormat = state.Ticked(AutoFormatAndFreeze);
    o.greyOutputs = state.Ticked(GreyOutputColumns);
    o.projectionResults = state.Ticked(ProjectionResults);
    return o;
}

QPoint ImpExpController::CentredPlace(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    // Whole twips (halves to even), then halved with the remainder dropped.
    auto centre = [](double screen, double window) {
        // A window larger than the screen gives a negative place: 1000 - 1005 = -5, halved to -2.
        return static_cast<int>(std::nearbyint(screen - window)) / 2;
    };
    const int top = centre(screenHeight, windowHeight);
    const int left = centre(screenWidth, windowWidth);
    return {left, top};
}

void ImpExpController::SelectFormat(int index)
{
    s.format = index == FormatText ? FormatText : FormatWorkbook;
    TypeImpExp_Click();
}

void ImpExpController::TypeImpExp_Click()
{
    // "Export only the database fields?" applies to both formats and stays enabled.
    const bool workbook = s.format == FormatWorkbook;
    // Only the enabled flag changes; a box ticked before the switch to text stays ticked, and
    // OptionsOf still passes it on.
    for (int box : {HideOutputColumns, GreyOutputColumns, AutoFormatAndFreeze})
        s.Check(box).enabled = workbook;
}

void ImpExpController::SetCheck(int number, int value)
{
    s.Check(number).value = value;
    if (number == ResultsOnly)
        Check3_Click();
    else if (number == NoResults)
        Check4_Click();
}

// Ends after one round: unticking NoResults calls Check4_Click, which finds the value 0 and
// changes nothing.
void ImpExpController::Check3_Click()
{
    if (s.Check(ResultsOnly).value == 1)
        SetCheck(NoResults, 0);
}

void ImpExpController::Check4_Click()
{
    if (s.Check(NoResults).value == 1)
        SetCheck(ResultsOnly, 0);
}

void ImpExpController::Template_Click()
{
    // RunCommand's own test would come too late here, after the preset had overwritten the options
    // shown.
    if (s.busy)
        return;
    SelectFormat(FormatWorkbook);
    SetCheck(HeadersOnly, 1);
    SetCheck(HideOutputColumns, 1);
    SetCheck(GreyOutputColumns, 1);
    SetCheck(AutoFormatAndFreeze, 1);
    // Also unticks ResultsOnly, by way of Check4_Click.
    SetCheck(NoResults, 1);
    if (stateChanged)
        stateChanged();
    Export_Click();
}

void ImpExpController::RunCommand(const std::function<void(const ExchangeOptions &)> &command)
{
    if (s.busy)
        return;
    // Taken by value, so a box changed while the command processes events does not reach it.
    const ExchangeOptions options = OptionsOf(s);
    s.busy = true;
    if (stateChanged)
        stateChanged();
    command(options);
    s.busy = false;
    if (stateChanged)
        stateChanged();
}

void ImpExpController::Export_Click()
{
    RunCommand([this](const ExchangeOptions &o) { ExportCommand(o, *progress); });
}

void ImpExpController::Import_Click()
{
    RunCommand([this](const ExchangeOptions &o) { ImportCommand(o, *progress); });
}

void ImpExpController::Command3_Click()
{
    if (s.busy)
        return;
    if (unload)
        unload();
}

void ImpExpController::Form_Unload()
{
    if (restoreMainWindow)
        restoreMainWindow();
}

} // namespace tarv::exchange
