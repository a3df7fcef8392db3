#pragma once

namespace zarvo {

// Builds one visitor from several lambdas: std::visit(Overloaded{[](A) {...}, [](B) {...}}, v).
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 16, which builds the fuzzers).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace zarvo
