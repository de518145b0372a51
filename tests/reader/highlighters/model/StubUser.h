#pragma once

// A signed-in user whose highlighters come from a real highlight store; every
// other request answers nothing.

#include "engine/highlights/HighlightStore.h"
#include "support/NullUser.h"

class StubUser : public testsupport::NullUser {
public:
    explicit StubUser(std::shared_ptr<engine::HighlightStore> store)
        : store_(std::move(store))
    {
    }
    QString anonymousUserGuid() const override { return store_->userGuid(); }
    rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> observeHighlighters() override
    {
        return store_->observeHighlighters();
    }

private:
    std::shared_ptr<engine::HighlightStore> store_;
};
