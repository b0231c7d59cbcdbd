// The name of a section that every module carrying a copy of the layer has in its file. A host
// reads it from the file before it hands the module a window handle of the layer: a module
// without it draws its windows with some other toolkit and cannot use such a handle.
#pragma once

// A macro, because the section attribute takes only a string literal.
#define BRISOLEN_LAYER_SECTION "brisolen_layer_v1"
