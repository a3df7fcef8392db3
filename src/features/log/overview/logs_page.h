#pragma once

#include "core/state/container.h"
#include "features/log/notifier/logs_overview_notifier.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace zarvo {

class LogListModel;
class SliverErrorBodyPlaceholder;
class Translations;

// The core's recent log, newest at the bottom, with a text filter, a minimum level, pause and
// resume, clearing, and the two log files revealed in their folder.
class LogsPage final : public QWidget {
    Q_OBJECT
public:
    // `back` leaves the page (none at the top of a branch).
    LogsPage(state::Container& container, std::function<void()> back = {}, QWidget* parent = nullptr);

    LogListModel* model() const { return _model; }

private:
    void render(const LogsOverviewState& state);
    void retranslate();
    std::shared_ptr<LogsOverviewNotifier> notifier() const;

    state::Container& _container;
    std::shared_ptr<const Translations> _texts;
    std::optional<LogsOverviewState> _state;
    QToolButton* _pause = nullptr;
    QToolButton* _clear = nullptr;
    QToolButton* _more = nullptr;
    QLineEdit* _filter = nullptr;
    QComboBox* _level = nullptr;
    QStackedWidget* _body = nullptr;
    QWidget* _loading = nullptr;
    SliverErrorBodyPlaceholder* _error = nullptr;
    QLabel* _emptyText = nullptr;
    QListView* _list = nullptr;
    LogListModel* _model = nullptr;
};

}  // namespace zarvo
