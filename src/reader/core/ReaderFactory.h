#pragma once

#include "reader/core/ReaderCoordinator.h"
#include "windows/WindowManager.h"

#include <memory>

namespace reader {

// The engine's page view for a book of the engine.
std::shared_ptr<KRBookReaderProtocol> makeEnginePageView(const std::shared_ptr<BookProtocol>& book);

// The window manager's maker of book-tab readers: each reader is made with
// the window manager's user, storage, configuration and tab content (for
// alerts), and closes its book through it.
windows::WindowManager::ReaderFactory makeReaderFactory(std::weak_ptr<windows::WindowManager> windowManager,
    std::shared_ptr<SessionProtocol> session,
    ReaderCoordinator::PageViewMaker makePageView = makeEnginePageView);

} // namespace reader
