#include "gridlink.h"

void GridLink::ActiveChanged()
{
    client_.linkActiveChanged();
}

void GridLink::DataSetChanged()
{
    client_.linkRowsChanged();
}

// The grid shows the window afresh, so the distance the records moved by does not matter.
void GridLink::DataSetScrolled(int)
{
    client_.linkRowsChanged();
}

void GridLink::LayoutChanged()
{
    client_.linkLayoutChanged();
}

void GridLink::RecordChanged(TField *field)
{
    client_.linkRecordChanged(field);
}

void GridLink::EditingChanged()
{
    client_.linkEditingChanged();
}

void GridLink::UpdateData()
{
    client_.linkUpdateData();
}

void GridLink::FocusControl(TField **field)
{
    client_.linkFocusControl(field);
}
