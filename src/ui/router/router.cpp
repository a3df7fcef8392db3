/*
 * Turns a location into shown pages. Each navigation runs the delegate's redirect until it
 * settles, matches the result against the routes, and then shows either one top-level page over
 * the frame or a chain of pages in a branch's stack. Each branch keeps a list of entries in step
 * with its PageStack, so entries and pages must be added and removed together. A changed
 * configuration trims the stacks to what still matches and navigates to the shown location again.
 */
#include "ui/router/router.h"

#include "core/logger/logger.h"
#include "ui/router/my_adaptive_layout.h"
#include "ui/router/page_stack.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zarvo::ui {

namespace {
const log::Logger& routerLogger() {
    static const log::Logger logger(QStringLiteral("router"));
    return logger;
}
}  // namespace

Router::Router(RouterDelegate* delegate, PageFactory pages, QWidget* parent)
    : QWidget(parent), _delegate(delegate), _pages(std::move(pages)) {
    setObjectName(QStringLiteral("router"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _layers = new QStackedWidget(this);
    layout->addWidget(_layers);
    _frame = new MyAdaptiveLayout(_layers);
    _layers->addWidget(_frame);
    connect(_frame, &MyAdaptiveLayout::branchRequested, this, &Router::goBranch);
    connect(delegate, &RouterDelegate::configChanged, this, [this] { applyConfig(); });
    connect(delegate, &RouterDelegate::refreshRequested, this, [this] {
        // A refresh runs the redirect on the shown location again; before start there is no
        // location to check.
        if (_started) navigate(_location, false);
    });
}

Router::~Router() = default;

void Router::start(const QString& initial) {
    _started = true;
    // The branches must exist before the first navigation, since showBranch looks them up. The
    // location is still empty on a first start, so applyConfig doesn't navigate by itself.
    applyConfig();
    navigate(initial, false);
}

void Router::go(const QString& location) { navigate(location, false); }

void Router::goNamed(const QString& name, const QHash<QString, QString>& params) {
    if (!_delegate) return;
    if (const RouteDef* r = _delegate->config().routeNamed(name)) {
        navigate(fillPath(r->path, params), false);
    } else {
        routerLogger().warning(QStringLiteral("no route named [") + name + QLatin1Char(']'));
    }
}

void Router::goBranch(int index) {
    if (!_delegate) return;
    const auto& config = _delegate->config();
    if (index < 0 || index >= int(config.branches.size())) return;
    // A branch needs at least one route, because its first one is the fallback for a branch with
    // no entries.
    const BranchDef& def = config.branches[std::size_t(index)];
    const auto it = _branches.find(def.name);
    // Going to the location of the last entry matches the kept chain again, so its pages are
    // reused, while the redirect still gets its say.
    if (it != _branches.end() && !it->second.entries.empty())
        navigate(it->second.entries.back().location, false);
    else
        navigate(def.routes.front().path, false);
}

bool Router::pop() {
    // A top-level page has no stack beneath it to pop.
    if (_routeName == u"errorScreen" || _topPage) return false;
    if (!_delegate) return false;
    const auto& config = _delegate->config();
    if (_currentBranch < 0 || _currentBranch >= int(config.branches.size())) return false;
    auto& branch = _branches[config.branches[std::size_t(_currentBranch)].name];
    if (branch.entries.empty()) return false;
    if (branch.entries.back().route.popGuarded) {
        goNamed(QStringLiteral("home"));
        return true;
    }
    if (branch.entries.size() < 2) return false;
    // Popping is a navigation to the location one below: with three entries the first two match
    // and stay, and only the third is removed, in reverse.
    navigate(branch.entries[branch.entries.size() - 2].location, true);
    return true;
}

QWidget* Router::currentPage() const {
    if (_topPage) return _topPage;
    if (!_delegate) return nullptr;
    const auto& config = _delegate->config();
    if (_currentBranch < 0 || _currentBranch >= int(config.branches.size())) return nullptr;
    const auto it = _branches.find(config.branches[std::size_t(_currentBranch)].name);
    return it == _branches.end() ? nullptr : it->second.stack->top();
}

int Router::branchDepth(const QString& branch) const {
    const auto it = _branches.find(branch);
    return it == _branches.end() ? 0 : int(it->second.entries.size());
}

void Router::navigate(QString target, bool reverse) {
    if (!_delegate) return;
    const auto& config = _delegate->config();
    // The redirect, again on each new location; staying on the same location ends it.
    for (int redirects = 0;;) {
        // No answer, or the same location again, means the target is final.
        const auto next = _delegate->redirect(QUrl(target));
        if (!next || *next == target) break;
        // With a limit of 5 the fifth redirect is still followed and the sixth ends on the error
        // screen.
        if (++redirects > config.redirectLimit) {
            routerLogger().warning(QStringLiteral("too many redirects"));
            showError();
            return;
        }
        target = *next;
    }
    const QUrl url(target);
    const auto match = matchLocation(config, url);
    // Locations are paths within the app, so one with a scheme goes to the error screen even if
    // its path matches.
    if (!match || !url.scheme().isEmpty()) {
        showError();
        return;
    }
    if (match->branch < 0) {
        const RouteDef& route = match->route();
        // A refresh at the same place must not rebuild the page, which would lose its state.
        if (_routeName == route.name && _topPage && _location == target) return;
        showTopLevel(_pages(*this, route, match->params, url, 0), target, route.name);
        return;
    }
    showBranch(match->branch, reverse, target, *match);
}

void Router::showTopLevel(QWidget* page, const QString& location, const QString& routeName) {
    if (_topPage) {
        // removeWidget leaves the page alive, so it is deleted separately, and later, as the
        // navigation may have begun inside that very page.
        _layers->removeWidget(_topPage);
        _topPage->deleteLater();
    }
    _topPage = page;
    _layers->addWidget(page);
    _layers->setCurrentWidget(page);
    _location = location;
    _routeName = routeName;
    emit locationChanged(location);
}

void Router::showError() {
    auto* screen = new QWidget();
    screen->setObjectName(QStringLiteral("errorScreen"));
    screen->setProperty("role", QStringLiteral("page"));
    screen->setAttribute(Qt::WA_StyledBackground);
    // The previous location is kept while the error screen shows; only the route name changes.
    showTopLevel(screen, _location, QStringLiteral("errorScreen"));
    // After this frame, home.
    QTimer::singleShot(0, this, [this, screen = QPointer<QWidget>(screen)] {
        // Another navigation may have replaced the screen before the timer fires. The pointer
        // alone can't tell, as the old screen lives on until its deferred deletion.
        if (screen && _topPage == screen) goNamed(QStringLiteral("home"));
    });
}

void Router::trimBranch(Branch& branch, std::size_t keep, bool animate) {
    while (branch.entries.size() > keep) {
        // A copy is taken because the entry is removed before the delegate and the stack use its
        // route and parameters.
        Entry leaving = branch.entries.back();
        branch.entries.pop_back();
        if (_delegate) _delegate->leavingRoute(leaving.route, leaving.params);
        // Only the last page to go is animated: trimming four entries to two drops the fourth at
        // once and animates the third.
        branch.stack->popTop(leaving.route.transition, animate && branch.entries.size() == keep);
    }
}

void Router::showBranch(int index, bool reverse, const QString& location, const RouteMatch& match) {
    const auto& config = _delegate->config();
    const BranchDef& def = config.branches[std::size_t(index)];
    const auto found = _branches.find(def.name);
    if (found == _branches.end()) {
        showError();
        return;
    }
    Branch& branch = found->second;
    const QStringList locations = match.chainLocations();
    // Keep the pages the new chain shares with the stack; replace the rest.
    std::size_t keep = 0;
    // With /a and /a/b in the stack and /a and /a/c wanted, keep ends at 1: the root stays, /a/b
    // goes and /a/c is made.
    while (keep < branch.entries.size() && keep < std::size_t(locations.size()) &&
           branch.entries[keep].location == locations[qsizetype(keep)] &&
           branch.entries[keep].route.name == match.chain[keep]->name)
        ++keep;
    trimBranch(branch, keep, reverse);
    for (std::size_t i = keep; i < match.chain.size(); ++i) {
        const RouteDef& route = *match.chain[i];
        QWidget* page = _pages(*this, route, match.params, QUrl(locations[qsizetype(i)]), int(i));
        branch.entries.push_back(Entry{locations[qsizetype(i)], route, match.params, page});
        const bool last = i + 1 == match.chain.size();
        // Pages below the new top come in without a transition, as does everything on a reverse
        // navigation.
        branch.stack->push(page, last && !reverse ? route.transition : PageTransition::none);
    }
    // The top-level page goes only after the branch has its pages, so the frame never appears with
    // an unfinished stack.
    if (_topPage) {
        _layers->removeWidget(_topPage);
        _topPage->deleteLater();
        _topPage = nullptr;
    }
    _layers->setCurrentWidget(_frame);
    _currentBranch = index;
    _frame->setCurrentBranch(index);
    _location = location;
    _routeName = match.route().name;
    emit locationChanged(location);
}

void Router::applyConfig() {
    if (!_delegate) return;
    const auto& config = _delegate->config();
    // Keep the stacks of branches that stay, with the pages that still resolve to the same routes.
    std::map<QString, Branch> kept;
    QStringList names;
    std::vector<PageStack*> stacks;
    for (const BranchDef& def : config.branches) {
        Branch branch;
        if (auto it = _branches.find(def.name); it != _branches.end()) {
            branch = std::move(it->second);
            // Taking each surviving branch out leaves in the old map just the ones that are gone,
            // which are cleaned up below.
            _branches.erase(it);
            // A stack shrinks only from its top, so the first entry that no longer resolves to its
            // route in this branch takes those above it along.
            std::size_t valid = 0;
            while (valid < branch.entries.size()) {
                const auto m = matchLocation(config, QUrl(branch.entries[valid].location));
                if (!m || m->route().name != branch.entries[valid].route.name || config.branches[std::size_t(m->branch)].name != def.name)
                    break;
                // Entries hold their own copy of the route, which must follow the new
                // configuration.
                branch.entries[valid].route = m->route();
                ++valid;
            }
            trimBranch(branch, valid, false);
        } else {
            branch.stack = new PageStack();
        }
        names << def.name;
        stacks.push_back(branch.stack);
        kept.emplace(def.name, std::move(branch));
    }
    for (auto& [name, gone] : _branches) {
        trimBranch(gone, 0, false);
        gone.stack->deleteLater();
    }
    _branches = std::move(kept);
    const QString current = _routeName;
    // An index of 3 becomes 1 when two branches remain, and 0 when there are none.
    _currentBranch = std::max(0, std::min(_currentBranch, int(config.branches.size()) - 1));
    _frame->setBranches(names, stacks, _currentBranch, config.isMobile, config.hasAnyProfile);
    // The shown location again under the new routes: it stays, or falls to the error screen.
    if (_started && !_location.isEmpty() && current != u"errorScreen") navigate(_location, false);
}

}  // namespace zarvo::ui
