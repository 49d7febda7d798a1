/*
 * Builds the run's log as one growing text, each entry naming its animal before the message.
 */
#include "RunState.h"

#include "VbText.h"

namespace tarv {

void IndividualRunLog::Append(qlonglong animalRecord, const QString &message)
{
    text += QStringLiteral("Animal: ") + QString::fromStdString(rt::Str(double(animalRecord))) +
            QStringLiteral("\r\n") + message + QStringLiteral("\r\n");
}

} // namespace tarv
