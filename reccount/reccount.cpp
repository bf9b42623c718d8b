// RECCOUNT's main block: the unit start-ups, the record count form, the message loop.
#include "application.h"
#include "main.h"
#include "session.h"

int main(int argc, char *argv[])
{
    return TApplication::Execute(argc, argv, {InitDataAccess}, [] {
        Application->CreateForm(Form1);
        Application->Run();
    });
}
