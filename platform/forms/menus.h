#pragma once
// Menus: the form's menu bar and its entries.
#include "forms.h"

#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;

// One menu entry: a title with entries below it, a command, or a separator (caption "-");
// "&" in the caption marks the letter that selects it.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent *owner);
    ~TMenuItem() override;
    QAction *action() const { return action_; }
    // The entries below this one, or null while it has none.
    QMenu *menu() const { return menu_; }
    TMenuItem *parentItem() const { return parentItem_; }
    int count() const { return int(items_.size()); }
    TMenuItem *items(int index) const;

    String caption() const { return caption_; }
    void setCaption(const String &caption);
    const String &hint() const { return hint_; }
    void setHint(const String &hint) { hint_ = hint; }
    bool isEnabled() const;
    // Enables the entry or greys it out; an equal value changes nothing.
    void setEnabled(bool enabled);
    bool isChecked() const;
    void setChecked(bool checked);
    // The key that runs the entry, in the desktop's notation ("Ctrl+S"); empty for none.
    String shortCut() const;
    void setShortCut(const String &keys);
    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int index) { groupIndex_ = index; }
    const TNotifyEvent &onClick() const { return onClick_; }
    void setOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
    // Runs the entry as choosing it does (nothing while disabled).
    void Click();

    void setParentComponent(TComponent *parent) override;

private:
    friend class TMainMenu;
    void insert(TMenuItem *item);
    void remove(TMenuItem *item);

    QAction *action_;
    QMenu *menu_ = nullptr;
    TMenuItem *parentItem_ = nullptr;
    class TMainMenu *mainMenu_ = nullptr;
    std::vector<TMenuItem *> items_;
    String caption_;
    String hint_;
    int groupIndex_ = 0;
    TNotifyEvent onClick_;
};

// The menu bar of a form: its top-level entries are the titles of drop-down menus.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent *owner);
    ~TMainMenu() override;
    QMenuBar *menuBar() const;
    int count() const { return int(items_.size()); }
    TMenuItem *items(int index) const;
    // Shows the bar along the top edge of form, above its aligned controls.
    void attachTo(TForm &form);

private:
    friend class TMenuItem;
    void insert(TMenuItem *item);
    void remove(TMenuItem *item);

    QPointer<QWidget> bar_; // goes with the form's window once attached
    TWinControl *barControl_ = nullptr;
    std::vector<TMenuItem *> items_;
};

// Makes the application's hint follow the menu entry being browsed and the control under the
// mouse; installed once, by the first menu or speed button.
void TrackApplicationHints();
