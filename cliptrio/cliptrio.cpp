// CLIPTRIO: three texts through the clipboard in the private format CF_QMK.
#include "application.h"
#include "qmkcbu.h"

int main(int argc, char *argv[])
{
    return TApplication::Execute(argc, argv, {RegisterPrivateFormat}, [] {
        Application->CreateForm(Form1);
        Application->Run();
    });
}
