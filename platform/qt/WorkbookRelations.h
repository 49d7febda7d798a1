#pragma once
// Which of a workbook part's relationships name its styles and its shared strings: one rule for the
// reader and for the export into a workbook, so that both take the same parts or both refuse.
//
// A relationship of the format's own type (transitional or strict) names the part. A part named twice,
// or a relationship whose type the format does not know but whose last step says "styles" or
// "sharedStrings" (in any letter case: a misspelled type), makes the workbook ambiguous: it is refused.
// So is one whose target lies outside the package (TargetMode "External").

#include "WorkbookPartRules.h"

#include <QString>

#include <utility>

namespace tarv::xlsx {

struct WorkbookSharedParts {
    QString styles;          // the part the relationship's target names; empty when none is named
    QString sharedStrings;

    // Takes one relationship of the workbook part (its target resolved to a part name; external: its
    // TargetMode says it lies outside the package); false and *fault (in the program's words) when it
    // makes the workbook's styles or shared strings ambiguous.
    bool Take(const QString &type, const QString &target, bool external, QString *fault)
    {
        static const QString transitional = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
        static const QString strict = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/");
        const QString last = type.mid(type.lastIndexOf(QLatin1Char('/')) + 1);
        QString *slot = nullptr;
        QString what;
        if (last.compare(QLatin1String("styles"), Qt::CaseInsensitive) == 0) {
            slot = &styles;
            what = QStringLiteral("styles");
        } else if (last.compare(QLatin1String("sharedStrings"), Qt::CaseInsensitive) == 0) {
            slot = &sharedStrings;
            what = QStringLiteral("shared strings");
        } else {
            return true;
        }
        const bool known = type == transitional + last || type == strict + last;
        if (!known || (last != QLatin1String("styles") && last != QLatin1String("sharedStrings"))) {
            *fault = QStringLiteral("its ") + what + QStringLiteral(" are named by the relationship type '") + type.left(120) +
                     QStringLiteral("', which the format does not know");
            return false;
        }
        if (external) {
            *fault = QStringLiteral("its ") + what + QStringLiteral(" are named as a file outside the workbook (TargetMode \"External\")");
            return false;
        }
        if (!slot->isEmpty()) {
            *fault = QStringLiteral("its workbook part names two ") + what + QStringLiteral(" parts");
            return false;
        }
        *slot = target;
        return true;
    }

    // False and *fault when a part named here is not in the package (has: whether the package holds a
    // part of that name): a workbook whose styles or shared strings are missing is refused.
    template <class Has>
    bool Present(const Has &has, QString *fault) const
    {
        for (const auto &[part, what] : {std::pair{styles, QStringLiteral("styles")},
                                         std::pair{sharedStrings, QStringLiteral("shared strings")}})
            if (!part.isEmpty() && !has(part)) {
                *fault = QStringLiteral("its ") + what + QStringLiteral(" part ") + ShownPartName(part) +
                         QStringLiteral(" is missing");
                return false;
            }
        return true;
    }
};

} // namespace tarv::xlsx
