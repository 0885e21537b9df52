/*
 * Splits a comma-separated list into answers and hands them out one at a time, in order.
 */
#include "apps/gameboot/DialogAnswers.h"


namespace GameBoot {

std::optional<DialogAnswers> DialogAnswers::Parse(const std::string& list) {
    std::vector<Answer> answers;
    if (list.empty()) return DialogAnswers();
    size_t start = 0;
    for (;;) {  // every piece between commas must be a word, so "confirm," is refused too
        const size_t comma = list.find(',', start);
        // After the comma of "confirm," start is 8, the size of the text, where substr still gives
        // an empty word instead of throwing.
        const std::string word = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (word == "confirm")
            answers.push_back(Answer::Confirm);
        else if (word == "cancel")
            answers.push_back(Answer::Cancel);
        else
            return std::nullopt;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return DialogAnswers(std::move(answers));
}

Answer DialogAnswers::Next() {
    if (next_ >= answers_.size()) {
        // Counting goes on past the end, so after two listed answers and three calls Used() is 3.
        ++next_;
        return Answer::Cancel;
    }
    return answers_[next_++];
}

}  // namespace GameBoot
