/*
 * Keeps the menu entries in step with the settings store: a path not yet listed is written to the
 * store first, and the entries are then reloaded from it. The duplicate test looks at the entries,
 * not the store, so they must be loaded before a path is added.
 */
#include "RecentFiles.h"

#include "SettingsStore.h"

namespace tarv {
namespace {
QString Name(int number) { return QStringLiteral("RecentFile") + QString::number(number); }
} // namespace

RecentFiles::RecentFiles() { entries_[0].visible = true; }

void RecentFiles::GetRecentFiles()
{
    if (GetSetting(App(), Section(), Name(1)).isEmpty())
        return;
    const auto values = GetAllSettings(App(), Section());
    int k = 0;
    for (const auto &value : values) {
        if (k >= Count)
            break;
        entries_[k].caption = value.second;
        entries_[k].visible = true;
        ++k;
    }
    entries_[0].visible = true;
}

void RecentFiles::WriteRecentFiles(const QString &path)
{
    // Runs from the highest number down, so each value is copied before its place is overwritten;
    // the old RecentFile9 replaces RecentFile10, which drops out.
    for (int i = Count - 1; i >= 1; --i) {
        const QString value = GetSetting(App(), Section(), Name(i));
        if (!value.isEmpty())
            SaveSetting(App(), Section(), Name(i + 1), value);
    }
    SaveSetting(App(), Section(), Name(1), path);
}

bool RecentFiles::OnRecentFilesList(const QString &path) const
{
    for (const Entry &e : entries_)
        if (e.caption == path)
            return true;
    return false;
}

void RecentFiles::UpdateFileMenu(const QString &path)
{
    if (!OnRecentFilesList(path))
        WriteRecentFiles(path);
    GetRecentFiles();
}

void RecentFiles::ClearRecent()
{
    DeleteSetting(App(), Section());
    for (int i = 0; i < Count; ++i) {
        entries_[i].caption.clear();
        if (i > 0)
            entries_[i].visible = false;
    }
}

} // namespace tarv
