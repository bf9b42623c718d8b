#pragma once
// TDataSet: the states, fields and window of record buffers over an engine cursor.
#include "classes.h"
#include "dbtypes.h"
#include "field.h"
#include "recordwindow.h"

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
    bool bof() const { return window_.bof(); }
    bool eof() const { return window_.eof(); }
    bool modified() const { return modified_; }
    bool isEmpty() const;
    virtual bool canModify() const;
    engine::CursorHandle handle() const { return cursor_; }
    // The records shown, for the links to read (the current one, any row's fields).
    const RecordWindow &window() const { return window_; }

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

    // The data library's own wiring: a data source attaches and detaches through these, and
    // tells when its links ask for another number of record buffers.
    void addDataSource(TDataSource *source);
    void removeDataSource(TDataSource *source);
    void linksResized() { updateBufferCount(); }
    bool destroying() const { return destroying_; }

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
    void resyncAround(engine::Record record, bool centre) { window_.resyncAround(std::move(record), centre); }
    void resyncAtSought(bool centre) { window_.resyncAtSought(centre); }
    void readFirst() { window_.readFirst(); }
    bool seekCurrent()
    {
        window_.cursorMoved();
        return state_ != dsInsert && window_.seekCurrent();
    }
    void cursorMoved() { window_.cursorMoved(); } // a subclass moved the engine cursor
    void clearBuffers() { window_.clear(); }
    void setFlags(bool bof, bool eof) { window_.setEnds(bof, eof); }

private:
    friend class TField;
    const engine::Value &fieldValue(int fieldNo) const;
    void setFieldValue(TField *field, const engine::Value &value);
    void moveField(TField *field, int index);
    void setState(TDataSetState state);
    void updateBufferCount();
    void createFields();
    engine::Record blankRecord() const;
    void resyncAfterChange(bool betweenRecords);
    void resyncOnRead(engine::Status status, engine::Record record);

    engine::CursorHandle cursor_ = 0;
    engine::CursorInfo info_;
    std::vector<std::unique_ptr<TField>> fields_; // in display order (TField::index)
    EngineWindowCursor windowCursor_; // the window's moves on cursor_
    RecordWindow window_{&windowCursor_};
    bool modified_ = false;
    bool streamedActive_ = false;
    bool destroying_ = false;
    TDataSetState state_ = dsInactive;
    TDataSetState savedState_ = dsInactive;
    engine::Record editOriginal_;
    std::vector<engine::Value> *keyBuffer_ = nullptr;
    std::vector<TDataSource *> dataSources_;
    int disableCount_ = 0;
    bool eventSuppressed_ = false;
    bool layoutSuppressed_ = false;
};
