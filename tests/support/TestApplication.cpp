/*
 * Gives a test program one QCoreApplication; argc and argv are static because Qt keeps references
 * to them.
 */
#include "TestApplication.h"

#include <QCoreApplication>

namespace tarv::test {

void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tarv-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    (void)application;
}

} // namespace tarv::test
