#pragma once
// Scripted answers for the boot dialogs (`--answers confirm,cancel,...`): each frame in which a
// dialog is visible, the next answer presses that dialog's button; once the list is used up, every
// further dialog is cancelled, so a headless boot never waits forever.

#include <optional>
#include <string>
#include <vector>

namespace GameBoot {

enum class Answer { Confirm, Cancel };

class DialogAnswers final {
public:
    DialogAnswers() = default;
    explicit DialogAnswers(std::vector<Answer> answers) : answers_(std::move(answers)) {}

    // Parses "confirm,cancel,..." (empty gives no answers). Returns nothing for an unknown word.
    static std::optional<DialogAnswers> Parse(const std::string& list);

    // The answer for the next dialog (Cancel once the list is used up).
    Answer Next();
    size_t Used() const { return next_; }

private:
    std::vector<Answer> answers_;
    size_t next_ = 0;
};

}  // namespace GameBoot
