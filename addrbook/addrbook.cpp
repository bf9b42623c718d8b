// ADDRBOOK: an address list in the table ADDRESS of the alias QMKLOCAL.
#include "addrbook0.h"
#include "application.h"
#include "session.h"

int main(int argc, char *argv[])
{
    // The data access unit starts the default session (and with it the engine) before any
    // form exists; the grid unit has no start-up of its own.
    return TApplication::Execute(argc, argv, {InitDataAccess}, [] {
        Application->CreateForm(Form1);
        Application->Run();
    });
}
