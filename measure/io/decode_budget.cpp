/*
 * Raises the error for decoding that needs more work than remains.
 */
#include "measure/io/decode_budget.h"

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"

namespace tavo {

void DecodeBudget::RunOut()
{
    throw Error(messages::kDecodingPastItsBytes);
}

} // namespace tavo
