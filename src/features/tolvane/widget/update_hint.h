#pragma once

// The hint under the updater's offer: the last install problem.

#include "core/state/container.h"

#include <QWidget>


class QLabel;

namespace zarvo {

// The last install problem or hint, in small type and the error colour; nothing when there is none.
class UpdateHint final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateHint(state::Container& container, QWidget* parent = nullptr);

private:
    QLabel* _text = nullptr;
};

}  // namespace zarvo
