/*
 * Stores one text per exception and offers it as a string and as a C string, so both catch styles
 * read the same words. Each derived class adds only its default text and passes it to the base.
 */
#include "engine/exceptions/qexException.h"

#include <utility>

namespace qex {

qexException::qexException(std::string message) : message_(std::move(message)) {}

const std::string& qexException::Message() const noexcept
{
    return message_;
}

const char* qexException::what() const noexcept
{
    // Points into message_, so it is valid only while the exception lives; with no text set it is
    // an empty string, not null.
    return message_.c_str();
}

// The default texts are the system's own, spelled exactly so (the out-of-range
// text really reads "It is empty !").
qexInvalidArgument::qexInvalidArgument() : qexException("It is invalid argument!") {}
qexInvalidArgument::qexInvalidArgument(std::string message) : qexException(std::move(message)) {}

qexOutOfRange::qexOutOfRange() : qexException("It is empty !") {}
qexOutOfRange::qexOutOfRange(std::string message) : qexException(std::move(message)) {}

qexZeroDivide::qexZeroDivide() : qexException("It is Divided by zero!") {}
qexZeroDivide::qexZeroDivide(std::string message) : qexException(std::move(message)) {}

qexEmpty::qexEmpty() : qexException("It is empty parameter!") {}
qexEmpty::qexEmpty(std::string message) : qexException(std::move(message)) {}

qexNullPoint::qexNullPoint() : qexException("It is null point!") {}
qexNullPoint::qexNullPoint(std::string message) : qexException(std::move(message)) {}

}  // namespace qex
