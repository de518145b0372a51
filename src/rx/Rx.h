#pragma once

// The reactive library.

#include "rx/Action.h"
#include "rx/Core.h"
#include "rx/DisposeBag.h"
#include "rx/Observable.h"
#include "rx/ReactiveViewModel.h"
#include "rx/Scheduler.h"
#include "rx/Schedulers.h"
#include "rx/Subjects.h"
#include "rx/TestScheduler.h"
#include "rx/Traits.h"
#include "rx/Weakly.h"
