/*
 * Fixes a failure's message when the Error is built, and turns a caught exception back into text.
 */
#include "measure/errors/error.h"

#include <new>
#include <utility>

#include "measure/errors/error_messages.h"

namespace tavo {

// The base is initialised first, so ErrorText reads the details before they are moved from.
Error::Error(ErrorKind kind, ErrorDetails details)
    : std::runtime_error(messages::ErrorText(kind, details)), kind_(kind),
      details_(std::move(details))
{
}

Error::Error(ErrorKind kind, const std::string& reason)
    : Error(kind, ErrorDetails{.reason = reason})
{
}

Error Error::OnPage(std::size_t number) const
{
    // The built message cannot change, so a new Error is made; an earlier page number is replaced.
    ErrorDetails details = details_;
    details.page = number;
    return Error(kind_, std::move(details));
}

std::string ExceptionText(std::exception_ptr failure)
{
    if (!failure)
        return messages::ErrorText(ErrorKind::UnknownError);
    try {
        // Must precede std::exception, its base, which would otherwise catch it.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return messages::ErrorText(ErrorKind::OutOfMemory);
    } catch (const std::exception& error) { // Error among them
        return error.what();
    } catch (...) {
        return messages::ErrorText(ErrorKind::UnknownError);
    }
}

} // namespace tavo
