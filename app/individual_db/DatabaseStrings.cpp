/*
 * Picks a message by number, in Portuguese or English, from literals compiled into the switch.
 */
#include "DatabaseStrings.h"

#include <QLocale>

namespace tarv {

QString ResourceString(int id)
{
    // Read afresh on each call, so QLocale::setDefault affects later calls; any Portuguese
    // territory matches, not just Brazil.
    const bool portuguese = QLocale().language() == QLocale::Portuguese;
    switch (id) {
    case InvalidFileString:
        return portuguese ? QStringLiteral("Arquivo inválido ou não encontrado.")
                          : QStringLiteral("Invalid file or file not found.");
    case ReplaceDatabaseString:
        return portuguese ? QStringLiteral("Confirma substituir o banco de dados de alocação?")
                          : QStringLiteral("Would you like to replace the allocation database?");
    // An unlisted number, such as 102, gives a null QString, not an error.
    default:
        return {};
    }
}

} // namespace tarv
