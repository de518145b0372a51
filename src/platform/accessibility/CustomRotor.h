#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// Custom rotors of a window. Assistive technology on the desktop has no
// counterpart, so this is a plain model that the application's rotor search
// answers and tests drive; nothing is exposed to a screen reader.

// The element a rotor moves to.
struct RotorItemResult {
    QPointer<QObject> targetElement;
    // Text range inside the target, when the item is part of a text.
    std::optional<std::pair<int, int>> targetRange;
};

struct RotorSearchParameters {
    enum class Direction { Next, Previous };

    QString filterString;
    Direction searchDirection = Direction::Next;
    std::optional<RotorItemResult> currentItem;
};

class CustomRotor {
public:
    // The system rotor kinds the application uses; `Custom` carries a label.
    enum class Type {
        Custom = 0,
        Landmark = 13,
        Link = 14,
        Heading = 4,
        TextField = 18,
    };

    using ItemSearch = std::function<std::optional<RotorItemResult>(const RotorSearchParameters&)>;

    CustomRotor(Type type, ItemSearch search)
        : type_(type)
        , search_(std::move(search))
    {
    }
    CustomRotor(QString label, ItemSearch search)
        : label_(std::move(label))
        , search_(std::move(search))
    {
    }

    Type type() const { return type_; }
    const QString& label() const { return label_; }

    // Asks the item-search delegate; none when it has no item (or is gone).
    std::optional<RotorItemResult> search(const RotorSearchParameters& parameters) const
    {
        return search_ ? search_(parameters) : std::nullopt;
    }

private:
    Type type_ = Type::Custom;
    QString label_;
    ItemSearch search_;
};

// The rotors registered on a window (replaced as a whole, as the desktop does).
void setCustomRotors(QWidget* window, std::vector<std::shared_ptr<CustomRotor>> rotors);
std::vector<std::shared_ptr<CustomRotor>> customRotors(const QWidget* window);

} // namespace platform
