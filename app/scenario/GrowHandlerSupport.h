#pragma once
// What the scenario window's handler files share: numbers as its grids show and keep them, its texts and
// its dialogs' folder.

#include "RuntimeError.h"
#include "common/TARVModule.h"
#include "VbText.h"

#include <QLocale>
#include <QString>

namespace tarv {

// A number as the grid shows it: whole numbers without decimals, others with up to 15 significant digits,
// the user's decimal separator and no thousands separator.
inline QString PlainNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// True when a count converts to the 32-bit whole number that the periods keep.
inline bool IsPeriodCount(double value)
{
    try {
        rt::CLng(value);
        return true;
    } catch (const rt::RuntimeError &) {
        return false;
    }
}

// The text shown where a value is not available.
inline QString NotAvailableText() { return QStringLiteral("Not available"); }

// The folder that the window's file dialogs open in.
inline QString UserFilesDialogFolder() { return DocumentsFolder() + QStringLiteral("/DELV/TARV Files"); }

} // namespace tarv
