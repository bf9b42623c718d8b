#pragma once
// The standard controls: edit box, push button, label and group box.
#include "controls.h"

class QLabel;
class QLineEdit;
class QPushButton;

// A single-line edit box over a QLineEdit.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent *owner);
    QLineEdit *lineEdit() const;
    // 0: no limit of the edit's own.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    void SelectAll();
    const TNotifyEvent &onChange() const { return onChange_; }
    void setOnChange(TNotifyEvent handler) { onChange_ = std::move(handler); }

protected:
    String getText() const override;
    void setTextValue(const String &text) override;

private:
    class TypedLength;
    int maxLength_ = 0;
    QPointer<TypedLength> typedLength_; // owned by the line edit
    TNotifyEvent onChange_;
    String foreign_;        // the bytes of a text that is not UTF-8, as set
    QString foreignShown_;  // how the edit shows them
};

// A push button over a QPushButton; its caption's "&" marks the accelerator.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent *owner);
    QPushButton *button() const;
    bool isDefault() const { return default_; }
    void setDefault(bool isDefault);
    bool isCancel() const { return cancel_; }
    void setCancel(bool isCancel) { cancel_ = isCancel; }
    // Non-zero: a click also sets the modal result of the form it is on.
    int modalResult() const { return modalResult_; }
    void setModalResult(int result) { modalResult_ = result; }
    void Click() override;

protected:
    String getText() const override;
    void setTextValue(const String &text) override;
    bool widgetEvent(QEvent *event) override;

private:
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
};

// Static text over a QLabel; not a windowed control.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent *owner);
    QLabel *label() const;
    TAlignment alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);
    // True: the label takes the size of its text whenever the text or font changes.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    bool wordWrap() const;
    void setWordWrap(bool wrap);
    void Loaded() override;

protected:
    void setTextValue(const String &text) override;
    void fontChanged() override;

private:
    void adjustSize();
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
};

// A framed, captioned group of controls over a QGroupBox.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent *owner);

protected:
    String getText() const override;
    void setTextValue(const String &text) override;
};
