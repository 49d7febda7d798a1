/*
 * Each dialog records its prompt first and only then takes its answer, so the prompts keep the
 * order of the calls whatever the answers are. Single-file open, save and folder dialogs share one
 * queue, so a test has to queue their answers in the order the dialogs will appear.
 */
#include "ScriptedUi.h"

namespace tarv::test {

namespace {

Prompt MakePrompt(const QString &kind, const QString &text, const QString &title)
{
    Prompt p;
    p.kind = kind;
    p.text = text;
    p.title = title;
    return p;
}

Prompt DialogPrompt(const QString &kind, const FileDialogRequest &r)
{
    // The starting folder is kept as the prompt's text, where message boxes keep their message.
    Prompt p = MakePrompt(kind, r.folder, r.title);
    p.filter = r.filter;
    p.selectedFilter = r.selectedFilter;
    return p;
}

} // namespace

MsgResult ScriptedUi::Message(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                              int defaultButton)
{
    Prompt p = MakePrompt(QStringLiteral("message"), text, title);
    p.buttons = buttons;
    p.icon = icon;
    p.defaultButton = defaultButton;
    prompts.append(p);
    // A queued answer is returned as it is, without a check that the buttons offer it.
    if (!answers.isEmpty())
        return answers.dequeue();
    // With nothing queued, the answer is one the button set can give: a yes/no box has no cancel,
    // so it gets No.
    switch (buttons) {
    case MsgButtons::OK: return MsgResult::OK;
    case MsgButtons::YesNo: return MsgResult::No;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    default: return MsgResult::Cancel;
    }
}

QString ScriptedUi::InputBox(const QString &prompt, const QString &title, const QString &defaultText,
                             bool severalLines)
{
    Prompt p = MakePrompt(QStringLiteral("input"), prompt, title);
    p.defaultText = defaultText;
    p.severalLines = severalLines;
    prompts.append(p);
    return inputs.isEmpty() ? QString() : inputs.dequeue();
}

QString ScriptedUi::OpenFileName(const FileDialogRequest &r)
{
    prompts.append(DialogPrompt(QStringLiteral("open"), r));
    return files.isEmpty() ? QString() : files.dequeue();
}

QStringList ScriptedUi::OpenFileNames(const FileDialogRequest &r)
{
    prompts.append(DialogPrompt(QStringLiteral("opens"), r));
    // Lists have their own queue; names queued in files are not used here.
    return fileLists.isEmpty() ? QStringList() : fileLists.dequeue();
}

QString ScriptedUi::SaveFileName(const FileDialogRequest &r)
{
    prompts.append(DialogPrompt(QStringLiteral("save"), r));
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedUi::FolderName(const QString &title, const QString &folder)
{
    prompts.append(MakePrompt(QStringLiteral("folder"), folder, title));
    return files.isEmpty() ? QString() : files.dequeue();
}

void ScriptedUi::OpenWith(const QString &pathOrUrl, std::function<void()> noProgram)
{
    prompts.append(MakePrompt(QStringLiteral("openwith"), pathOrUrl, {}));
    // The target is recorded even when the call is then scripted to fail, so an entry here does
    // not mean that it opened.
    opened.append(pathOrUrl);
    // The callback runs before OpenWith returns, so the caller's state must be ready for it by
    // then.
    if (!openWithSucceeds && noProgram)
        noProgram();
}

QStringList ScriptedUi::messages() const
{
    // Other kinds of prompt are skipped, so positions here differ from those in prompts once
    // another dialog has appeared.
    QStringList out;
    for (const Prompt &p : prompts)
        if (p.kind == QLatin1String("message"))
            out.append(p.text);
    return out;
}

} // namespace tarv::test
