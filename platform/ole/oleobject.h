#pragma once
// Objects a container can hold, and the registry of object kinds the insert-object dialog offers.
#include "olestorage.h"

#include <QSize>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QRect;
class QWidget;
class TOleKind;

// One object: draws itself, stores itself in its storage's streams and edits itself in place.
class TOleObject {
public:
    virtual ~TOleObject() = default;
    virtual const TOleKind &kind() const = 0;
    // The size the object would like to be shown at, in pixels.
    virtual QSize extent() const = 0;
    virtual void paint(QPainter &painter, const QRect &bounds) const = 0;
    virtual void save(TOleStorage &storage) const = 0;
    // Fills the object from its streams; raises EBolero when they are not this kind's.
    virtual void load(const TOleStorage &storage) = 0;
    // A new editing widget over the object, owned by parent; it changes the object as the user works.
    virtual QWidget *createEditor(QWidget *parent) = 0;
    // The object as plain text for programs that take no objects.
    virtual String plainText() const = 0;

    // The object's whole storage, class id included, with every stream and storage it was
    // loaded with that it does not know of itself.
    TOleStorage storage() const;
    // Told of each status text the object reports and of each change to its content.
    void setOnStatus(std::function<void(const String &)> onStatus) { onStatus_ = std::move(onStatus); }
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

protected:
    void reportStatus(const String &text) const;
    void changed() const;

private:
    friend class TOleKind;
    std::function<void(const String &)> onStatus_;
    std::function<void()> onChange_;
    TOleStorage loaded_; // as it was read; the object's own streams are written over it
};

// A kind of object: its name as users see it, its class id and its factory.
class TOleKind {
public:
    TOleKind(String name, TClassId classId, std::function<std::unique_ptr<TOleObject>()> create);
    const String &name() const { return name_; }
    const TClassId &classId() const { return classId_; }
    std::unique_ptr<TOleObject> create() const { return create_(); }

    // Every registered kind, by name.
    static std::vector<const TOleKind *> all();
    // The kind with that class id, or null.
    static const TOleKind *find(const TClassId &classId);
    static const TOleKind *findByName(const String &name);
    // A new object of the kind that storage names, loaded from it; raises EBolero for an
    // unknown kind or content the kind cannot read.
    static std::unique_ptr<TOleObject> createFrom(const TOleStorage &storage);

private:
    String name_;
    TClassId classId_;
    std::function<std::unique_ptr<TOleObject>()> create_;
};
