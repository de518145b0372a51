#pragma once

#include "platform/Storyboard.h"
#include "toolkit/views/FatalError.h"

#include <QString>

#include <type_traits>

namespace toolkit {

// The storyboard identifier of a view-controller class: its own name without
// namespaces ("LibraryViewController"). Every controller is registered in its
// storyboard under that name.
template <typename T> QString storyboardIdentifier()
{
    static_assert(std::is_base_of_v<platform::ViewController, T>, "a view controller type");
    const QString name = QString::fromLatin1(T::staticMetaObject.className());
    const auto separator = name.lastIndexOf(QLatin1String("::"));
    return separator < 0 ? name : name.mid(separator + 2);
}

// Ends the application with the fatal alert for an identifier the storyboard
// could not turn into a controller of the asked type.
[[noreturn]] void failToInstantiate(const QString& identifier);

// A new controller of type T from the storyboard. A storyboard without that
// controller, or with one of another class, is a build fault: the fatal alert
// "Couldn't instantiate view controller with identifier …" ends the
// application, so this never answers none.
template <typename T> T* instantiateController(const platform::Storyboard& storyboard)
{
    const QString identifier = storyboardIdentifier<T>();
    platform::ViewController* controller = storyboard.instantiateController(identifier);
    if (auto* typed = dynamic_cast<T*>(controller))
        return typed;
    delete controller;
    failToInstantiate(identifier);
}

} // namespace toolkit
