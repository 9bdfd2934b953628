/*
 * Checks that the exception classes carry the right text and can be caught at each level used
 * here. Two tables of throwing callables run through the same loop, which catches by the shared
 * base qexException and compares texts, first for default construction and then for a supplied
 * message. The remaining tests cover catching by own type and as std::exception, and copying.
 */
#include "engine/exceptions/qexException.h"

#include <exception>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

struct DefaultTextCase {
    const char* name;
    // Wraps the throw in a callable because the cases differ in exception type, so one loop can
    // run them all.
    std::function<void()> raise;
    std::string expected;
};

TEST(QexExceptionTest, DefaultConstructorsCarryTheirClassTexts)
{
    const DefaultTextCase cases[] = {
        {"qexException", [] { throw qex::qexException(); }, ""},
        {"qexInvalidArgument", [] { throw qex::qexInvalidArgument(); }, "It is invalid argument!"},
        {"qexOutOfRange", [] { throw qex::qexOutOfRange(); }, "It is empty !"},
        {"qexZeroDivide", [] { throw qex::qexZeroDivide(); }, "It is Divided by zero!"},
        {"qexEmpty", [] { throw qex::qexEmpty(); }, "It is empty parameter!"},
        {"qexNullPoint", [] { throw qex::qexNullPoint(); }, "It is null point!"},
    };
    for (const DefaultTextCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        try {
            testCase.raise();
            // Reached only if raise() returns; FAIL also leaves the test, so later cases do not
            // run.
            FAIL() << "nothing was thrown";
        } catch (const qex::qexException& caught) {
            EXPECT_EQ(caught.Message(), testCase.expected);
            // EXPECT_STREQ compares characters, not pointers, and tells null from empty, so the
            // first case needs what() to return a real "".
            EXPECT_STREQ(caught.what(), testCase.expected.c_str());
        }
    }
}

TEST(QexExceptionTest, MessageConstructorReplacesTheDefaultText)
{
    const std::string text = "Filename=measure.cpp, Line Number=42\n";
    // The lambdas hold text by reference, so it must outlive the table; expected is a separate
    // copy.
    const DefaultTextCase cases[] = {
        {"qexException", [&text] { throw qex::qexException(text); }, text},
        {"qexInvalidArgument", [&text] { throw qex::qexInvalidArgument(text); }, text},
        {"qexOutOfRange", [&text] { throw qex::qexOutOfRange(text); }, text},
        {"qexZeroDivide", [&text] { throw qex::qexZeroDivide(text); }, text},
        {"qexEmpty", [&text] { throw qex::qexEmpty(text); }, text},
        {"qexNullPoint", [&text] { throw qex::qexNullPoint(text); }, text},
    };
    for (const DefaultTextCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        try {
            testCase.raise();
            FAIL() << "nothing was thrown";
        } catch (const qex::qexException& caught) {
            EXPECT_EQ(caught.Message(), testCase.expected);
        }
    }
}

TEST(QexExceptionTest, EachClassIsCaughtAsItselfAndAsStandardException)
{
    EXPECT_THROW(throw qex::qexInvalidArgument(), qex::qexInvalidArgument);
    EXPECT_THROW(throw qex::qexOutOfRange(), qex::qexOutOfRange);
    EXPECT_THROW(throw qex::qexZeroDivide(), qex::qexZeroDivide);
    EXPECT_THROW(throw qex::qexEmpty(), qex::qexEmpty);
    EXPECT_THROW(throw qex::qexNullPoint(), qex::qexNullPoint);
    // Catching by reference avoids slicing, so what() is answered by the thrown object.
    try {
        throw qex::qexOutOfRange();
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "It is empty !");
    }
}

TEST(QexExceptionTest, CopyKeepsTheMessage)
{
    const qex::qexZeroDivide original("divisor was 0");
    const qex::qexZeroDivide copy = original;
    EXPECT_EQ(copy.Message(), "divisor was 0");
    EXPECT_EQ(original.Message(), "divisor was 0");
}

}  // namespace
