#pragma once
// Types shared by the data components: dataset states, notifications and bookmarks.
#include "dberrors.h"
#include "engine.h"

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey };

// What a dataset tells its data sources; the info is the field (deFieldChange) or the rows the
// buffer window moved by (deDataSetScroll).
enum TDataEvent {
    deFieldChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord, deUpdateState,
    deCheckBrowseMode
};

// A bookmark block, allocated by GetBookmark and owned by the caller until FreeBookmark.
using TBookmark = engine::Bookmark *;
