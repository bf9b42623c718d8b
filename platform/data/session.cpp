/*
 * Starts the database engine, passing its status through Check.
 */
#include "session.h"

#include "dbcheck.h"

void InitDataAccess()
{
    Check(engine::init());
}
