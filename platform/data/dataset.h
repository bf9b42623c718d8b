#pragma once
// TDataSet: the states, fields and window of record buffers over an engine cursor.
#include "classes.h"
#include "dbtypes.h"
#include "field.h"

#include <memory>

class TDataSource;
class TDataLink;

// A dataset over one engine cursor: fields from the cursor's descriptors, a window of as many
// record buffers as its links ask for, navigation, editing and notifications.
class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent *owner);
    ~TDataSet() override;

    bool active() const { return state_ != dsInactive; }
    void setActive(bool active);
    void Open();
    void Close();
    TDataSetState state() const { return state_; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool modified() const { return modified_; }
    bool isEmpty() const;
    virtual bool canModify() const;
    engine::CursorHandle handle() const { return cursor_; }

    int fieldCount() const { return int(fields_.size()); }
    TField *fields(int index) const;
    TField *FindField(const String &name) const;
    TField *FieldByName(const String &name) const;

    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    void UpdateRecord();

    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark bookmark);
    void FreeBookmark(TBookmark bookmark);

    void DisableControls();
    void EnableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

protected:
    virtual engine::CursorHandle OpenCursor() = 0; // raises on failure; the dataset owns the cursor
    virtual void CursorOpened() {} // checks the cursor's info; raises to fail the open
    virtual void CursorClosed() {} // for subclass state tied to the cursor
    void Loaded() override;
    void DataEvent(TDataEvent event, std::intptr_t info = 0);
    void CheckActive() const;
    void CheckInactive() const;
    void CheckCanModify() const;
    const engine::CursorInfo &cursorInfo() const { return info_; }
    TField *fieldByNumber(int fieldNo) const;

    void enterKeyState(std::vector<engine::Value> *keyBuffer);
    void leaveKeyState();
    virtual void PostKey() { leaveKeyState(); } // Post in the set-key state
    void resyncAround(engine::Record record, bool centre);
    void resyncAtSought(bool centre);
    void readFirst();
    bool seekCurrent();
    void cursorMoved() { cursorOn_ = -1; } // a subclass moved the engine cursor
    void clearBuffers();
    void setFlags(bool bof, bool eof) { bof_ = bof; eof_ = eof; }

private:
    friend class TField;
    friend class TDataLink;
    friend class TDataSource;
    const engine::Value &fieldValue(int fieldNo) const;
    void setFieldValue(TField *field, const engine::Value &value);
    void moveField(TField *field, int index);
    void setState(TDataSetState state);
    void addDataSource(TDataSource *source);
    void removeDataSource(TDataSource *source);
    void updateBufferCount();
    void releaseBuffers();
    engine::Record spareRecord();
    int readForward(int count);
    int readBackward(int count);
    void createFields();
    engine::Record blankRecord() const;
    void resyncAfterChange(bool betweenRecords);
    engine::Status seekNearestShown(engine::Record *record);
    void resyncOnRead(engine::Status status, engine::Record record);
    void seekBuffer(int row);
    int scrollForward(std::int64_t steps, int &shift);
    int scrollBackward(std::int64_t steps, int &shift);

    engine::CursorHandle cursor_ = 0;
    engine::CursorInfo info_;
    std::vector<std::unique_ptr<TField>> fields_; // in display order (TField::index)
    std::vector<engine::Record> buffers_;
    std::vector<engine::Record> spare_; // records the window let go of, for reading into
    int active_ = 0;
    int bufferCount_ = 1;
    int cursorOn_ = -1;      // the buffer row the engine cursor stands on, else -1
    int readRow_ = -1;       // a link reading one row of the window, else -1
    bool bof_ = false;
    bool eof_ = false;
    bool modified_ = false;
    bool streamedActive_ = false;
    bool destroying_ = false;
    TDataSetState state_ = dsInactive;
    TDataSetState savedState_ = dsInactive;
    engine::Record editOriginal_;
    engine::Record scratch_; // what a step over the window reads, kept for its storage
    std::vector<engine::Value> *keyBuffer_ = nullptr;
    std::vector<TDataSource *> dataSources_;
    int disableCount_ = 0;
    bool eventSuppressed_ = false;
    bool layoutSuppressed_ = false;
};
