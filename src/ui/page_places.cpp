/*
 * Keeps widget factories and wrappers by place name and runs them only when a page asks. Both
 * lists are searched linearly and may hold a name more than once.
 */
#include "ui/page_places.h"

namespace zarvo::ui {

void PagePlaces::add(QString place, Factory factory) { _factories.emplace_back(std::move(place), std::move(factory)); }

void PagePlaces::setWrapper(QString place, Wrapper wrapper) { _wrappers.emplace_back(std::move(place), std::move(wrapper)); }

std::vector<QWidget*> PagePlaces::make(const QString& place, state::Container& container, QWidget* parent) const {
    std::vector<QWidget*> made;
    for (const auto& [name, factory] : _factories) {
        // A name without factories gives an empty vector.
        if (name == place) made.push_back(factory(container, parent));
    }
    return made;
}

QWidget* PagePlaces::wrap(const QString& place, state::Container& container, QWidget* child, QWidget* parent) const {
    // Later entries do not replace earlier ones, so the search runs from the back to find the
    // newest first.
    for (auto it = _wrappers.rbegin(); it != _wrappers.rend(); ++it) {
        if (it->first == place) return it->second(container, child, parent);
    }
    return child;
}

const state::Provider<std::shared_ptr<const PagePlaces>> pagePlacesProvider(
    QStringLiteral("pagePlacesProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) { return std::make_shared<const PagePlaces>(); });

}  // namespace zarvo::ui
