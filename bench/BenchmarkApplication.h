#pragma once
// The headless application of a database benchmark: created once, with the program folder pointing at
// the template the build made (unless TARV_PROGRAM_FOLDER is set already).

#include <QCoreApplication>
#include <QtGlobal>

inline void EnsureBenchmarkApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("TARV_PROGRAM_FOLDER"))
        qputenv("TARV_PROGRAM_FOLDER", TARV_TEMPLATE_FOLDER);
    static int argc = 1;
    static char name[] = "benchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    (void)application;
}
