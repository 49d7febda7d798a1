/*
 * Builds a fixed table of weight changes by implant strategy, for steers and heifers, and puts it
 * in a text window. The text is put together from constant lines on each call. One function
 * returns the window unshown, and the other takes that window and shows it modally. The columns
 * line up by character count alone, so they need a fixed-pitch font.
 */
#include "ImplantStrategyTable.h"

#include "frmInfo.h"

#include <QStringList>

namespace tarv {

namespace {

const QString kRule = QStringLiteral("---------------------------------------------------------------");
// The ten dashes span the two value columns of ValueLine, 4 + 2 + 4 characters, so a change of the
// widths there has to be repeated here.
const QString kUnderline = QStringLiteral("                                                     ----------");
const QString kUnits = QStringLiteral("                                                      kg    lb");

// A strategy line with its change in kg and lb: the text padded to 53 characters, then the kg in 4
// characters, two blanks and the lb in 4 characters.
QString ValueLine(const QString &strategy, double kg, double lb)
{
    // The padding widens but does not cut: 13.7 fills its 4 characters exactly, while 113.7 would
    // take 5 and push the lb column one to the right.
    return strategy.leftJustified(53, QLatin1Char(' ')) + QString::number(kg, 'f', 1).rightJustified(4) +
           QStringLiteral("  ") + QString::number(lb, 'f', 1).rightJustified(4);
}

} // namespace

QString ImplantStrategyTableText()
{
    // Each entry is one line; an empty entry is an empty line.
    const QStringList lines = {
        QStringLiteral("The following changes in shrunk BW adjusted to 28% EBF (FSBW)"),
        QStringLiteral("due to different implant strategies are recomended."),
        QString(),
        kRule,
        QStringLiteral("Implant Strategies                                     STEERS"),
        kUnderline,
        kUnits,
        kRule,
        ValueLine(QStringLiteral("Compudose-ES, Revalor-IS"), 13.7, 30.2),
        QString(),
        QStringLiteral("No Implant/Revalor-S, Revalor-S,"),
        QStringLiteral("Revalor-G/Revalor-S 35d, Ralgro/Revalor-S, or"),
        ValueLine(QStringLiteral("No Implant/Revalor-S 35d"), 30.4, 67.0),
        QString(),
        QStringLiteral("Synovex-S/Revalor-S, Revalor-IS/Revalor-IS, or"),
        ValueLine(QStringLiteral("Revalor-G/Revalor-S"), 35.3, 77.8),
        QString(),
        QStringLiteral("Revalor-3/Revalor-S, Revalor-IS/Revalor-S, or"),
        ValueLine(QStringLiteral("Revalor-S/Revalor-S"), 41.8, 92.1),
        QString(),
        QStringLiteral("                                                       HEIFERS  "),
        kUnderline,
        kUnits,
        kRule,
        QStringLiteral("Revalor-H, Revalor-IH/Revalor-IH, or"),
        ValueLine(QStringLiteral("No Implant/Revalor-H"), 30.2, 66.6),
        QString(),
        QStringLiteral("Revalor-IH/Revalor-H, Synovex-H/Revalor-H, or"),
        ValueLine(QStringLiteral("Revalor-H/Revalor-H"), 38.8, 85.5),
        QString(),
        kRule,
        QStringLiteral("Figures are average responses of feedlot cattle compared with"),
        QStringLiteral("cattle without implants at the same body fat; use them as a"),
        QStringLiteral("guide, since responses vary with cattle, diet and days on feed."),
    };
    // The separator goes between entries only, so an empty entry shows up as two CR LF in a row.
    return lines.join(QStringLiteral("\r\n"));
}

frmInfo *OpenImplantStrategyTable()
{
    auto *info = new frmInfo;   // a new window each time; it deletes itself when closed
    info->SetText(ImplantStrategyTableText());
    info->SetOuterSize(7500, 6500);
    info->SetCaption(QStringLiteral("Info"));
    info->SetTag(QStringLiteral("Info"));
    return info;
}

void ShowImplantStrategyTable()
{
    // The pointer is not kept, because the window deletes itself on closing and must not be used
    // after that.
    OpenImplantStrategyTable()->ShowModal();
}

} // namespace tarv
