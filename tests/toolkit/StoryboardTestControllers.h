/*
 * Two empty view controllers, distinct types for lookup by class name.
 */
#pragma once

#include "platform/ViewController.h"

namespace testspace {

class LibraryViewController : public platform::ViewController {
    Q_OBJECT
};

class OtherViewController : public platform::ViewController {
    Q_OBJECT
};

} // namespace testspace
