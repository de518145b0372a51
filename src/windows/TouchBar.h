#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace windows {

// Answers the tab scrubber: how many titles, which title, and a touch.
class TouchBarDelegate {
public:
    virtual ~TouchBarDelegate() = default;
    virtual int numberOfItems() = 0;
    virtual QString titleOfItem(int index) = 0;
    virtual void didSelectItem(int index) = 0;
};

// The scrubber of the touch bar: a model only; there is no touch bar to draw
// on the desktop, so tests and the window read it.
class ScrubberItem {
public:
    static inline const QString identifier = QStringLiteral("com.example.readingdesk.TabScrubber");
    static inline const QString itemViewIdentifier = QStringLiteral("TabScrubberItemIdentifier");

    explicit ScrubberItem(TouchBarDelegate* delegate)
        : delegate_(delegate)
    {
    }
    // Asks the delegate again for the number of items and their titles.
    void reloadData();
    const std::vector<QString>& titles() const { return titles_; }
    std::optional<int> selectedIndex;
    // A touch on a title.
    void select(int index);

private:
    TouchBarDelegate* delegate_;
    std::vector<QString> titles_;
};

class TouchBar {
public:
    static inline const QString customizationIdentifier
        = QStringLiteral("com.example.readingdesk.TabBarViewController.TouchBarTabs");

    explicit TouchBar(TouchBarDelegate* delegate)
        : delegate_(delegate)
    {
    }
    std::vector<QString> defaultItemIdentifiers() const { return { ScrubberItem::identifier }; }
    // The item for an identifier (made on first use); none for others.
    ScrubberItem* item(const QString& identifier);
    ScrubberItem* existingItem(const QString& identifier) const;

private:
    TouchBarDelegate* delegate_;
    std::unique_ptr<ScrubberItem> scrubber_;
};

} // namespace windows
