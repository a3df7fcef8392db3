#pragma once

namespace zarvo {

// Builds one visitor from several lambdas: std::visit(Overloaded{[](A) {...}, [](B) {...}}, v).
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace zarvo
