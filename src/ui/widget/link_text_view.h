#pragma once

// A read-only rich text with links that opens them through a function of the caller's.

#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace zarvo::ui {

// As tall as its text at the width it gets (its preferred width is `preferredWidth`). A click on a
// link calls `open`; by keyboard, Tab moves the focus from link to link and never opens one, and a
// focused link opens on the release of Enter, Return, Select or Space. Nothing is opened by the
// view itself: `open` decides (and checks the address).
class LinkTextView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit LinkTextView(std::function<void(QUrl)> open, int preferredWidth = 560, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    // The address of the focused link, or the empty text.
    QString focusedHref() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::function<void(QUrl)> _open;
    int _preferredWidth;
};

}  // namespace zarvo::ui
