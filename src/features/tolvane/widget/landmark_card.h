#pragma once

#include "features/tolvane/country/zarvo_country.h"

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace zarvo {

// The packaged picture of a country's landmark (a resource, else a file next to the program), or a
// null picture.
QPixmap landmarkPicture(const ZarvoCountry& country);

// The card a flag shows: the landmark's picture (or the flag emoji on a plain ground), the
// country's name and the landmark's caption. It lies over the window and takes no input.
class LandmarkCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadow = 8;  // room around the card for its shadow

    LandmarkCard(const ZarvoCountry& country, QWidget* parent);
    const ZarvoCountry& country() const { return _country; }
    QString caption() const;
    // Whether the picture frame shows the flag emoji in place of a picture.
    bool showsEmoji() const { return _picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZarvoCountry _country;
    QPixmap _picture;
    QLabel* _name = nullptr;
    QLabel* _caption = nullptr;
};

}  // namespace zarvo
