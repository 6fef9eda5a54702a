// The fit's part of the compiled module _arkusz (python/fit_bindings.cpp).
#pragma once

#include <pybind11/pybind11.h>

// Adds _fit, _Fit and _Fitted to the module.
void RegisterFit(pybind11::module_& m);
