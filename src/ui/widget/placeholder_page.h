#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zarvo::ui {

// The page a route shows until its real view exists: the page's title, a back button below the
// branch root, and tiles that open the routes beneath it.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    struct Link {
        QString objectName;
        QString title;
        std::function<void()> open;
    };

    PlaceholderPage(const QString& pageName, const QString& title, std::function<void()> back, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    void setLinks(const std::vector<Link>& links);

private:
    QLabel* _title = nullptr;
    QToolButton* _back = nullptr;
    QVBoxLayout* _links = nullptr;
};

}  // namespace zarvo::ui
