#pragma once

#include "core/state/container.h"
#include "features/profile/details/profile_details_notifier.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QVBoxLayout;

namespace zarvo {
namespace ui {
class HeightReveal;
}

class CustomTextFormField;
class Translations;
namespace json_editor {
class JsonEditor;
}

// Whether the text decodes as JSON of any kind.
bool isJson(const QString& text);
// The text of an automatic-update interval of `hours`: "Auto" for 0, the hours below a day, else
// the days, a space and the remaining hours (empty for none).
QString intervalText(const Translations& texts, qint64 hours);

// One profile's name, update settings, subscription figures and configuration, edited in place
// and saved through its ProfileDetailsNotifier. The page holds no data of its own: every edit goes
// to the holder at once (the JSON editor's after its change delay).
class ProfileDetailsPage : public QWidget {
    Q_OBJECT
public:
    // `back` leaves the page (the router's pop).
    ProfileDetailsPage(state::Container& container, QString id, std::function<void()> back, QWidget* parent = nullptr);
    ~ProfileDetailsPage() override;

    // Validates the name, hands over a pending edit of the editor, and saves; on success shows
    // "Profile saved successfully" and leaves the page. Configuration text that does not decode
    // saves nothing: the page stays with the editor marking it. Save is enabled only while the
    // holder has changes to store.
    void save();

    json_editor::JsonEditor* jsonEditor() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(const state::AsyncValue<ProfileDetailsState>& value);
    void showError(const state::AsyncError& error);
    void buildForm(const ProfileDetailsState& state);
    void update(const ProfileDetailsState& state);
    QWidget* makeAutoUpdateBlock(const ProfileDetailsState& state);
    QWidget* makeSubscriptionBlock(const SubscriptionInfo& info);
    QWidget* makeEditorBox(const QString& content);
    void setOverride(const std::function<void(UserOverride&)>& change);
    void showInterval(bool visible, bool animate);
    void retranslate();

    state::Container& _container;
    QString _id;
    std::function<void()> _back;
    std::shared_ptr<const Translations> _texts;
    std::optional<ProfileDetailsState> _state;

    QPushButton* _save = nullptr;
    QStackedWidget* _body = nullptr;
    QWidget* _loading = nullptr;
    QWidget* _error = nullptr;
    QLabel* _errorTitle = nullptr;
    QLabel* _errorText = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _column = nullptr;
    CustomTextFormField* _name = nullptr;
    QCheckBox* _autoUpdateOff = nullptr;
    QWidget* _intervalBlock = nullptr;
    ui::HeightReveal* _intervalReveal = nullptr;
    QLabel* _intervalText = nullptr;
    QSlider* _slider = nullptr;
    QLabel* _sliderValue = nullptr;
    QWidget* _editorBox = nullptr;
    QPointer<json_editor::JsonEditor> _jsonEditor;
    QPlainTextEdit* _plainEditor = nullptr;
};

}  // namespace zarvo
