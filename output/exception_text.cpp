/*
 * Rethrows a captured exception so that its type picks the text.
 */
#include "exception_text.h"

#include <new>

namespace tavo {

std::string ExceptionText(std::exception_ptr failure)
{
    // Rethrowing a null exception_ptr is undefined behaviour.
    if (!failure)
        return "Unknown error";
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        // Caught ahead of its base, std::exception, whose handler would return what() instead.
        return "Out of memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace tavo
