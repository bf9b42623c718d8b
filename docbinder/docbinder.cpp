// DOCBINDER: a frame of child documents, each holding one object, stored as ".ole" files.
#include "about.h"
#include "application.h"
#include "main.h"
#include "oleservice.h"

int main(int argc, char *argv[])
{
    return TApplication::Execute(argc, argv, {InitOle}, [] {
        Application->CreateForm(MainForm);
        Application->CreateForm(AboutBox);
        Application->Run();
    });
}
