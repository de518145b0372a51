#pragma once

#include "popups/KRStack.h"

#include <any>

namespace panels {

// The stack data source of a panel coordinator whose stacks tell their lists
// apart by a value of the coordinator's DataSourceContext: two contexts are
// the same when they hold the same value, and a view controller handed to
// another item is configured as a refreshed one is.
template <typename Coordinator> class ContextStackDataSource : public popups::KRStackDataSource {
public:
    void reuseItemViewController(platform::ViewController* viewController, const std::any& item,
        const std::any& context, bool isLast, popups::KRStackProtocol* stack) override
    {
        refreshItemViewController(viewController, item, context, isLast, stack);
    }
    bool isSameContext(const std::any& newContext, const std::any& currentContext) override
    {
        using Context = typename Coordinator::DataSourceContext;
        const auto* a = std::any_cast<Context>(&newContext);
        const auto* b = std::any_cast<Context>(&currentContext);
        return a && b && *a == *b;
    }
};

} // namespace panels
