#pragma once

// The reference count of a fake's COM object, which deletes itself when the last reference goes.

#include <atomic>
#include <windows.h>

namespace tarvex::test::fake {

class ReferenceCount {
public:
    ULONG Add() { return ++count_; }
    // Deletes the object when this was the last reference; returns the references left.
    template <typename Object> ULONG Release(Object* object) {
        const ULONG left = --count_;
        if (left == 0)
            delete object;
        return left;
    }

private:
    std::atomic<ULONG> count_{1};
};

} // namespace tarvex::test::fake
