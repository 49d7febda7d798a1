#pragma once
// A scripted double of the desktop services: records every prompt and answers from queues.
// An unexpected prompt (empty queue) answers like a cancel and is recorded all the same.

#include "UiServices.h"

#include <QQueue>
#include <QStringList>

namespace tarv::test {

struct Prompt {
    QString kind;   // "message", "input", "open", "opens", "save", "folder", "openwith"
    QString text;   // message text, prompt or target
    QString title;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 1;
    QString defaultText;     // input boxes: the text filled in
    bool severalLines = false;   // input boxes: a box of several lines
    QString filter;          // file dialogs: the filter and the entry selected
    int selectedFilter = 0;
};

class ScriptedUi final : public UiServices {
public:
    ScriptedUi() { previous_ = SetUi(this); }
    ~ScriptedUi() override { SetUi(previous_); }
    ScriptedUi(const ScriptedUi &) = delete;
    ScriptedUi &operator=(const ScriptedUi &) = delete;

    QQueue<MsgResult> answers;    // message boxes
    QQueue<QString> inputs;       // input boxes
    QQueue<QString> files;        // open, save and folder dialogs
    QQueue<QStringList> fileLists;
    QList<Prompt> prompts;
    QStringList opened;           // targets of OpenWith
    QString clipboard;
    bool clipboardRefuses = false;   // the clipboard keeps what it had
    bool openWithSucceeds = true;    // false: OpenWith says at once that no program took the target

    MsgResult Message(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                      int defaultButton) override;
    QString InputBox(const QString &prompt, const QString &title, const QString &defaultText,
                     bool severalLines) override;
    QString OpenFileName(const FileDialogRequest &request) override;
    QStringList OpenFileNames(const FileDialogRequest &request) override;
    QString SaveFileName(const FileDialogRequest &request) override;
    QString FolderName(const QString &title, const QString &folder) override;
    void OpenWith(const QString &pathOrUrl, std::function<void()> noProgram) override;
    bool SetClipboardText(const QString &text) override
    {
        if (clipboardRefuses)
            return false;
        clipboard = text;
        return true;
    }
    QString ClipboardText() override { return clipboard; }
    void ProcessEvents() override {}

    // The texts of the message boxes shown so far.
    QStringList messages() const;

private:
    UiServices *previous_ = nullptr;
};

} // namespace tarv::test
