#pragma once
// The exception family of the measurement and segmentation code and of
// ByteImage. Every class carries one owned message text; the default
// constructor of each class sets its fixed text, the other constructor takes
// the text from the throw site. Catch sites catch qexException (the whole
// family) or one class, and never let one pass a message entry.

#include <exception>
#include <string>

namespace qex {

class qexException : public std::exception {
public:
    qexException() = default;
    explicit qexException(std::string message);

    // The message text; empty when none was ever set.
    [[nodiscard]] const std::string& Message() const noexcept;
    [[nodiscard]] const char* what() const noexcept override;

private:
    std::string message_;
};

class qexInvalidArgument : public qexException {
public:
    qexInvalidArgument();
    explicit qexInvalidArgument(std::string message);
};

class qexOutOfRange : public qexException {
public:
    qexOutOfRange();
    explicit qexOutOfRange(std::string message);
};

class qexZeroDivide : public qexException {
public:
    qexZeroDivide();
    explicit qexZeroDivide(std::string message);
};

class qexEmpty : public qexException {
public:
    qexEmpty();
    explicit qexEmpty(std::string message);
};

class qexNullPoint : public qexException {
public:
    qexNullPoint();
    explicit qexNullPoint(std::string message);
};

}  // namespace qex
