// The table of every class that registers with the object factory.
#pragma once

#include "Studio/Trigger/ObjectFactory.h"

namespace tern2d {
namespace extension {

// The registering classes live in the static `extensions` library, from which the linker takes an
// object file only when something refers to it: a class that nothing names directly would be left out
// together with its static registration, and its name would be unknown at run time. The factory refers
// to this table and the table to each class's `Type` record, so every link that uses the factory has
// every registration. A new registering class adds its record to the table.
extern const ObjectFactory::TInfo *const kRegisteredTypes[];
extern const int kRegisteredTypeCount;

} // namespace extension
} // namespace tern2d
