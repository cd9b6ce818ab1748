/*
 * Implements identity and lookup for the resource data: ids decide equality, and the linear
 * searches and duplicate checks of the set rest on that.
 */
#include "rc/resource_model.h"

#include <algorithm>

namespace rc {

ResourceId::ResourceId(const QString& name)
{
    bool isDecimal = false;
    // "007" becomes the number 7 and equals it, while digits too large for an int fail here and
    // stay a name.
    const int value = name.toInt(&isDecimal, 10);
    if (isDecimal) {
        number_ = value;
    } else {
        isNumber_ = false;
        name_ = name;
    }
}

QString ResourceId::toString() const
{
    return isNumber_ ? QString::number(number_) : name_;
}

QString ResourceId::key() const
{
    return name_.toUpper();
}

bool ResourceId::operator==(const ResourceId& other) const
{
    if (isNumber_ != other.isNumber_) return false;
    return isNumber_ ? number_ == other.number_ : key() == other.key();
}

bool ResourceId::operator<(const ResourceId& other) const
{
    // Numbers sort before names, which keeps the order consistent with operator==, where the two
    // kinds are never equal.
    if (isNumber_ != other.isNumber_) return isNumber_;
    return isNumber_ ? number_ < other.number_ : key() < other.key();
}

bool StyleSet::has(QStringView word) const
{
    return std::any_of(words_.begin(), words_.end(),
                       [&](const QString& w) { return w.compare(word, Qt::CaseInsensitive) == 0; });
}

const ControlTemplate* DialogTemplate::control(int controlId) const
{
    // The first match wins if an id occurs more than once.
    for (const ControlTemplate& c : controls)
        if (c.id == controlId) return &c;
    return nullptr;
}

namespace {
template <typename T>
const T* findById(const std::vector<T>& list, const ResourceId& id)
{
    // The result points into the vector, so a later addition to the same list may leave it
    // dangling.
    for (const T& entry : list)
        if (entry.id == id) return &entry;
    return nullptr;
}

template <typename T>
bool addUnique(std::vector<T>& list, T entry)
{
    // On a clash the entry already stored stays and the new one is dropped.
    if (findById(list, entry.id)) return false;
    list.push_back(std::move(entry));
    return true;
}
}  // namespace

const DialogTemplate* ResourceSet::dialog(const ResourceId& id) const
{
    return findById(dialogs_, id);
}
const MenuTemplate* ResourceSet::menu(const ResourceId& id) const
{
    return findById(menus_, id);
}
const BitmapRef* ResourceSet::bitmap(const ResourceId& id) const
{
    return findById(bitmaps_, id);
}

QString ResourceSet::string(int number) const
{
    auto it = strings_.find(number);
    // A stored empty text gives the same result as a missing one; hasString tells them apart.
    return it == strings_.end() ? QString() : it->second;
}

bool ResourceSet::add(DialogTemplate d)
{
    return addUnique(dialogs_, std::move(d));
}
bool ResourceSet::add(MenuTemplate m)
{
    return addUnique(menus_, std::move(m));
}
bool ResourceSet::add(BitmapRef b)
{
    return addUnique(bitmaps_, std::move(b));
}

bool ResourceSet::addString(int number, const QString& text)
{
    return strings_.emplace(number, text).second;
}

}  // namespace rc
