/*
 * Shows the Prompter's message boxes as modal QMessageBox dialogs over the owner window. Both
 * public calls go through Show, which maps the icon and button choice onto Qt and turns the user's
 * click into a PromptAnswer.
 */
#include "ui/qt_prompter.h"

#include <QMessageBox>

namespace scorvia {

PromptAnswer QtPrompter::MessageBox(const std::string& text, const std::string& title, PromptButtons buttons,
                                    PromptIcon icon) {
    return Show(text, {}, title, buttons, icon);
}

PromptAnswer QtPrompter::MessageBoxWithDetail(const std::string& text, const std::string& detail,
                                              const std::string& title, PromptButtons buttons,
                                              PromptIcon icon) {
    return Show(text, detail, title, buttons, icon);
}

PromptAnswer QtPrompter::Show(const std::string& text, const std::string& detail, const std::string& title,
                              PromptButtons buttons, PromptIcon icon) {
    // A box on the stack, run with exec, so each call blocks until the user answers.
    QMessageBox box(m_owner);
    box.setObjectName("msgPrompt");
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    // An empty detail adds no details section.
    if (!detail.empty()) {
        box.setDetailedText(QString::fromStdString(detail));
    }
    switch (icon) {
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case PromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case PromptIcon::None:
        break;
    }
    // Yes is the default button, and any result other than Yes counts as No. Every other button
    // choice shows only OK and always answers Ok.
    if (buttons == PromptButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? PromptAnswer::Yes : PromptAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return PromptAnswer::Ok;
}

} // namespace scorvia
