#pragma once

// Where the reader has been in a page view: the back list (the places jumped
// from, the latest first, each once), whether a page turn or a scroll clears
// it, and the place a relayout keeps on screen (the target of the last
// jump, else the start of the page turned or scrolled to).

#include "engine/books/KRBookLocation.h"
#include "rx/Rx.h"

#include <optional>
#include <vector>

class ViewerBookHistory {
public:
    const std::vector<KRBookLocation>& backList() const { return back_; }
    void setClearOnTurn(bool clear) { clearOnTurn_ = clear; }
    void setClearOnScroll(bool clear) { clearOnScroll_ = clear; }

    // A jump left a place: it heads the back list.
    void left(const KRBookLocation& from);
    // A page turned, or the view scrolled, to a place.
    void turned(const KRBookLocation& to);
    void scrolled(const KRBookLocation& to);
    // Shown by a jump, or without a move of the reader's (the book
    // opening, a limit entered).
    void shown(const KRBookLocation& at) { anchor_ = at; }
    // Empties the back list; told when it held any.
    void clear();

    const std::optional<KRBookLocation>& anchor() const { return anchor_; }
    rx::Observable<rx::Unit> cleared() const { return cleared_.asObservable(); }
    // The page view goes.
    void complete() { cleared_.onCompleted(); }

private:
    std::vector<KRBookLocation> back_;
    bool clearOnTurn_ = false;
    bool clearOnScroll_ = false;
    std::optional<KRBookLocation> anchor_;
    rx::PublishSubject<rx::Unit> cleared_;
};

// The range of the book a page view may show (an assignment's reading):
// none, the whole book.
class ViewerBookContentLimit {
public:
    void set(std::optional<KRBookTextRange> range) { range_ = std::move(range); }
    const std::optional<KRBookTextRange>& range() const { return range_; }
    explicit operator bool() const { return range_.has_value(); }

    // Whether a span of the book shows anything inside the range.
    bool allows(const KRBookLocation& start, const KRBookLocation& end) const
    {
        return !range_ || (start < range_->end() && range_->start() < end);
    }
    // Whether a jump may go to a place: inside the range or at its end.
    bool allowsJump(const KRBookLocation& target) const
    {
        return !range_ || range_->contains(target) || target == range_->end();
    }

private:
    std::optional<KRBookTextRange> range_;
};
