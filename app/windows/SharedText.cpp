#include "SharedText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringEncoder>

#include <cmath>

namespace tarv {

QString UserFilesFolderPath(bool closingSeparator)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/DELV/TARV Files");
    return closingSeparator ? folder + QLatin1Char('/') : folder;
}

bool FileExistsPlain(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

QString DateTimeText(const QDateTime &when)
{
    return QLocale::c().toString(when, QStringLiteral("dd/MMM/yyyy hh:mm"));
}

bool WriteTextLines(const QString &path, const QStringList &lines, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    QStringEncoder encoder("windows-1252");
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += encoder.isValid() ? QByteArray(encoder.encode(line)) : line.toLatin1();
        bytes += "\r\n";
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

double TypedNumber(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        return value;
    const double c = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? c : 0;
}

QString FormatPicture(double value, const char *)
{
    const double scaled = std::round(std::fabs(value) * 100.0) / 100.0;
    return (value < 0 && scaled != 0 ? QStringLiteral("-") : QString()) + QString::number(scaled, 'f', 2);
}

QString NumberText(long value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

double RoundTo(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::nearbyint(value * scale) / scale;
}

long TypedWholeNumber(const QString &text)
{
    return static_cast<long>(std::nearbyint(TypedNumber(text)));
}

} // namespace tarv
