#pragma once
// The program's own look: the Fusion style and a plain sans-serif face of the size the windows were
// laid out for. Set by the program at start-up, and by screenshot tests so their pictures match it.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace tarv {

inline void ApplyProgramLook()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    for (const QString &family : {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}) {
        if (QFontDatabase::hasFamily(family)) {
            QApplication::setFont(QFont(family, 8));
            break;
        }
    }
}

} // namespace tarv
