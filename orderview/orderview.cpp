// ORDERVIEW: every customer below, the orders of the selected customer above.
#include "application.h"
#include "session.h"
#include "orderunit.h"

int main(int argc, char *argv[])
{
    // The data access unit starts the engine; both queries then open while Form1 is read.
    return TApplication::Execute(argc, argv, {InitDataAccess}, [] {
        Application->CreateForm(Form1);
        Application->Run();
    });
}
