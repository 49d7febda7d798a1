/*
 * Checks the text of the implant strategy table as one string cut into lines. The line-ending
 * checks come first because the later ones reach lines by their index, so a line added or dropped
 * early in the table shifts each index after it.
 */
#include "windows/ImplantStrategyTable.h"

#include <gtest/gtest.h>

#include <QStringList>

using tarv::ImplantStrategyTableText;

TEST(ImplantStrategyTable, LinesAndLayout)
{
    // Equal counts mean that no line feed stands without its carriage return. With no line break
    // at the end, the split below yields no extra empty item.
    const QString text = ImplantStrategyTableText();
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));

    // 7 empty lines and 27 with text, 34 in all.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.count(QString()), 7);
    EXPECT_EQ(lines.size() - 7, 27);

    EXPECT_EQ(lines.first(), QStringLiteral("The following changes in shrunk BW adjusted to 28% EBF (FSBW)"));
    EXPECT_EQ(lines.at(2), QString());
    EXPECT_EQ(lines.at(3), QString(63, QLatin1Char('-')));
    // Value lines: strategy in 53 characters, then kg and lb.
    EXPECT_EQ(lines.at(8), QStringLiteral("Compudose-ES, Revalor-IS                             13.7  30.2"));
    EXPECT_EQ(lines.at(12), QStringLiteral("No Implant/Revalor-S 35d                             30.4  67.0"));
    EXPECT_EQ(lines.at(15), QStringLiteral("Revalor-G/Revalor-S                                  35.3  77.8"));
    EXPECT_EQ(lines.at(18), QStringLiteral("Revalor-S/Revalor-S                                  41.8  92.1"));
    EXPECT_EQ(lines.at(20), QStringLiteral("                                                       HEIFERS  "));
    EXPECT_EQ(lines.at(25), QStringLiteral("No Implant/Revalor-H                                 30.2  66.6"));
    EXPECT_EQ(lines.at(28), QStringLiteral("Revalor-H/Revalor-H                                  38.8  85.5"));
    // A value line takes 53 + 4 + 2 + 4 = 63 characters, within the limit.
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 64) << line.toStdString();
}
