#pragma once
// The per-user settings store: string values by application, section and name.
// Kept as one INI file per application in the user's configuration folder.

#include <QList>
#include <QPair>
#include <QString>

namespace tarv {

// The value, or defaultValue when it is not stored.
QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &defaultValue = {});
void SaveSetting(const QString &app, const QString &section, const QString &key, const QString &value);
// Deletes one value, or the whole section when key is empty. Missing entries are no error.
void DeleteSetting(const QString &app, const QString &section, const QString &key = {});
// Every value of a section as (name, value), names with numbers in numeric order
// ("RecentFile2" before "RecentFile10").
QList<QPair<QString, QString>> GetAllSettings(const QString &app, const QString &section);

} // namespace tarv
