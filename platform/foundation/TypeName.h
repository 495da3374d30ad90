#pragma once

// The plain class name of an object's dynamic type ("RightMenuViewController"),
// for log lines that name a class.

#include <string>
#include <typeinfo>

namespace foundation {

std::string typeName(const std::type_info& type);

template <class T>
std::string className(const T& object) {
    return typeName(typeid(object));
}

}  // namespace foundation
