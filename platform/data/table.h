#pragma once
// TTable: a live table on its primary index (or none), with key searches and ranges.
#include "dbdataset.h"

#include <initializer_list>

// A table of a database, editable, ordered by its primary index (natural order without one).
class TTable : public TDBDataSet {
public:
    explicit TTable(TComponent *owner);

    const String &tableName() const { return tableName_; }
    void setTableName(const String &name);
    const String &indexName() const { return indexName_; }
    void setIndexName(const String &name);
    const String &indexFieldNames() const { return indexFieldNames_; }
    void setIndexFieldNames(const String &names);
    int indexFieldCount() const;
    TField *indexFields(int index) const;

    bool FindKey(std::initializer_list<TVarRec> keyValues);
    void FindNearest(std::initializer_list<TVarRec> keyValues);
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    void SetRange(std::initializer_list<TVarRec> startValues, std::initializer_list<TVarRec> endValues);
    void SetRangeStart();
    void SetRangeEnd();
    void ApplyRange();
    void CancelRange();

protected:
    engine::CursorHandle OpenCursor() override;
    void CursorOpened() override;
    void CursorClosed() override;
    void PostKey() override;

private:
    // A key: values for every field (those of the index used), fields set, whether set.
    struct KeyBuffer {
        std::vector<engine::Value> values;
        int fieldCount = 0;
        bool modified = false;
        bool operator==(const KeyBuffer &) const = default;
    };
    enum KeyIndex { Lookup, RangeStart, RangeEnd, CurrentStart, CurrentEnd, KeyCount };
    void beginKey(KeyIndex key, bool clear);
    void setKeyFields(KeyIndex key, std::initializer_list<TVarRec> values);
    std::vector<engine::Value> keyValues(const KeyBuffer &key) const;
    bool seekNearest();

    String tableName_;
    String indexName_;
    String indexFieldNames_;
    KeyBuffer keys_[KeyCount];
    KeyIndex editing_ = Lookup;
};
