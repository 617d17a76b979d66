// The text of any failure, as the error box and the report tool show it.
#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "measure/errors/error.h"

// AddressSanitizer's operator new ends the process on a size it cannot give
// instead of throwing: under it the impossible size throws what the library's
// operator new would.
#if defined(__SANITIZE_ADDRESS__)
#define TAVO_UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_UNDER_ADDRESS_SANITIZER
#endif
#endif

namespace {

using tavo::Error;
using tavo::ExceptionText;

template <typename F>
std::exception_ptr FailureOf(F&& fail)
{
    try {
        fail();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(ExceptionText, EveryKindOfFailureHasItsText)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::string text;
    };
    const Case cases[] = {
        {"the core's own", std::make_exception_ptr(Error(tavo::ErrorKind::BitmapNotValid)),
         "Bitmap image is not valid"},
        {"a failed allocation", std::make_exception_ptr(std::bad_alloc()), "Out of memory"},
        {"an impossible array size", FailureOf([] {
#ifdef TAVO_UNDER_ADDRESS_SANITIZER
             throw std::bad_array_new_length();
#else
             volatile std::size_t n = SIZE_MAX;
             delete[] new int[n];
#endif
         }),
         "Out of memory"},
        {"another standard exception", std::make_exception_ptr(std::out_of_range("index 7")),
         "index 7"},
        {"something that is no exception", std::make_exception_ptr(42), "Unknown error"},
        {"no failure at all", nullptr, "Unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExceptionText(c.failure), c.text);
    }
}

} // namespace
