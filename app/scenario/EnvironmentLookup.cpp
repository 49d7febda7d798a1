/*
 * Decides at the start of a run whether the environment model is used, left out or refused, and
 * tells the user why by message. Whether the file and table are usable is left to the caller's
 * fileUsable.
 */
#include "EnvironmentLookup.h"

#include "GrowControls.h"
#include "UiServices.h"

namespace tarv {

EnvironmentOption CheckEnvironmentOption(GrowState &s, const std::function<bool(QString &path)> &fileUsable)
{
    auto ticked = [&](const char *name) { return s.Control(QString::fromLatin1(name)).value == 1; };
    // An adjustment and a source are both needed: Check9 with Check12 is a request, Check9 alone
    // is not.
    const bool requested = (ticked("Check9") || ticked("Check10")) && (ticked("Check12") || ticked("Check13"));
    if (!requested) {
        if (ticked("Check28"))
            Ui().Message(QStringLiteral("Environmental model is not being used"), MsgButtons::OK, MsgIcon::Information);
        return EnvironmentOption::NotUsed;
    }
    // After the test above, a missing Check13 means that Check12 is the only source ticked.
    if (!ticked("Check13")) {
        Ui().Message(QStringLiteral("The Environment option you selected is under construction. Please select 'Use "
                                    "monthly average across year for environment information'"),
                     MsgButtons::OK, MsgIcon::Critical);
        return EnvironmentOption::Refused;
    }
    QString path = s.InputCell(Input::EnvironmentFile).text;   // the box keeps its text
    if (!fileUsable(path)) {
        Ui().Message(QStringLiteral("Environment information is not correct"), MsgButtons::OK, MsgIcon::Critical);
        return EnvironmentOption::Refused;
    }
    return EnvironmentOption::Used;
}

} // namespace tarv
