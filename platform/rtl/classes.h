#pragma once
// Components, their class registry and the reader of form files.
#include "classregistry.h"
#include "component.h"
#include "formreader.h"
