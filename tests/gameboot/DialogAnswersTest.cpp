/*
 * Checks that a comma-separated answer list is replayed in order, then yields Cancel, and that an
 * empty list parses while an unknown or empty entry rejects it.
 */
#include <gtest/gtest.h>

#include "apps/gameboot/DialogAnswers.h"

namespace {

using GameBoot::Answer;
using GameBoot::DialogAnswers;

TEST(DialogAnswersTest, AnswersInOrderThenCancels) {
    auto answers = DialogAnswers::Parse("confirm,cancel");
    ASSERT_TRUE(answers);
    EXPECT_EQ(answers->Next(), Answer::Confirm);
    EXPECT_EQ(answers->Next(), Answer::Cancel);
    EXPECT_EQ(answers->Next(), Answer::Cancel);  // past the list
    EXPECT_TRUE(DialogAnswers::Parse(""));
    EXPECT_FALSE(DialogAnswers::Parse("confirm,yes"));
    EXPECT_FALSE(DialogAnswers::Parse("confirm,"));
}

}  // namespace
