#pragma once

// What lower layers may hold of a book's view model without knowing its
// class. Nothing is called through it.
class BookViewModelProtocol {
public:
    virtual ~BookViewModelProtocol() = default;
};
