#pragma once

#include "features/proxy/widget/tappable_text.h"

namespace zarvo {

// Stands in for a missing exit address: a text with a tap action.
class UnknownIPText final : public TappableText {
    Q_OBJECT
public:
    UnknownIPText(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setAccessibleText(const QString& name) { setAccessibleName(name); }

protected:
    QString currentText() const override { return _text; }

private:
    QString _text;
};

}  // namespace zarvo
