// Damaged environment and ration-group list files: truncated at many points and with single bytes
// changed. Each either reads whole or gives its message with the window as it was.

#include "ScenarioWindow.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

#include <random>

using tarv::GrowState;
using tarv::test::ScriptedUi;

namespace {

using Window = tarv::test::QuietWindow;

// The mutants of a file: truncations at evenly spread lengths and single bytes replaced by bytes that
// matter to the reader (quotes, separators, line ends, signs, digits, flags, high bytes).
QList<QByteArray> Mutants(const QByteArray &good, int count)
{
    // The result holds 2 * count files, first the truncations and then the changed ones. The input
    // must not be empty, since its size is used as a divisor below.
    QList<QByteArray> out;
    // Lengths start at 0, an empty file, and stay below the full size: with 200 bytes and a count
    // of 200 the longest is 199. The 64-bit product cannot overflow for such sizes.
    for (int i = 0; i < count; ++i)
        out << good.left(int(qint64(good.size()) * i / count));
    // A fixed seed gives the same mutants on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // The length is passed because the list contains a NUL byte, at which a plain C string would
    // end.
    const QByteArray bytes("\",\r\n#-.0957e \x00\xff\xe9Tx", 19);
    for (int i = 0; i < count; ++i) {
        QByteArray changed = good;
        const int at = int(random() % unsigned(good.size()));
        // The drawn byte can equal the one it replaces, so a mutant may be identical to the good
        // file.
        changed[at] = bytes[int(random() % unsigned(bytes.size()))];
        out << changed;
    }
    return out;
}

// What the environment table shows.
struct TableView {
    std::vector<std::vector<QString>> cells;
    int unit;
    QString path;
    // The defaulted comparison covers all members, so a member added later is compared as well.
    bool operator==(const TableView &) const = default;
};
TableView ViewOf(GrowState &s)
{
    return {s.Fg2.cells, s.Selected(QStringLiteral("Option5")), s.InputCell(tarv::Input::EnvironmentFile).text};
}

TEST(DamagedFiles, EnvironmentFileReadsWholeOrChangesNothing)
{
    tarv::test::TemporaryFiles files;
    // An English file opened in a metric window, so a refused file that had already switched the
    // unit would fail the comparison.
    QByteArray good = "#FALSE#\r\n";
    for (int m = 1; m <= 12; ++m) {
        QByteArrayList row;
        for (int c = 1; c <= 8; ++c)
            row << "\"" + QByteArray::number(m * 10 + c) + "\"";
        good += row.join(',') + "\r\n";
    }
    int read = 0, refused = 0;
    for (const QByteArray &mutant : Mutants(good, 200)) {
        ScriptedUi ui;
        Window w;
        w.state.Fg2.Cell(1, 1) = QStringLiteral("before");
        w.state.InputCell(tarv::Input::EnvironmentFile).text = QStringLiteral("/old/path.Dat");
        const TableView before = ViewOf(w.state);
        const QString path = files.Write(QStringLiteral("mutant"), mutant);
        // A changed digit still makes a readable file, so success is judged by the path, the month
        // names and the absence of prompts, not by the values.
        if (w.controller.OpenEnvironmentFile(path)) {
            ++read;
            EXPECT_TRUE(ui.prompts.isEmpty());
            EXPECT_EQ(w.state.InputCell(tarv::Input::EnvironmentFile).text, path);
            EXPECT_EQ(w.state.Fg2.Cell(12, 0), QStringLiteral("Dec"));
        } else {
            ++refused;
            EXPECT_EQ(ui.messages().size(), 1) << mutant.toStdString();
            EXPECT_TRUE(ViewOf(w.state) == before) << mutant.toStdString();
        }
    }
    // Both outcomes must occur, or one of the two branches above would have checked nothing.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

// What the ration groups of the window are.
struct GroupsView {
    QStringList list, names, codes;
    std::vector<std::array<double, 8>> values;
    std::vector<std::vector<std::vector<QString>>> feeds;
    QString file;
    bool metric;
    bool operator==(const GroupsView &) const = default;
};
GroupsView ViewOfGroups(GrowState &s)
{
    return {s.KVESTList, s.RationGroupNames, s.RationGroupCodes, s.RationGroups,
            s.RationGroupFeeds, s.RationFileName, s.IsRationMetric};
}

TEST(DamagedFiles, RationGroupListReadsWholeOrChangesNothing)
{
    tarv::test::TemporaryFiles files;
    // Three groups, four feeds and the metric flag, then a line for each group with name, code and
    // eight numbers. The feed names follow, then two texts per feed for each group. The comma in
    // the last feed name must not split it.
    const QByteArray good = "3,4,#TRUE#\r\n"
                            "\"Receiving\",\"R1\",21,120,0.25,95,2.6,5,1.2,2\r\n"
                            "\"Growing\",\"G1\",60,118,0.22,100,2.8,5,1.1,2\r\n"
                            "\"Finishing\",\"F1\",120,117,0.2,100,3.1,6,1,2\r\n"
                            "\"Corn\",\"Hay\",\"Supplement\",\"Salt, mixed\"\r\n"
                            "\"40\",\"0.18\",\"45\",\"0.12\",\"14\",\"0.4\",\"1\",\"0.3\"\r\n"
                            "\"60\",\"0.18\",\"25\",\"0.12\",\"14\",\"0.4\",\"1\",\"0.3\"\r\n"
                            "\"80\",\"0.18\",\"5\",\"0.12\",\"14\",\"0.4\",\"1\",\"0.3\"\r\n";
    const QString previous =
        files.Write(QStringLiteral("mutant"), "1,1,#FALSE#,\"Old\",\"O\",1,2,3,4,5,6,7,8,\"Feed\",\"100\",\"1\"");
    const QString kept = files.dir.filePath(QStringLiteral("previous.Lst"));
    // Renamed because the mutants are written under the name this file had.
    ASSERT_TRUE(QFile::rename(previous, kept));
    int read = 0, refused = 0;
    for (const QByteArray &mutant : Mutants(good, 200)) {
        ScriptedUi ui;
        Window w;
        // Loading a different list first gives the window groups to lose; its flag and counts
        // differ from the good file's, so a partial load shows.
        ASSERT_TRUE(w.controller.LoadRationGroupList(kept, false));
        const GroupsView before = ViewOfGroups(w.state);
        const QString path = files.Write(QStringLiteral("mutant"), mutant);
        if (w.controller.LoadRationGroupList(path, false)) {
            ++read;
            EXPECT_TRUE(ui.prompts.isEmpty());
            EXPECT_EQ(w.state.RationFileName, path);
            // The names list has one entry more than the list shown in the window.
            EXPECT_EQ(w.state.KVESTList.size(), w.state.RationGroupNames.size() - 1);
        } else {
            ++refused;
            EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Could not load KVEST information from file '") + path + "'"});
            EXPECT_TRUE(ViewOfGroups(w.state) == before) << mutant.toStdString();
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
