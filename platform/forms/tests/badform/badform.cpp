// A program that cannot start: reading its main form fails.
#include "application.h"
#include "badunit.h"

TBadForm *BadForm = nullptr;

int main(int argc, char *argv[])
{
    return TApplication::Execute(argc, argv, {}, [] {
        Application->CreateForm(BadForm);
        Application->Run();
    });
}
