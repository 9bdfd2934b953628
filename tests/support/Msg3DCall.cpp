/*
 * Makes one engine call with sentinel-filled reply words and then judges the reply against a table
 * row. Msg3DCall builds the request and reply and cross-checks the two places where the result
 * code appears. ReplyMatches passes the numeric words to CompareWord, which adds to one shared
 * failure text, so a single run shows every mismatch.
 */
#include "tests/support/Msg3DCall.h"

namespace quadrel::test {

namespace {

// Both sides are int64_t so signed and unsigned 32-bit words keep their values: an untouched Aux
// prints as 2779096485, not as a negative number. The flag is only ever cleared, so a later match
// cannot hide an earlier mismatch.
void CompareWord(const char* name, int64_t actual, const ExpectedWord& expected,
                 ::testing::AssertionResult& result, bool& matches)
{
    if (expected.Checked && actual != expected.Value) {
        result << name << " is " << actual << ", expected " << expected.Value << "; ";
        matches = false;
    }
}

}  // namespace

Msg3DReply Msg3DCall(uint32_t msg, uint32_t cmd, int32_t p0, int32_t p1, int32_t p2, void* ptr,
                     void* replyPtr)
{
    Msg3DRequest request{msg, cmd, p0, p1, p2, ptr};
    Msg3DReply reply{kSentinelResult, kSentinelAux, kSentinelParam, kSentinelParam,
                     kSentinelParam, replyPtr};
    const uint32_t returned = Msg3DPool(&request, &reply);
    if (returned != reply.Result) {
        // A non-fatal failure, so the caller still gets the reply to inspect. The hex switch comes
        // after both result codes, which therefore print in decimal.
        ADD_FAILURE() << "Msg3DPool returned " << returned << " but the reply holds "
                      << reply.Result << " (message 0x" << std::hex << msg << ", sub-code 0x"
                      << cmd << ")";
    }
    return reply;
}

::testing::AssertionResult ReplyMatches(const Msg3DReply& reply, const ExpectedReply& expected)
{
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    bool matches = true;
    CompareWord("Result", reply.Result, Is(expected.Result), result, matches);
    CompareWord("Aux", reply.Aux, expected.Aux, result, matches);
    CompareWord("Param0", reply.Param0, expected.Param0, result, matches);
    CompareWord("Param1", reply.Param1, expected.Param1, result, matches);
    CompareWord("Param2", reply.Param2, expected.Param2, result, matches);
    if (expected.Ptr.Checked && reply.Ptr != expected.Ptr.Value) {
        result << "Ptr is " << reply.Ptr << ", expected " << expected.Ptr.Value << "; ";
        matches = false;
    }
    // The text gathers in a result that starts as a failure, so success needs a fresh object.
    return matches ? ::testing::AssertionSuccess() : result;
}

}  // namespace quadrel::test
