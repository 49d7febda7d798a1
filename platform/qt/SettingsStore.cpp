/*
 * Each call opens its own QSettings object on the application's INI file, so no state is shared
 * between calls and no order of calls is needed. Writes and deletions end with sync(), which puts
 * the change in the file before the call returns. Reading a whole section also sorts it, because
 * the names alone would put 10 before 2.
 */
#include "SettingsStore.h"

#include <QSettings>

#include <algorithm>
#include <utility>

namespace tarv {

QString GetSetting(const QString &app, const QString &section, const QString &key, const QString &defaultValue)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, app);
    s.beginGroup(section);
    return s.value(key, defaultValue).toString();
}

void SaveSetting(const QString &app, const QString &section, const QString &key, const QString &value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, app);
    s.beginGroup(section);
    s.setValue(key, value);
    s.endGroup();
    s.sync();
}

void DeleteSetting(const QString &app, const QString &section, const QString &key)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, app);
    if (key.isEmpty()) {
        s.remove(section);
    } else {
        s.beginGroup(section);
        s.remove(key);
        s.endGroup();
    }
    s.sync();
}

QList<QPair<QString, QString>> GetAllSettings(const QString &app, const QString &section)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, app);
    s.beginGroup(section);
    QStringList keys = s.childKeys();
    // A name ending in digits sorts by its stem, then by the number.
    auto split = [](const QString &k) {
        // Walks back over the trailing digits: "RecentFile10" gives ("recentfile", 10) and
        // "RecentFile2" gives ("recentfile", 2). A name without digits gets -1 and so comes before
        // the same stem with 0.
        qsizetype i = k.size();
        while (i > 0 && k[i - 1].isDigit())
            --i;
        const QString digits = k.mid(i);
        return std::make_pair(k.left(i).toLower(), digits.isEmpty() ? -1LL : digits.toLongLong());
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) { return split(a) < split(b); });
    QList<QPair<QString, QString>> out;
    for (const QString &k : keys)
        out.append({k, s.value(k).toString()});
    return out;
}

} // namespace tarv
