#pragma once
// The data grid: a dataset's records in rows, its fields in columns, moved and edited in place.
#include "controls.h"

#include <initializer_list>
#include <memory>

class QLineEdit;
class QScrollBar;
class QTableView;
class GridView;
class TDataSource;
class TField;

enum TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
using TDBGridOptions = unsigned; // a bit per TDBGridOption

constexpr TDBGridOptions GridOptions(std::initializer_list<TDBGridOption> options)
{
    TDBGridOptions set = 0;
    for (TDBGridOption o : options)
        set |= 1u << o;
    return set;
}

constexpr TDBGridOptions DefaultGridOptions =
    GridOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete,
                 dgCancelOnExit});

// A grid over a data source that holds only the records it shows and moves the dataset as the user moves.
class TDBGrid : public TWinControl {
public:
    explicit TDBGrid(TComponent *owner);
    ~TDBGrid() override;

    TDataSource *dataSource() const;
    void setDataSource(TDataSource *source);
    TDBGridOptions options() const;
    void setOptions(TDBGridOptions options);
    bool hasOption(TDBGridOption option) const { return options() & (1u << option); }
    TFont *titleFont() const { return titleFont_.get(); }
    bool readOnly() const;
    void setReadOnly(bool readOnly);
    int selectedIndex() const;
    void setSelectedIndex(int index);
    TField *selectedField() const;
    bool editorMode() const;
    void setEditorMode(bool on);
    int visibleRowCount() const;
    bool EndPendingEdit() override;

    QTableView *tableView() const;
    QScrollBar *positionBar() const;
    QLineEdit *inplaceEditor() const;

private:
    GridView *view_;
    std::unique_ptr<TFont> titleFont_;
};
