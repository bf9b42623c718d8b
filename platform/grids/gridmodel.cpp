#include "gridmodel.h"

#include "datalink.h"
#include "dataset.h"
#include "qtstring.h"

#include <algorithm>

namespace {

bool isNumeric(const TField *field)
{
    switch (field->dataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftLargeint:
        return true;
    default:
        return false;
    }
}

} // namespace

GridModel::GridModel(const TDataLink &link, QObject *parent) : QAbstractTableModel(parent), link_(link) {}

// Takes the dataset's fields and the window's rows afresh (a model reset). The counts change
// only here and in syncRows, each inside its begin/end notification, so the view never sees a
// row or column count that differs from what it was told.
void GridModel::resetLayout()
{
    beginResetModel();
    fields_.clear();
    if (TDataSet *ds = link_.active() ? link_.dataSet() : nullptr)
        for (int i = 0; i < ds->fieldCount(); ++i)
            fields_.push_back(ds->fields(i));
    rows_ = fields_.empty() ? 0 : link_.recordCount();
    endResetModel();
}

// Takes the window's row count and reports every row as changed.
void GridModel::syncRows()
{
    int rows = fields_.empty() ? 0 : link_.recordCount();
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows_ == 0)
        return; // nothing shown that could have changed
    emit dataChanged(index(0, 0), index(rows_ - 1, int(fields_.size()) - 1));
    emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}

// Reports the cells of one row, or of one field in it, as changed.
void GridModel::rowChanged(int row, const TField *field)
{
    if (row < 0 || row >= rows_ || fields_.empty())
        return;
    int column = field ? columnOf(field) : -1;
    if (field && column < 0)
        return;
    emit dataChanged(index(row, field ? column : 0), index(row, field ? column : int(fields_.size()) - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

TField *GridModel::field(int column) const
{
    return column >= 0 && column < int(fields_.size()) ? fields_[std::size_t(column)] : nullptr;
}

int GridModel::columnOf(const TField *field) const
{
    auto it = std::find(fields_.begin(), fields_.end(), field);
    return it == fields_.end() ? -1 : int(it - fields_.begin());
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

// The cell's text from the record buffers; a row the window no longer holds shows nothing.
QVariant GridModel::data(const QModelIndex &index, int role) const
{
    TField *f = field(index.column());
    if (!f || index.row() >= rows_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return toQt(link_.fieldText(index.row(), f));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(f) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (TField *f = field(section))
            return toQt(f->displayName());
    return {};
}

// Cells are never edited through the view's own editors: the grid runs its in-place editor.
Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
