#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <span>

namespace zarvo {

// The badge of a well-known hosting company: its key in organisation texts, its brand colour and
// the icon drawn for it.
struct OrgIconData {
    const char* key;
    QRgb color;
    const char* icon;
};

// The companies in the order they are searched.
std::span<const OrgIconData> organisationTable();
// The first company whose key the organisation text contains, ignoring case; none otherwise.
const OrgIconData* organisationIconFor(const QString& organisation);

// A circle in the company's colour with its icon in white, 6 points smaller; nothing (zero size)
// for an organisation that matches no company.
class OrganisationFlag final : public QWidget {
    Q_OBJECT
public:
    OrganisationFlag(const QString& organisation, int size, QWidget* parent = nullptr);
    void setOrganisation(const QString& organisation);
    // The matched company, or none.
    const OrgIconData* company() const { return _company; }
    void setAccessiblePrefix(const QString& prefix);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    QString _organisation;
    int _size;
    const OrgIconData* _company = nullptr;
    QString _prefix = QStringLiteral("Organization");
};

}  // namespace zarvo
