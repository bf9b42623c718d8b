#pragma once
// The grid's table view: what the user's keys, clicks and wheel do to the dataset.
#include "dbgrids.h"
#include "gridheaders.h"

#include <QTableView>
#include <memory>
#include <vector>

class CellEditor;
class GridModel;
class PositionBar;
class TDataLink;
class TDataSet;
class TField;

// A table view over its link's record window. Rows are the window's records and never scroll
// by themselves: every move goes through the dataset, whose notifications redraw the view.
class GridView : public QTableView {
public:
    explicit GridView(QWidget *container);
    ~GridView() override;

    TDataLink &link();
    TDBGridOptions options() const { return options_; }
    void setOptions(TDBGridOptions options);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    int selectedIndex() const { return column_; }
    void setSelectedIndex(int index);
    TField *selectedField() const;
    bool editorMode() const;
    void setEditorMode(bool on);
    int visibleRowCount() const;
    void setTitleFont(const QFont &font, const QColor &color);
    PositionBar *positionBar() const { return bar_; }
    CellEditor *cellEditor() const { return editor_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void keyboardSearch(const QString &) override {}

private:
    class Link;
    void linkActiveChanged();
    void linkRowsChanged();
    void linkLayoutChanged();
    void linkRecordChanged(TField *field);
    void linkEditingChanged();
    void linkUpdateData();

    TDataSet *dataSet() const;
    bool gridKey(QKeyEvent *event);
    bool canModify() const;
    bool canEditCell() const;
    bool anyModified() const;
    void rowUp();
    void rowDown();
    void deleteRecord();
    void goToColumn(int column);
    bool openEditor();
    void commitEditor();
    void reloadEditor();
    void hideEditor();
    void placeEditor();
    void focusLeft(QWidget *newFocus);
    void clickCell(const QPoint &pos);
    void pressIndicator(int row);
    void showCurrent();
    void layoutColumns();
    void takeColumnChanges();
    void updateMetrics();
    void updateBufferCount();
    RowMarker marker(int row) const;
    int cellPadding() const;
    int charWidth() const;

    std::unique_ptr<Link> link_; // before the model, which reads through it
    GridModel *model_;
    TitleHeader *titles_;
    PositionBar *bar_;
    CellEditor *editor_;
    TDBGridOptions options_ = DefaultGridOptions;
    bool readOnly_ = false;
    int column_ = 0;
    int wheelDelta_ = 0;
    bool applying_ = false;   // the grid itself sizes or moves header sections
    bool destroying_ = false;
    std::vector<int> widths_; // section widths as last laid out from the fields
    std::vector<std::pair<int, int>> moves_; // columns dragged (from, to), taken on release
};
