// KEYSEEK's main block: the unit start-ups, the key search form, the message loop.
#include "application.h"
#include "session.h"
#include "main.h"

int main(int argc, char *argv[])
{
    return TApplication::Execute(argc, argv, {InitDataAccess}, [] {
        Application->CreateForm(Form1);
        Application->Run();
    });
}
