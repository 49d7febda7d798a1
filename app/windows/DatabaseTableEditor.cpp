/*
 * Turns a table choice into an open editor owned by the caller, or reports the failure to the user
 * and returns null, so the caller needs no message of its own.
 */
#include "DatabaseTableEditor.h"

#include "UiServices.h"
#include "common/TARVModule.h"
#include "individual_db/DatabaseStrings.h"

namespace tarv {

const TableSource &SourceOf(EditorTable table)
{
    // Indexed by the enum's value, so the entries must keep the order of EditorTable. Being
    // static, they outlive the returned reference.
    static const TableSource sources[] = {
        {QStringLiteral("Pen"), {QStringLiteral("PenRecord")}},
        {QStringLiteral("Owner"), {QStringLiteral("OwnerRecord")}},
        {QStringLiteral("Diet"), {QStringLiteral("DietRecord")}},
        {QStringLiteral("Feed"), {QStringLiteral("DietRecord"), QStringLiteral("FeedRecord")}},
        {QStringLiteral("Animal"), {QStringLiteral("AnimalRecord")}},
        {QStringLiteral("Period"), {QStringLiteral("PeriodRecord")}},
        {QStringLiteral("Marbling"), {QStringLiteral("MrbRecord")}},
    };
    return sources[int(table)];
}

std::unique_ptr<TableEditor> OpenTableEditor(const QString &path, EditorTable table)
{
    QString found = path;
    if (path.isEmpty() || !FileExistsOrLocate(found, false)) {
        Ui().Message(ResourceString(InvalidFileString), MsgButtons::OK, MsgIcon::Critical);
        return nullptr;
    }
    auto editor = std::make_unique<TableEditor>();
    db::Error error;
    if (!editor->Open(path, SourceOf(table), &error)) {
        // A busy database gets its own message; other errors show their description.
        Ui().Message(db::IsBusy(error) ? RecordsNotReadBusyMessage() : QStringLiteral("Data error event hit err:") + error.description,
                     MsgButtons::OK, MsgIcon::None);
        return nullptr;
    }
    return editor;
}

} // namespace tarv
