#pragma once
// The start-up failure of a program that opens its DBDEMOS table while its form is read.
#include "sysutils.h"

// Runs the real executable headless, every box answering itself (QUILLMARK_AUTO_ANSWER=1),
// once on a DBDEMOS without the program's table and once on a configuration without DBDEMOS.
// Each run must end with exit code 1 and the start-up failure box's lines naming module.
void ExpectStartupFailure(const String &path, const String &module);
