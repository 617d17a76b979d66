#include "measure/errors/error.h"

#include <new>

#include "measure/errors/error_messages.h"

namespace tavo {

std::string ExceptionText(std::exception_ptr failure)
{
    if (!failure)
        return messages::kUnknownError;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return messages::kOutOfMemory;
    } catch (const std::exception& error) { // Error among them
        return error.what();
    } catch (...) {
        return messages::kUnknownError;
    }
}

} // namespace tavo
