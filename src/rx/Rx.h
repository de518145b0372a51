#pragma once
// Umbrella header of the reactive library.
