#pragma once
// The "Recent files" list of the File menu: up to ten scenario paths, newest first, kept in the
// per-user settings store (application "TARV", section "Recent Files", "RecentFile1" to "RecentFile10").

#include <QString>

#include <array>

namespace tarv {

class RecentFiles {
public:
    static constexpr int Count = 10;
    static QString App() { return QStringLiteral("TARV"); }
    static QString Section() { return QStringLiteral("Recent Files"); }

    // The menu entries mnuRecentFileName(0 to 9): entry 0 starts visible with an empty caption,
    // the others hidden.
    struct Entry {
        QString caption;
        bool visible = false;
    };
    RecentFiles();
    const std::array<Entry, Count> &Entries() const { return entries_; }

    // Loads the stored list into the entries.
    void GetRecentFiles();
    // Stores the path as the newest entry and moves the others down one place.
    void WriteRecentFiles(const QString &path);
    // Some entry, hidden ones included, shows exactly this path.
    bool OnRecentFilesList(const QString &path) const;
    // Adds the path unless it is listed already, then reloads the entries.
    void UpdateFileMenu(const QString &path);
    // Deletes the stored list and blanks the entries.
    void ClearRecent();

private:
    std::array<Entry, Count> entries_;
};

} // namespace tarv
