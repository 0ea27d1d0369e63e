#pragma once

#include <string>

namespace scorvia {

enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptButtons { Ok, YesNo };
enum class PromptAnswer { Ok, Yes, No };

/// Message boxes and modal dialogs of the window. The window answers with real dialogs, tests with
/// scripted answers.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer MessageBox(const std::string& text, const std::string& title, PromptButtons buttons,
                                    PromptIcon icon) = 0;
    /// A message with its technical detail, which a window shows only when asked; by default the
    /// detail follows the text.
    virtual PromptAnswer MessageBoxWithDetail(const std::string& text, const std::string& detail,
                                              const std::string& title, PromptButtons buttons,
                                              PromptIcon icon) {
        return MessageBox(text + "\r\n\r\n" + detail, title, buttons, icon);
    }
};

} // namespace scorvia
