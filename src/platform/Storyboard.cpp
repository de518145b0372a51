/*
 * Maps pairs of storyboard and identifier to factories in one registry for the whole process.
 * Registration fills it through static methods; a Storyboard object carries just a name and looks
 * the factories up when a controller is asked for.
 */
#include "platform/Storyboard.h"

#include <QHash>

namespace platform {
namespace {

struct Registry {
    QHash<QString, Storyboard::Factory> factories;
    QHash<QString, QString> initial;
};

Registry& registry()
{
    // Built at first use, so code that registers during static initialisation finds it ready.
    static Registry r;
    return r;
}

QString keyOf(const QString& storyboard, const QString& identifier)
{
    // The separator keeps pairs apart: "ab" with "c" and "a" with "bc" would otherwise share a
    // key.
    return storyboard + '\n' + identifier;
}

} // namespace

void Storyboard::registerController(const QString& storyboard, const QString& identifier, Factory factory)
{
    // A second registration under the same key replaces the first factory.
    registry().factories.insert(keyOf(storyboard, identifier), std::move(factory));
}

void Storyboard::registerInitialController(const QString& storyboard, const QString& identifier)
{
    // Stores the identifier alone; its factory may be registered later.
    registry().initial.insert(storyboard, identifier);
}

bool Storyboard::isRegistered(const QString& storyboard, const QString& identifier)
{
    return registry().factories.contains(keyOf(storyboard, identifier));
}

ViewController* Storyboard::instantiateController(const QString& identifier) const
{
    const auto it = registry().factories.constFind(keyOf(name_, identifier));
    if (it == registry().factories.constEnd())
        return nullptr;
    ViewController* controller = (*it)();
    if (controller)
        controller->setIdentifier(identifier);
    return controller;
}

ViewController* Storyboard::instantiateInitialController() const
{
    const auto it = registry().initial.constFind(name_);
    if (it == registry().initial.constEnd())
        return nullptr;
    return instantiateController(*it);
}

} // namespace platform
