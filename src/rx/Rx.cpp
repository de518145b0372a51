#include "rx/Rx.h"
