#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

namespace zarvo {

class OrganisationFlag;

// The name of the flag picture of a country code: the lower-case code, except "ir" (in any case),
// which shows the picture named "ir-shir".
QString flagImageName(const QString& countryCode);

// The round-cornered square flag picture of a country code, `side` device-independent pixels
// wide (drawn from the colour emoji font; "ir-shir" is a drawing of our own); a null picture for a
// code that is not two letters.
QPixmap flagPixmap(const QString& countryCode, int side, qreal devicePixelRatio = 1.0);

// The country of an exit address: its flag, 8 points smaller than `size`, in a square of `size`
// with `margin` around it, and, when an organisation is given, the hosting company's badge at the
// bottom end corner. An empty country code shows a placeholder icon of the full size.
class IPCountryFlag final : public QWidget {
    Q_OBJECT
public:
    IPCountryFlag(const QString& countryCode, int size, int margin = 0, std::optional<QString> organisation = std::nullopt,
                  QWidget* parent = nullptr);
    void setCountry(const QString& countryCode, std::optional<QString> organisation);
    QString countryCode() const { return _code; }
    bool showsPlaceholder() const { return _code.isEmpty(); }
    // The badge, or none when no organisation was given.
    OrganisationFlag* badge() const { return _badge; }
    void setAccessibleTexts(const QString& country, const QString& organisationPrefix);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeBadge();

    QString _code;
    int _size;
    int _margin;
    OrganisationFlag* _badge = nullptr;
};

}  // namespace zarvo
