#pragma once
// The platform's built-in pictures for speed buttons, bit buttons and images.
#include "classes.h"

#include <QIcon>

// The named picture ("open", "save", "copy", "paste", "exit", "ok", "cancel", "docbinder") at
// size x size pixels with its greyed image for the disabled state; raises EConvertError for an
// unknown name.
QIcon BuiltInIcon(const String &name, int size);
// The program's own icon, the built-in picture named after the program ("docbinder"), at
// 16, 32 and 48 pixels; a null icon for a program that has none.
QIcon ProgramIcon(const String &programName);
// A picture name given in a form file; an unknown name fails the reading, naming it.
String ReadPictureName(TReader &reader, const QJsonValue &value);
