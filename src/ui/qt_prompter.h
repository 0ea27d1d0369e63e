/*
 * Declares the Qt message-box Prompter. It holds a non-owning pointer to the window its boxes
 * appear over, and SetOwner lets that window be set or changed after construction.
 */
#pragma once

#include "state/prompter.h"

class QWidget;

namespace scorvia {

/// Message boxes of the main window, shown with QMessageBox over the owner window.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* owner) : m_owner(owner) {}
    void SetOwner(QWidget* owner) { m_owner = owner; }

    PromptAnswer MessageBox(const std::string& text, const std::string& title, PromptButtons buttons,
                            PromptIcon icon) override;
    PromptAnswer MessageBoxWithDetail(const std::string& text, const std::string& detail,
                                      const std::string& title, PromptButtons buttons,
                                      PromptIcon icon) override;

private:
    PromptAnswer Show(const std::string& text, const std::string& detail, const std::string& title,
                      PromptButtons buttons, PromptIcon icon);
    // Not owned by the prompter; passed to each QMessageBox as its parent.
    QWidget* m_owner;
};

} // namespace scorvia
