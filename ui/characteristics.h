// The section flags window: spells out fifteen flags of a section's
// Characteristics value as display-only check boxes.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

class QPushButton;

namespace kx {

class TPCheck;

class SectionFlagsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SectionFlagsWindow(QWidget* parent = nullptr);

    // Sets every box from its bit of `characteristics`.
    void showCharacteristics(std::uint32_t characteristics);

private:
    // The mouse-down handler of all fifteen boxes: undoes the press.
    void keepBoxUnchanged(TPCheck* pressed);

    std::array<TPCheck*, 15> flagBoxes{};  // in the order of kSectionFlags
    QPushButton* closeButton = nullptr;
};

}  // namespace kx
