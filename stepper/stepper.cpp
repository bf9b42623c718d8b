// STEPPER's main block: the unit start-ups, the stepper form, the message loop.
#include "application.h"
#include "session.h"
#include "step.h"

int main(int argc, char *argv[])
{
    return TApplication::Execute(argc, argv, {InitDataAccess}, [] {
        Application->CreateForm(Form1);
        Application->Run();
    });
}
