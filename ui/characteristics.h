// TForm4: spells out fifteen flags of a section's Characteristics value as
// display-only check boxes.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "controls/PCheck.h"

namespace kx {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Sets every box from its bit of `characteristics`.
    void ShowCharacteristics(std::uint32_t characteristics);
    // The mouse-down handler of all fifteen boxes: undoes the press.
    void PCheck5MouseDown(TPCheck* sender);

    std::array<TPCheck*, 15> PCheck{};  // PCheck1 .. PCheck15
    QPushButton* Button1 = nullptr;     // "Close"
};

struct SectionFlag {
    const char* caption;
    std::uint32_t mask;
};
// The fifteen flags, from the top box to the bottom one.
extern const std::array<SectionFlag, 15> kSectionFlags;

extern TForm4* Form4;

}  // namespace kx
