#pragma once
// The model settings file Settings.DAT: one number per line, items 0 to 18 in order.
// A read-only default is installed beside the program; saving writes the user's own copy under the
// per-user configuration folder, which is read first when it is there.

#include "feeding/UnitConversion.h"

#include <QString>

namespace tarv {

struct SettingsFiles {
    QString user;        // the user's copy: read first, written by saving
    QString installed;   // the default installed beside the program
};

// <configuration folder>/TARV/Settings.DAT and <program folder>/Settings.DAT.
SettingsFiles StandardSettingsFiles();

// Reads the file's lines into items 0, 1, ... (each line a number with "." or "," as the decimal point,
// blanks around it allowed; an empty or unreadable line is 0;
// lines past the 19th are ignored; items without a line keep their values). False, with items
// unchanged, when the file is missing or cannot be read.
bool ReadModelSettings(const QString &path, ModelSettingsArray &items);

// Writes the 19 items, one per line, with "." as the decimal point whatever the locale (a blank before
// a number that is not negative). The file is replaced only once it is written whole; its folder is
// created when missing. False with the failure's description in error.
bool WriteModelSettings(const QString &path, const ModelSettingsArray &items, QString &error);

} // namespace tarv
