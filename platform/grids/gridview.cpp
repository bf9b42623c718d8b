#include "gridview.h"

#include "celleditor.h"
#include "datalink.h"
#include "dataset.h"
#include "dialogs.h"
#include "forms.h"
#include "gridmodel.h"
#include "positionbar.h"
#include "qtstring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

namespace {

// The most characters a column is made wide enough for.
constexpr int maxDisplayChars = 255;

bool isEditingState(const TDataSet *ds)
{
    return ds && (ds->state() == dsEdit || ds->state() == dsInsert);
}

// A key that types text into a cell (not a control character, not a shortcut).
bool isTypingKey(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QString text = e->text();
    // Judged by the whole first character: one beyond the first plane comes as two halves.
    return !text.isEmpty() && QChar::isPrint(text.toUcs4().value(0));
}

} // namespace

// The grid's connection to its data source: every notification of the dataset goes to the view.
class GridView::Link : public TDataLink {
public:
    explicit Link(GridView *view) : view_(view) {}

protected:
    void ActiveChanged() override { view_->linkActiveChanged(); }
    void DataSetChanged() override { view_->linkRowsChanged(); }
    // The grid shows the window afresh, so the distance the records moved by does not matter.
    void DataSetScrolled(int) override { view_->linkRowsChanged(); }
    void LayoutChanged() override { view_->linkLayoutChanged(); }
    void RecordChanged(TField *field) override { view_->linkRecordChanged(field); }
    void EditingChanged() override { view_->linkEditingChanged(); }
    void UpdateData() override { view_->linkUpdateData(); }

private:
    GridView *view_;
};

// Places itself and its position bar in container, which gets their layout.
GridView::GridView(QWidget *container)
    : QTableView(container), link_(std::make_unique<Link>(this)), model_(new GridModel(*link_, this)),
      titles_(new TitleHeader(this, [this] { takeColumnChanges(); })),
      bar_(new PositionBar(container, [this] { return dataSet(); }, [this] { return visibleRowCount(); })),
      editor_(new CellEditor(
          viewport(), [this](QKeyEvent *e) { return gridKey(e); }, [this](QWidget *w) { focusLeft(w); }))
{
    setModel(model_);
    setHorizontalHeader(titles_);
    setVerticalHeader(new IndicatorHeader(
        this, [this](int row) { return marker(row); }, [this](int row) { pressIndicator(row); }));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    // The rows shown are the record window, so the view itself never scrolls vertically; the
    // position bar beside it moves the dataset instead.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titles_->setStretchLastSection(false);
    connect(titles_, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (!applying_)
            moves_.emplace_back(from, to);
    });
    connect(titles_, &QHeaderView::sectionResized, this, [this] { placeEditor(); });

    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(this);
    layout->addWidget(bar_);
    container->setFocusProxy(this);
    setOptions(options_);
    updateMetrics();
}

GridView::~GridView()
{
    destroying_ = true; // leaving the data source reports a change that nothing should draw
    link_->setDataSource(nullptr);
}

TDataLink &GridView::link()
{
    return *link_;
}

TDataSet *GridView::dataSet() const
{
    return link_->active() ? link_->dataSet() : nullptr;
}

void GridView::setOptions(TDBGridOptions options)
{
    options_ = options;
    auto has = [this](TDBGridOption o) { return (options_ & (1u << o)) != 0; };
    titles_->setVisible(has(dgTitles));
    verticalHeader()->setVisible(has(dgIndicator));
    setShowGrid(has(dgColLines) || has(dgRowLines));
    setTabKeyNavigation(has(dgTabs));
    titles_->setSectionsMovable(has(dgColumnResize));
    titles_->setSectionResizeMode(has(dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    setSelectionBehavior(has(dgRowSelect) ? SelectRows : SelectItems);
    if (!has(dgEditing))
        hideEditor();
    layoutColumns();
}

void GridView::setSelectedIndex(int index)
{
    goToColumn(index);
}

TField *GridView::selectedField() const
{
    return model_->field(column_);
}

bool GridView::editorMode() const
{
    return editor_->isOpen();
}

void GridView::setEditorMode(bool on)
{
    if (on) {
        openEditor();
    } else {
        commitEditor();
        hideEditor();
    }
}

// Whole rows only: the window holds exactly the records that can be seen.
int GridView::visibleRowCount() const
{
    int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / rowHeight);
}

void GridView::setTitleFont(const QFont &font, const QColor &color)
{
    titles_->setFont(font);
    QPalette p = titles_->palette();
    p.setColor(QPalette::ButtonText, color);
    titles_->setPalette(p);
    layoutColumns();
}

// --- What the dataset tells the grid ---

void GridView::linkActiveChanged()
{
    if (destroying_)
        return;
    hideEditor();
    moves_.clear();
    model_->resetLayout();
    column_ = 0;
    layoutColumns();
    updateBufferCount();
    showCurrent();
}

void GridView::linkRowsChanged()
{
    if (destroying_)
        return;
    model_->syncRows();
    reloadEditor();
    showCurrent();
}

// The fields were recreated, moved or resized: columns afresh, the current column kept by its
// place. The fields the columns showed may be gone by now (a query run again frees its fields
// before it reports the new ones), so nothing of the old field list is looked at.
void GridView::linkLayoutChanged()
{
    if (destroying_)
        return;
    model_->resetLayout();
    column_ = std::clamp(column_, 0, std::max(0, model_->columnCount() - 1));
    if (editor_->isOpen() && editor_->column() != column_)
        hideEditor();
    layoutColumns();
    showCurrent();
}

void GridView::linkRecordChanged(TField *field)
{
    if (destroying_)
        return;
    model_->rowChanged(link_->activeRecord(), field);
    if (!field || field == model_->field(editor_->column()))
        reloadEditor();
}

void GridView::linkEditingChanged()
{
    if (destroying_)
        return;
    if (!link_->editing())
        hideEditor();
    verticalHeader()->viewport()->update();
}

// The dataset is about to post: the cell's text goes into its field, or the post stops.
void GridView::linkUpdateData()
{
    commitEditor();
}

// --- Keys ---

void GridView::keyPressEvent(QKeyEvent *event)
{
    if (gridKey(event))
        return;
    if (isTypingKey(event)) {
        event->accept();
        Guarded([&] {
            // Over a dataset that cannot change, typed keys are dropped.
            if (canEditCell() && openEditor())
                QCoreApplication::sendEvent(editor_, event);
        });
        return;
    }
    event->ignore();
}

// The keys that move, insert, delete or end editing, from the view or from the open editor;
// false for keys the grid leaves to the editor or to the form.
bool GridView::gridKey(QKeyEvent *event)
{
    TDataSet *ds = dataSet();
    if (!ds)
        return false;
    bool ctrl = event->modifiers() & Qt::ControlModifier;
    bool shift = event->modifiers() & Qt::ShiftModifier;
    bool inEditor = editor_->isOpen();
    bool tabs = options_ & (1u << dgTabs);
    std::function<void()> action;
    switch (event->key()) {
    case Qt::Key_Up: action = [&] { rowUp(); }; break;
    case Qt::Key_Down: action = [&] { rowDown(); }; break;
    case Qt::Key_PageUp: action = [&] { ds->MoveBy(-visibleRowCount()); }; break;
    case Qt::Key_PageDown: action = [&] { ds->MoveBy(visibleRowCount()); }; break;
    case Qt::Key_Home:
        if (ctrl)
            action = [&] { ds->First(); };
        else if (!inEditor)
            action = [&] { goToColumn(0); };
        break;
    case Qt::Key_End:
        if (ctrl)
            action = [&] { ds->Last(); };
        else if (!inEditor)
            action = [&] { goToColumn(model_->columnCount() - 1); };
        break;
    case Qt::Key_Left:
        if (!inEditor)
            action = [&] { goToColumn(column_ - 1); };
        break;
    case Qt::Key_Right:
        if (!inEditor)
            action = [&] { goToColumn(column_ + 1); };
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!tabs || ctrl)
            break;
        if (event->key() == Qt::Key_Backtab || shift)
            action = [&] {
                if (column_ > 0)
                    return goToColumn(column_ - 1);
                rowUp();
                goToColumn(model_->columnCount() - 1);
            };
        else
            action = [&] {
                if (column_ < model_->columnCount() - 1)
                    return goToColumn(column_ + 1);
                rowDown();
                goToColumn(0);
            };
        break;
    case Qt::Key_Insert:
        // The dataset itself refuses a read-only result, and that refusal is what the user sees.
        if (!ctrl && !shift && (options_ & (1u << dgEditing)) && !readOnly_)
            action = [&] { ds->Insert(); };
        break;
    case Qt::Key_Delete:
        if (ctrl)
            action = [&] { deleteRecord(); };
        break;
    case Qt::Key_Escape:
        if (inEditor || isEditingState(ds))
            action = [&] {
                hideEditor();
                if (isEditingState(ds))
                    ds->Cancel();
            };
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        action = [&] {
            if (!editor_->isOpen())
                return void(openEditor());
            commitEditor();
            hideEditor();
        };
        break;
    case Qt::Key_F2:
        if (!inEditor)
            action = [&] { openEditor(); };
        break;
    default:
        break;
    }
    if (!action)
        return false;
    event->accept();
    Guarded(action);
    return true;
}

bool GridView::canModify() const
{
    TDataSet *ds = dataSet();
    return ds && (options_ & (1u << dgEditing)) && !readOnly_ && !link_->readOnly() && ds->canModify();
}

bool GridView::canEditCell() const
{
    return canModify() && selectedField(); // on an empty table, editing starts a new row
}

bool GridView::anyModified() const
{
    TDataSet *ds = dataSet();
    return (ds && ds->modified()) || (editor_->isOpen() && editor_->isModified());
}

// Up from a new row at the end that holds nothing drops that row.
void GridView::rowUp()
{
    TDataSet *ds = dataSet();
    if (ds->state() == dsInsert && !anyModified() && ds->eof())
        ds->Cancel();
    else
        ds->MoveBy(-1);
}

// Down past the last row appends one where the dataset can change; down from a new row that
// holds nothing adds no further row.
void GridView::rowDown()
{
    TDataSet *ds = dataSet();
    if (ds->state() == dsInsert && !anyModified()) {
        if (!ds->eof())
            ds->Cancel();
        return;
    }
    ds->MoveBy(1);
    if (ds->eof() && canModify())
        ds->Append();
}

void GridView::deleteRecord()
{
    TDataSet *ds = dataSet();
    if (!canModify() || ds->isEmpty())
        return; // over a read-only result nothing is asked and nothing deleted
    if ((options_ & (1u << dgConfirmDelete)) &&
        MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel}, 0) != mrOk)
        return;
    hideEditor();
    ds->Delete();
}

// Leaving a cell writes its text into its field first; a refused text keeps the cell.
void GridView::goToColumn(int column)
{
    column = std::clamp(column, 0, std::max(0, model_->columnCount() - 1));
    if (column == column_)
        return showCurrent();
    commitEditor();
    hideEditor();
    column_ = column;
    showCurrent();
}

// --- The in-place editor ---

// Opens the editor on the current cell, putting the dataset in edit state (the data source's
// AutoEdit); false when the cell cannot be edited.
bool GridView::openEditor()
{
    if (editor_->isOpen())
        return true;
    if (!canEditCell() || !link_->Edit())
        return false;
    TField *field = selectedField();
    QModelIndex index = model_->index(link_->activeRecord(), column_);
    if (!field || !index.isValid())
        return false;
    scrollTo(index);
    editor_->open(column_, toQt(link_->fieldText(link_->activeRecord(), field)), visualRect(index));
    return true;
}

// The editor's text into its column's field; a text the field refuses raises and stays.
void GridView::commitEditor()
{
    if (editor_->isOpen())
        editor_->commit(model_->field(editor_->column()));
}

// Shows the current record's text for the editor's cell afresh, unless the user changed it.
void GridView::reloadEditor()
{
    if (TField *field = editor_->isOpen() ? model_->field(editor_->column()) : nullptr)
        editor_->reload(toQt(link_->fieldText(link_->activeRecord(), field)));
}

// Hides the editor; the focus it held goes back to the grid, not to the next control. The
// grid takes the focus before the editor hides: a focused widget that hides passes the focus
// to the next one, which a view with tab navigation takes for a Tab key, a column's move.
void GridView::hideEditor()
{
    if (!editor_->isOpen())
        return;
    if (editor_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    editor_->dismiss();
}

void GridView::placeEditor()
{
    if (!editor_->isOpen())
        return;
    QModelIndex index = model_->index(link_->activeRecord(), editor_->column());
    if (index.isValid())
        editor_->setGeometry(visualRect(index));
}

void GridView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        focusLeft(QApplication::focusWidget());
}

// The focus left the grid for another control: a new row that holds nothing is dropped
// (dgCancelOnExit), else the cell's text goes into its field and the record stays unposted.
// A text the field refuses stays in the editor unreported: the post that must follow writes
// it again and reports the refusal then, once, where it stops a command.
void GridView::focusLeft(QWidget *newFocus)
{
    if (newFocus == this || newFocus == editor_)
        return;
    TDataSet *ds = dataSet();
    if (!isEditingState(ds))
        return;
    if ((options_ & (1u << dgCancelOnExit)) && ds->state() == dsInsert && !anyModified()) {
        hideEditor();
        Guarded([&] { ds->Cancel(); });
        return;
    }
    try {
        link_->UpdateRecord();
    } catch (const Exception &) {
    }
}

// --- Mouse ---

// A click on a cell moves the dataset to its record, then selects its column.
void GridView::clickCell(const QPoint &pos)
{
    QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    if (TDataSet *ds = dataSet(); ds && index.row() != link_->activeRecord())
        ds->MoveBy(index.row() - link_->activeRecord());
    goToColumn(index.column());
}

// A press on a row's indicator moves the dataset to that row's record.
void GridView::pressIndicator(int row)
{
    setFocus(Qt::MouseFocusReason);
    if (TDataSet *ds = dataSet(); ds && row != link_->activeRecord())
        Guarded([&] { ds->MoveBy(row - link_->activeRecord()); });
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        Guarded([&] { clickCell(event->position().toPoint()); });
    event->accept();
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        Guarded([&] {
            clickCell(event->position().toPoint());
            openEditor();
        });
    event->accept();
}

// No drag selection: the current cell is the only selection.
void GridView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

// Each notch of the wheel moves the current record by one.
void GridView::wheelEvent(QWheelEvent *event)
{
    int dy = event->angleDelta().y();
    if (dy == 0)
        return QTableView::wheelEvent(event);
    event->accept();
    TDataSet *ds = dataSet();
    if (!ds)
        return;
    wheelDelta_ += dy;
    int steps = wheelDelta_ / QWheelEvent::DefaultDeltasPerStep;
    wheelDelta_ -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        Guarded([&] { ds->MoveBy(-steps); });
}

// --- Columns ---

// Cell text is inset by the style's margins on both sides, plus the grid line.
int GridView::cellPadding() const
{
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
}

// The width that a display width's character takes: the wider of an average letter and a
// digit, so that numbers and dates of their field's display width fit.
int GridView::charWidth() const
{
    QFontMetrics metrics = fontMetrics();
    return std::max({1, metrics.averageCharWidth(), metrics.horizontalAdvance(QLatin1Char('0'))});
}

// Each column as wide as its field's display width in characters, and at least as wide as its
// title. A display width beyond what a cell can hold (a text is at most 255 characters shown)
// is taken as that, so a huge declared size makes a wide column, not an overflow.
void GridView::layoutColumns()
{
    int charWidth = this->charWidth();
    QFontMetrics titleMetrics(titles_->font());
    int titleMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles_) + 2;
    bool titles = options_ & (1u << dgTitles);
    applying_ = true;
    widths_.assign(std::size_t(model_->columnCount()), 0);
    for (int i = 0; i < model_->columnCount(); ++i) {
        TField *f = model_->field(i);
        int width = std::clamp(f->displayWidth(), 0, maxDisplayChars) * charWidth + cellPadding();
        if (titles)
            width = std::max(width, titleMetrics.horizontalAdvance(toQt(f->displayName())) + titleMargin);
        titles_->resizeSection(i, width);
        widths_[std::size_t(i)] = width;
    }
    applying_ = false;
    placeEditor();
}

// After a mouse action on the titles: a dragged column moves its field, a resized column sets
// its field's display width; the dataset reports each as a layout change, which lays the
// columns out afresh.
void GridView::takeColumnChanges()
{
    std::vector<std::pair<int, int>> moves;
    moves.swap(moves_);
    Guarded([&] {
        if (!moves.empty()) { // the editor's column is about to hold another field
            commitEditor();
            hideEditor();
        }
        for (auto [from, to] : moves) {
            applying_ = true;
            titles_->moveSection(to, from); // the columns keep the fields' order; the field moves
            applying_ = false;
            if (TField *f = model_->field(from))
                f->setIndex(to);
        }
        int charWidth = this->charWidth();
        std::vector<std::pair<TField *, int>> resized;
        for (int i = 0; i < model_->columnCount() && std::size_t(i) < widths_.size(); ++i) {
            int width = titles_->sectionSize(i);
            if (width == widths_[std::size_t(i)])
                continue;
            int chars = std::max(1, (width - cellPadding() + charWidth / 2) / charWidth);
            if (chars != std::clamp(model_->field(i)->displayWidth(), 0, maxDisplayChars))
                resized.emplace_back(model_->field(i), chars);
        }
        for (auto [field, chars] : resized)
            field->setDisplayWidth(chars);
    });
    layoutColumns(); // a width that changed no display width snaps back
}

// --- Geometry and state shown ---

// Selects the current record's row in the current column and redraws what marks it.
void GridView::showCurrent()
{
    column_ = std::clamp(column_, 0, std::max(0, model_->columnCount() - 1));
    QModelIndex index = model_->index(link_->activeRecord(), column_);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
    verticalHeader()->viewport()->update();
    bar_->showPosition();
    placeEditor();
}

RowMarker GridView::marker(int row) const
{
    TDataSet *ds = dataSet();
    if (!ds || row != link_->activeRecord() || link_->recordCount() == 0)
        return RowMarker::None;
    switch (ds->state()) {
    case dsEdit: return RowMarker::Edit;
    case dsInsert: return RowMarker::Insert;
    default: return RowMarker::Current;
    }
}

void GridView::updateMetrics()
{
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    layoutColumns();
    updateBufferCount();
}

// The dataset keeps as many records as rows fit; a taller grid reads more, a shorter one fewer.
void GridView::updateBufferCount()
{
    int rows = visibleRowCount();
    if (rows == link_->bufferCount())
        return;
    link_->setBufferCount(rows);
    if (!destroying_) {
        model_->syncRows();
        showCurrent();
    }
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateBufferCount();
}

void GridView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMetrics();
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeEditor();
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    placeEditor();
}
