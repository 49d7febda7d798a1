/*
 * Keeps the one ShellState that callers of Shell() share, and supplies the built-in disclaimer
 * wording.
 */
#include "ShellState.h"

namespace tarv {

ShellState &Shell()
{
    // Built on the first call and returned by reference, so a change made by one caller is seen by
    // the next.
    static ShellState state;
    return state;
}

QString DisclaimerTextDefault()
{
    return QStringLiteral(
        "This software is the property of its makers, who keep every right in it, and is licensed, not sold, "
        "to its user. It is provided \"as is\", without any express or implied warranty. The makers disclaim "
        "all warranties, including the warranties of non-infringement, of fitness for a particular purpose "
        "and of merchantability, and do not warrant that the software is free of errors or viruses. "
        "The results are estimates that depend on the inputs and on the models used. By using the software "
        "the user accepts it as is and takes the whole risk of its use.");
}

} // namespace tarv
