/*
 * Finds an evaluation program, builds its arguments and starts it detached. Settings section and
 * search name depend on the program alone, so each one keeps a path of its own. The argument list
 * goes to QProcess item by item, so a blank in a folder name does not split an argument.
 */
#include "EvaluationPrograms.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tarv {

QString EvaluationSettingsSection(EvaluationProgram program)
{
    return program == EvaluationProgram::Qor ? QStringLiteral("QOR") : QStringLiteral("Perclar");
}

QString EvaluationProgramName(EvaluationProgram program)
{
    return program == EvaluationProgram::Qor ? QStringLiteral("qor") : QStringLiteral("perclar");
}

QString DefaultEvaluationProgramPath(EvaluationProgram program)
{
    return QStandardPaths::findExecutable(EvaluationProgramName(program));
}

bool IsStartableProgram(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Folders usually carry the execute permission too, so isFile is needed beside it.
    return info.isFile() && info.isExecutable();
}

QStringList EvaluationArguments(EvaluationProgram program, const QString &dataFile, const QString &outputFolder,
                                const std::array<bool, EvaluationSwitchCount> &ticked)
{
    // The quotes are part of the argument, as no shell removes them: Perclar receives
    // /F'/data/TARV0000.DAT' as it stands.
    const QChar quote = program == EvaluationProgram::Qor ? QLatin1Char('"') : QLatin1Char('\'');
    QStringList arguments = {QStringLiteral("/F") + quote + dataFile + quote,
                             QStringLiteral("/L") + quote + outputFolder + quote};
    // The order here gives ticked its meaning: ticked[1] alone adds /R.
    const char *switches[EvaluationSwitchCount] = {"/G", "/R", "/P", "/S", "/O"};
    for (int i = 0; i < EvaluationSwitchCount; ++i)
        if (ticked[size_t(i)])
            arguments << QString::fromLatin1(switches[i]);
    return arguments;
}

QString EvaluationArgumentText(const QStringList &arguments)
{
    QString text;
    for (const QString &argument : arguments)
        text += QLatin1Char(' ') + argument;
    return text;
}

bool StartEvaluationProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
                            QString *error)
{
    QProcess process;
    // Resolves a relative path against this process's current folder, not against workingFolder.
    process.setProgram(QFileInfo(program).absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

} // namespace tarv
