#include "RationGroupList.h"

#include "RuntimeError.h"
#include "SeqFile.h"
#include "common/TARVModule.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace tarv {

bool ReadKVESTInfo(const QString &path, RationGroupList &list, int &groups, int &feeds)
{
    try {
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return false;
        rt::SeqReader reader(std::filesystem::path(QFile::encodeName(path).toStdString()));
        groups = reader.InputLong();
        feeds = reader.InputLong();
        // The counts size what follows: refuse any that cannot be right, or that the window cannot hold
        // (its groups have slots 1 to 15, feeds or not), before anything is made.
        if (groups < 0 || feeds < 0 || feeds > MaxRationFeeds || groups > MaxRationGroups)
            return false;
        list = RationGroupList{};
        list.metric = reader.InputBool();
        auto text = [&reader] { return QString::fromStdString(reader.InputString()); };
        // Groups are added as they are read, so a count larger than the file only ends in a failed read.
        for (int g = 1; g <= groups; ++g) {
            list.names.append(text());
            list.codes.append(text());
            RationValues values{};
            for (double &v : values)
                v = TextToDouble(text());
            list.values.push_back(values);
        }
        list.feeds.assign(MaxRationGroups + 1,
                          std::vector<std::vector<QString>>(FeedAttribute::Count, std::vector<QString>(size_t(feeds) + 1)));
        for (int f = 1; f <= feeds; ++f) {
            const QString name = text();
            for (int g = 1; g <= groups; ++g)
                list.feeds[size_t(g)][FeedAttribute::Name][size_t(f)] = name;
        }
        for (int g = 1; g <= groups; ++g)
            for (int f = 1; f <= feeds; ++f) {
                list.feeds[size_t(g)][FeedAttribute::Share][size_t(f)] = text();
                list.feeds[size_t(g)][FeedAttribute::Price][size_t(f)] = text();
            }
        return true;
    } catch (const rt::RuntimeError &) {
    } catch (const std::exception &) {
    }
    return false;
}

} // namespace tarv
