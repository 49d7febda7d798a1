#pragma once
// The desktop's opener (`xdg-open`): opens a document, a folder or a web address with the desktop's default
// program. The program starts it and goes on; its answer comes when it ends.

#include <QString>

#include <functional>

namespace tarv {

// Starts the desktop's opener on a document or folder (a relative path is taken from the current folder)
// or a web address, and returns at once. The target is the opener's one argument, never a command line:
// quotes, `$( )`, `&` and accents reach it as they are.
//
// `noProgram` runs when no program took the target: at once when there is no opener to start (none on the
// PATH, or it cannot run), else from the event loop whenever the opener ends with a status other than 0
// (the real opener's: 1 a wrong call, 2 no such file, 3 no program or tool for the target, 4 the program
// failed). An opener that keeps its program in the foreground ends when the user closes that program,
// with 0: no failure. An opener ended by a signal gave no answer, and nothing is said.
//
// Each opener belongs to the program until it ends, whatever window asked for it; one still running when
// the program quits is left running.
//
// Its exit status is collected however the program was started: a program whose parent ignored SIGCHLD
// inherits that, and the kernel would reap the opener for it. So before each start the action of SIGCHLD,
// for the whole program, is set back from ignored to the default one, and a mark SA_NOCLDWAIT is taken off
// (a handler of the program's stays): the program's other child processes are then kept to be collected
// too, as in a program started anew. When the action cannot be set, or the opener's start cannot be set
// up, no opener starts: `noProgram` runs at once and the reason is written to the program's error output.
void StartDesktopOpener(const QString &pathOrUrl, std::function<void()> noProgram);

} // namespace tarv
