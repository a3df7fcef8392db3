/*
 * Turns runtime type information into a short readable name, or a shortened raw name when
 * demangling fails.
 */
#include "core/state/describe.h"

#include <cxxabi.h>

#include <cstdlib>

namespace zarvo::state {

QString shortTypeName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = status == 0 && raw ? QString::fromLatin1(raw) : QString::fromLatin1(type.name());
    // The demangler allocates the buffer with malloc; freeing null is harmless.
    std::free(raw);
    // Drop template arguments and namespaces: "zarvo::Foo<int>" -> "Foo".
    const int angle = name.indexOf(QLatin1Char('<'));
    // Cut before searching for "::": "a::Foo<b::Bar>" gives "Foo", where the other order would
    // give "Bar>".
    if (angle > 0) name.truncate(angle);
    const int colon = name.lastIndexOf(QLatin1String("::"));
    if (colon >= 0) name = name.mid(colon + 2);
    return name;
}

}  // namespace zarvo::state
