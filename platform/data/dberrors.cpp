#include "dberrors.h"

EDBEngineError::EDBEngineError(engine::Status status, std::vector<Entry> entries)
    : EDatabaseError(engine::errorMessage(status, entries)), status_(status), entries_(std::move(entries))
{
}
