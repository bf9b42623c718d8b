#pragma once
// The table model of a grid: the rows of a data link's record window, the dataset's fields as columns.
#include <QAbstractTableModel>
#include <vector>

class TDataLink;
class TField;

// Serves only the records the link's window holds; it never reads anything from the engine.
class GridModel : public QAbstractTableModel {
public:
    GridModel(const TDataLink &link, QObject *parent);

    void resetLayout();
    void syncRows();
    void rowChanged(int row, const TField *field = nullptr);
    TField *field(int column) const;
    int columnOf(const TField *field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const TDataLink &link_;
    std::vector<TField *> fields_;
    int rows_ = 0;
};
