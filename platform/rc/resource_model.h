// The resources of a program as plain data: dialog templates, menus, string
// tables and bitmap references, each found by a number or by a name.
// Nothing here creates a window; the window layers build from this data.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace rc {

// A resource is named either by a number (502) or by a name (dlg_Welcome).
class ResourceId {
public:
    ResourceId() = default;
    ResourceId(int number) : isNumber_(true), number_(number) {}
    ResourceId(const char* name) : ResourceId(QString::fromLatin1(name)) {}
    ResourceId(const QString& name);  // a decimal text becomes a number

    int number() const { return number_; }
    const QString& name() const { return name_; }
    QString toString() const;

    // Names compare without regard to case, as resource names always have.
    bool operator==(const ResourceId& other) const;
    bool operator<(const ResourceId& other) const;

private:
    bool isNumber_ = true;
    int number_ = 0;
    QString name_;
    QString key() const;  // the name upper-cased, for comparing
};

// Style words are kept as written, lower-cased ("tabstop", "defpushbutton").
class StyleSet {
public:
    void add(const QString& word)
    {
        if (!has(word)) words_ << word.toLower();
    }
    bool has(QStringView word) const;
    const QStringList& words() const { return words_; }

private:
    QStringList words_;
};

struct ControlTemplate {
    int id = 0;
    QString className;  // "button", "edit", "static", ... lower-cased
    QString text;
    QRect box;  // dialog units
    StyleSet style;
};

struct DialogTemplate {
    ResourceId id;
    QString caption;
    StyleSet style;
    int fontPoints = 0;  // 0: no font given, the window layer's default
    QString fontFace;
    std::optional<ResourceId> menu;
    QRect box;  // dialog units
    std::vector<ControlTemplate> controls;

    const ControlTemplate* control(int controlId) const;
};

struct MenuItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int command = 0;              // Command only
    QString text;                 // Command and Popup
    std::vector<MenuItem> items;  // Popup only
};

struct MenuTemplate {
    ResourceId id;
    std::vector<MenuItem> items;
};

struct BitmapRef {
    ResourceId id;
    QString path;  // file of the picture, resolved against the script's folder
};

// Everything one or more scripts declared.
class ResourceSet {
public:
    const DialogTemplate* dialog(const ResourceId& id) const;
    const MenuTemplate* menu(const ResourceId& id) const;
    const BitmapRef* bitmap(const ResourceId& id) const;
    // The string-table entry, or an empty string when there is none.
    QString string(int number) const;
    bool hasString(int number) const { return strings_.count(number) != 0; }

    // Adding a resource whose id is taken fails (returns false).
    bool add(DialogTemplate d);
    bool add(MenuTemplate m);
    bool add(BitmapRef b);
    bool addString(int number, const QString& text);

    const std::vector<DialogTemplate>& dialogs() const { return dialogs_; }

private:
    std::vector<DialogTemplate> dialogs_;
    std::vector<MenuTemplate> menus_;
    std::vector<BitmapRef> bitmaps_;
    std::map<int, QString> strings_;
};

}  // namespace rc
