#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

// How failures travel, everywhere in the program: a value, or why there is none. The
// reason is one of a few kinds, with the path or the detail it is about; each program
// says it in its own words.
namespace base {

enum class Fault {
    // Why a file was not written.
    noPermission,
    noSpace,
    readOnlyFileSystem,
    noFolder,
    writeFailed,
    alreadyThere, // a new file's name was taken meanwhile; nothing was replaced
    // Why a picture was not made.
    noImage, // there was no picture to write
    tooWide, // detail: the size the picture would have, "WIDTH x HEIGHT" in pixels
    tooTall, // the same
    noMemory, // detail: the size, when it was known
    // Why a program could not start.
    noDisplay, // nothing to open a window on
    cannotStart, // the platform could not start: the detail says why
    // Why a file was not read (detail: the path).
    noFile, // nothing there, or a symbolic link where none is followed
    notAFile, // a folder, or a FIFO or device where a regular file was asked for
    tooLarge, // more bytes than the reader takes
    readFailed,
    badFont, // a font file of other bytes than asked for, or one the platform refuses
    // Why a folder of the user's could not be had (detail: the folder, empty when none is named).
    notOurs, // a symbolic link, not a folder, or another user's
    // Why a command did not do what it was asked.
    badUsage, // detail: what is wrong, in the command's words
    badText, // text that can't be read as asked (not UTF-8, an unknown word); detail: which
    noDrawing, // the drawing module could not be opened; detail: why
    noGlyphFont, // the glyph font could not be installed; detail: where
};

struct Failure {
    Fault fault;
    std::string detail; // the path, or what the fault is about; may be empty
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value)
        : state_(std::in_place_index<0>, std::move(value))
    {
    }
    Result(Failure failure)
        : state_(std::in_place_index<1>, std::move(failure))
    {
    }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    const Failure& failure() const { return std::get<1>(state_); }

private:
    std::variant<T, Failure> state_;
};

// Done, or why not.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure)
        : failure_(std::move(failure))
    {
    }

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

// The size a picture would have, as Failure::detail gives it.
inline std::string sizeDetail(long long width, long long height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace base
