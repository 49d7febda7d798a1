#pragma once
// A scenario window on a copy of the run's database fixture: the installed model settings, AFSBW only
// where a final weight is given, no environment, no minimum of simulated days.

#include "RunRows.h"
#include "ScriptedUi.h"
#include "TestApplication.h"
#include "support_RunDatabase.h"

#include "scenario/GrowController.h"

#include <QTemporaryDir>

namespace tarv::test {

struct HerdWindow {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Herd.MDB"));
    ScriptedUi ui;
    GrowState state = DesignState();
    GrowController controller{state};

    HerdWindow()
    {
        EnsureCoreApplication();
        MakeRunDatabase(path);
        state.InputCell(40).text = path;
        state.ModelSettings = InstalledSettings();
        controller.SelectOption(QStringLiteral("Option10"), 2);
        controller.SetCheck(QStringLiteral("Check28"), 0);
        state.Control(QStringLiteral("Text3")).text = QStringLiteral("0");
    }
};

} // namespace tarv::test
