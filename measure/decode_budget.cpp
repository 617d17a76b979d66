/*
 * Holds the throwing end of Spend, apart from its inline arithmetic.
 */
#include "decode_budget.h"

#include "error.h"
#include "error_messages.h"

namespace tavo {

void DecodeBudget::RunOut()
{
    throw Error(messages::kDecodingPastItsBytes);
}

} // namespace tavo
