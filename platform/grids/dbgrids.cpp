#include "dbgrids.h"

#include "celleditor.h"
#include "datalink.h"
#include "dataset.h"
#include "datasource.h"
#include "gridview.h"
#include "positionbar.h"

#include <QFrame>
#include <QLayout>
#include <QJsonValue>

namespace {

// In the order of TDBGridOption, whose values are bit positions: dgTabs is at index 7 and has the
// bit 1u << 7, or 128.
const std::vector<String> optionNames = {
    "dgEditing",    "dgAlwaysShowEditor", "dgTitles",        "dgIndicator",     "dgColumnResize",
    "dgColLines",   "dgRowLines",         "dgTabs",          "dgRowSelect",     "dgAlwaysShowSelection",
    "dgConfirmDelete", "dgCancelOnExit",  "dgMultiSelect"};

const TRegisterClass<TDBGrid> gridClass(
    "TDBGrid", "TWinControl",
    {Property<TDBGrid>("DataSource",
                       [](TDBGrid &g, const QJsonValue &v, TReader &r) {
                           r.reference(v, [&g](TComponent *c) {
                               auto *source = dynamic_cast<TDataSource *>(c);
                               if (c && !source)
                                   throw EReadError("Form file: " + g.name() + ".DataSource names " + c->name() +
                                                    ", not a data source");
                               g.setDataSource(source);
                           });
                       }),
     Property<TDBGrid>("Options",
                       [](TDBGrid &g, const QJsonValue &v, TReader &r) { g.setOptions(r.set(v, optionNames)); }),
     Property("ReadOnly", &TDBGrid::setReadOnly, &TReader::boolean),
     Property<TDBGrid>("TitleFont",
                       [](TDBGrid &g, const QJsonValue &v, TReader &r) { FormValues::font(r, v, *g.titleFont()); })});

// The grid's window: a sunken frame around the table view and its position bar.
QFrame *newGridFrame()
{
    auto *frame = new QFrame;
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return frame;
}

} // namespace

TDBGrid::TDBGrid(TComponent *owner) : TWinControl(owner, newGridFrame()), titleFont_(new TFont)
{
    view_ = new GridView(widget());
    // The GridView constructor installs this layout on the frame, so there is none to fetch before
    // it has run.
    auto *layout = widget()->layout();
    int frame = static_cast<QFrame *>(widget())->frameWidth();
    // Margins as wide as the frame keep the view and position bar from covering its border.
    layout->setContentsMargins(frame, frame, frame, frame);
    titleFont_->setOnChange([this] { view_->setTitleFont(titleFont_->toQFont(), ColorToQColor(titleFont_->color())); });
    view_->setTitleFont(titleFont_->toQFont(), ColorToQColor(titleFont_->color()));
    setColor(clWindow);
    setBounds(0, 0, 320, 120);
}

TDBGrid::~TDBGrid() = default;

TDataSource *TDBGrid::dataSource() const
{
    return view_->link().dataSource();
}

void TDBGrid::setDataSource(TDataSource *source)
{
    view_->link().setDataSource(source);
}

TDBGridOptions TDBGrid::options() const
{
    return view_->options();
}

void TDBGrid::setOptions(TDBGridOptions options)
{
    // Dropping dgEditing closes an open editor without writing its text to the field.
    view_->setOptions(options);
}

// A read-only grid moves the dataset but edits, inserts and deletes nothing.
bool TDBGrid::readOnly() const
{
    return view_->readOnly();
}

void TDBGrid::setReadOnly(bool readOnly)
{
    view_->setReadOnly(readOnly);
}

// The current column: its field's place among the columns.
int TDBGrid::selectedIndex() const
{
    return view_->selectedIndex();
}

void TDBGrid::setSelectedIndex(int index)
{
    // Out-of-range values are clamped: with 5 columns, 9 selects column 4. A change of column
    // commits the editor first, so a refused text raises and the column stays.
    view_->setSelectedIndex(index);
}

TField *TDBGrid::selectedField() const
{
    return view_->selectedField();
}

// True while the in-place editor is shown.
bool TDBGrid::editorMode() const
{
    return view_->editorMode();
}

void TDBGrid::setEditorMode(bool on)
{
    // Turning it off commits before closing, so a refused text leaves the editor open. Turning it
    // on does nothing where the cell cannot be edited.
    view_->setEditorMode(on);
}

// The rows that fit, which is the number of records the grid keeps.
int TDBGrid::visibleRowCount() const
{
    // Partly visible rows don't count, but the result is at least 1: a height of 95 with rows of
    // 20 gives 4.
    return view_->visibleRowCount();
}

// Before the form closes, the row being edited is posted (or an unchanged one cancelled); a
// post that is refused is reported, and the row stays in edit for the user to correct or drop.
bool TDBGrid::EndPendingEdit()
{
    TDataSet *ds = view_->link().active() ? view_->link().dataSet() : nullptr;
    if (!ds)
        return true;
    bool ended = false;
    Guarded([&] {
        ds->CheckBrowseMode();
        ended = true;
    });
    return ended;
}

QTableView *TDBGrid::tableView() const
{
    return view_;
}

QScrollBar *TDBGrid::positionBar() const
{
    return view_->positionBar();
}

QLineEdit *TDBGrid::inplaceEditor() const
{
    return view_->cellEditor();
}
