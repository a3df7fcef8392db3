#pragma once

// "TLS tricks": the fragment switch, then the fragment packets, size and sleep, mixed-case server
// names, padding and its size. Every row but the fragment switch is disabled while fragmenting is
// off (the switches still show their values). Each row writes its option at once.

#include "features/settings/widget/settings_list_page.h"

namespace zarvo {

class Translations;

// The label of a "fragment-packets" value: "TLS Hello" and "1-1" to "1-5" in the current language;
// any other value as stored.
QString presentFragmentPackets(const QString& value, const Translations& texts);

class TlsTricksPage final : public SettingsListPage {
    Q_OBJECT
public:
    TlsTricksPage(state::Container& container, std::function<void()> back, QWidget* parent = nullptr);
};

}  // namespace zarvo
