#pragma once
// The exceptions of the data components.
#include "engine.h"

// A failure of a data component that is not the engine's, such as a dataset in the wrong state.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
    const char *className() const override { return "EDatabaseError"; }
};

// A failure status of the database engine, with the engine's error stack; its message is the
// engine's (engine::errorMessage).
class EDBEngineError : public EDatabaseError {
public:
    using Entry = engine::ErrorEntry;
    EDBEngineError(engine::Status status, std::vector<Entry> entries);
    const char *className() const override { return "EDBEngineError"; }
    engine::Status errorCode() const { return status_; }
    const std::vector<Entry> &errors() const { return entries_; }

private:
    engine::Status status_;
    std::vector<Entry> entries_;
};
